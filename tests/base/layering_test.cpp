// The source folders stand in one order (src/CMakeLists.txt builds them in
// it): a folder may include only its own headers and those of the folders
// before it, and Qt stays inside the platform folder's .cpp files and its
// private qt*.h headers. The program's settings file is reached only
// through the settings object, and the texts of its forms only through the
// language files. These tests read the source tree and name every file that
// breaks a rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The folders in their building order, as src/CMakeLists.txt lists them.
std::vector<std::string> FolderOrder(const std::string& cmake_lists) {
  std::vector<std::string> order;
  static const std::regex folder_line(R"(^\s*qs_folder\(\s*(\w+))");
  std::istringstream lines(cmake_lists);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_search(line, match, folder_line)) order.push_back(match[1]);
  }
  return order;
}

int RankOf(const std::vector<std::string>& order, const std::string& folder) {
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i] == folder) return static_cast<int>(i);
  return -1;
}

// Index of the closing quote of the raw string literal whose opening quote
// stands at `quote`; its contents are blanked with `blank`.
size_t PastRawString(std::string& code, size_t quote, bool blank) {
  const size_t open = code.find('(', quote);
  if (open == std::string::npos) return code.size();
  const std::string closing = ")" + code.substr(quote + 1, open - quote - 1) + "\"";
  const size_t close = code.find(closing, open);
  const size_t end = close == std::string::npos ? code.size() : close + closing.size() - 1;
  if (blank)
    for (size_t i = quote + 1; i < end; ++i)
      if (code[i] != '\n') code[i] = ' ';
  return end;
}

// The text with comments (and, with `blank_literals`, string and character
// literals) blanked out, so that a word in an explanation or a message is not
// taken for code. Line breaks stay, so line numbers still hold.
std::string CodeOnly(const std::string& text, bool blank_literals) {
  std::string code = text;
  enum { kCode, kLine, kBlock, kString, kChar } state = kCode;
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    const char next = i + 1 < code.size() ? code[i + 1] : '\0';
    switch (state) {
      case kCode:
        if (c == '/' && next == '/') state = kLine;
        else if (c == '/' && next == '*') state = kBlock;
        else if (c == '"' && i > 0 && code[i - 1] == 'R') i = PastRawString(code, i, blank_literals);
        else if (c == '"') state = kString;
        else if (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(code[i - 1]))))
          state = kChar;  // a digit separator (1'000) opens no literal
        continue;
      case kLine:
        if (c == '\n') state = kCode;
        else code[i] = ' ';
        continue;
      case kBlock:
        if (c == '*' && next == '/') {
          code[i] = code[i + 1] = ' ';
          ++i;
          state = kCode;
        } else if (c != '\n') {
          code[i] = ' ';
        }
        continue;
      case kString:
      case kChar:
        if (c == '\\') {
          if (blank_literals) code[i] = ' ';
          if (i + 1 < code.size() && code[i + 1] != '\n') {
            ++i;
            if (blank_literals) code[i] = ' ';
          }
        } else if (c == (state == kString ? '"' : '\'')) {
          state = kCode;
        } else if (c != '\n' && blank_literals) {
          code[i] = ' ';
        }
        continue;
    }
  }
  return code;
}

// The folder a file of src/ belongs to ("" for the program's own main).
std::string FolderOf(const std::string& relative_path) {
  const size_t slash = relative_path.find('/');
  return slash == std::string::npos ? std::string() : relative_path.substr(0, slash);
}

// One line per include of `text` that reaches a folder standing after the
// file's own folder in `order`.
std::vector<std::string> UpwardIncludes(const std::vector<std::string>& order,
                                        const std::string& relative_path,
                                        const std::string& text) {
  std::vector<std::string> faults;
  const int own_rank = RankOf(order, FolderOf(relative_path));
  if (own_rank < 0) return faults;  // the composition root may use every folder
  static const std::regex include_line(R"(^\s*#\s*include\s*[<"]([^/>"]+)/[^>"]*[>"])");
  std::istringstream lines(CodeOnly(text, false));
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    std::smatch match;
    if (!std::regex_search(line, match, include_line)) continue;
    const int rank = RankOf(order, match[1]);
    if (rank > own_rank)
      faults.push_back(relative_path + ":" + std::to_string(number) + ": " + line);
  }
  return faults;
}

// Qt may be named only in the platform folder's .cpp files and its private
// qt*.h headers, which no other folder can see.
bool MayUseQt(const std::string& relative_path) {
  const fs::path path(relative_path);
  if (FolderOf(relative_path) != "platform") return false;
  const std::string name = path.filename().string();
  return path.extension() == ".cpp" || (name.rfind("qt", 0) == 0 && path.extension() == ".h");
}

// One line per line of `text` that includes a Qt header or names one of
// Qt's classes, its namespace or its macros (even declared ahead).
std::vector<std::string> QtUses(const std::string& relative_path, const std::string& text) {
  std::vector<std::string> faults;
  if (MayUseQt(relative_path)) return faults;
  static const std::regex qt_include(R"(^\s*#\s*include\s*<Q)");
  static const std::regex qt_name(R"(\b(Q[A-Z][a-z]\w*|Qt\s*::|Q_[A-Z_]+)\b)");
  std::istringstream lines(CodeOnly(text, false)), code(CodeOnly(text, true));
  int number = 0;
  for (std::string line, code_line; std::getline(lines, line) && std::getline(code, code_line);) {
    ++number;
    if (std::regex_search(line, qt_include) || std::regex_search(code_line, qt_name))
      faults.push_back(relative_path + ":" + std::to_string(number) + ": " + line);
  }
  return faults;
}

// The INI file class is the settings object's own, and the readers' of
// the libraries' own files: anywhere else a value would be kept by section
// and key beside the one structure of its section.
bool MayUseIniFile(const std::string& relative_path) {
  static const char* const kAllowed[] = {
      "base/inifile.h", "base/inifile.cpp", "uikit/settings.h", "uikit/settings.cpp",
      // files of the libraries and maps the program ships and the user edits
      "palettes/libraryfile.cpp", "palettes/termlibrary.cpp", "palettes/drummap.h", "palettes/drummap.cpp",
  };
  for (const char* allowed : kAllowed)
    if (relative_path == allowed) return true;
  return false;
}

// One line per line of `text` that names the INI file class or takes the
// settings object's file from it.
std::vector<std::string> IniFileUses(const std::string& relative_path, const std::string& text) {
  std::vector<std::string> faults;
  if (MayUseIniFile(relative_path)) return faults;
  static const std::regex ini_use(R"(\bTIniFile\b|(\.|->)\s*Ini\s*\(\s*\))");
  static const std::regex ini_include(R"(^\s*#\s*include\s*"base/inifile\.h")");
  std::istringstream lines(CodeOnly(text, false)), code(CodeOnly(text, true));
  int number = 0;
  for (std::string line, code_line; std::getline(lines, line) && std::getline(code, code_line);) {
    ++number;
    if (std::regex_search(code_line, ini_use) || std::regex_search(line, ini_include))
      faults.push_back(relative_path + ":" + std::to_string(number) + ": " + line);
  }
  return faults;
}

// The arguments of the call whose opening parenthesis stands at `open`:
// the text up to its closing parenthesis (literals may hold either).
std::string ArgumentsAt(const std::string& code, size_t open) {
  int depth = 0;
  bool literal = false;
  for (size_t i = open; i < code.size(); ++i) {
    const char c = code[i];
    if (literal) {
      if (c == '\\') ++i;
      else if (c == '"') literal = false;
    } else if (c == '"') {
      literal = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      return code.substr(open + 1, i - open - 1);
    }
  }
  return code.substr(open + 1);
}

// The arguments of a call, split at their own commas (not at those of
// calls, braces or literals inside them; with `templates`, nor at those of
// template arguments, as in a list of parameters).
std::vector<std::string> SplitArguments(const std::string& arguments, bool templates = false) {
  std::vector<std::string> parts(1);
  int depth = 0;
  bool literal = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const char c = arguments[i];
    if (literal) {
      if (c == '\\' && i + 1 < arguments.size()) parts.back() += arguments[i++];
      else if (c == '"') literal = false;
    } else if (c == '"') {
      literal = true;
    } else if (c == '(' || c == '{' || c == '[' || (templates && c == '<')) {
      ++depth;
    } else if (c == ')' || c == '}' || c == ']' || (templates && c == '>' && depth > 0)) {
      --depth;
    } else if (c == ',' && depth == 0) {
      parts.emplace_back();
      continue;
    }
    parts.back() += c;
  }
  return parts;
}

// A function or lambda of the program's own that hands one of its
// arguments on as a caption, a hint or a message's English: it is known by
// that parameter's name, and a literal handed to it is written in code as
// much as one handed to SetCaption. Its name and the place of the argument.
struct TCaptionHelper {
  std::string Name;
  size_t Argument;
};

std::vector<TCaptionHelper> CaptionHelpers(const std::string& text) {
  std::vector<TCaptionHelper> helpers;
  // NAME(PARAMETERS) before a body or a semicolon, or NAME = [...](PARAMETERS).
  static const std::regex declaration(
      R"((\w+)\s*(?:=\s*\[[^\]\n]*\]\s*)?\(([^()]*)\)\s*(?:const\s*)?(?:->[^{};]*)?[{;])");
  static const std::regex caption_parameter(
      R"((char\s*\*|string(_view)?\s*&?)\s*(caption|hint|title|english)\w*\s*(=.*)?$)", std::regex::icase);
  const std::string code = CodeOnly(text, false);
  for (auto d = std::sregex_iterator(code.begin(), code.end(), declaration); d != std::sregex_iterator(); ++d) {
    const std::vector<std::string> parameters = SplitArguments((*d)[2].str(), true);
    for (size_t i = 0; i < parameters.size(); ++i)
      if (std::regex_search(parameters[i], caption_parameter)) helpers.push_back({(*d)[1].str(), i});
  }
  return helpers;
}

// Whether arguments hold an English literal; with `own_only`, one of their
// own (not one inside a call they make, as a record's name handed to
// LanguageMessage).
bool HoldsEnglish(const std::string& argument, bool own_only = false) {
  static const std::regex literal(R"re("((?:[^"\\\n]|\\.)*)")re");
  static const std::regex letters("[A-Za-z]{2}");
  // Escapes ("\xE2\x88\x92", "\n") are characters, not letters.
  static const std::regex escape(R"(\\(x[0-9A-Fa-f]+|[0-7]{1,3}|.))");
  std::string own;
  int depth = 0;
  bool in_literal = false;
  for (size_t i = 0; i < argument.size(); ++i) {
    const char c = argument[i];
    if (in_literal) {
      if (depth == 0 || !own_only) own += c;
      if (c == '\\' && i + 1 < argument.size()) {
        if (depth == 0 || !own_only) own += argument[i + 1];
        ++i;
      } else if (c == '"') {
        in_literal = false;
      }
      continue;
    }
    if (c == '"') in_literal = true;
    else if (c == '(') ++depth;
    else if (c == ')') --depth;
    if (depth == 0 || !own_only) own += c;
  }
  for (auto l = std::sregex_iterator(own.begin(), own.end(), literal); l != std::sregex_iterator(); ++l)
    if (std::regex_search(std::regex_replace((*l)[1].str(), escape, " "), letters)) return true;
  return false;
}

// The name of the function called at the opening parenthesis `open` (past
// template arguments, as in Make<TLabel>(...)); empty when none stands there.
std::string CalledName(const std::string& code, size_t open) {
  size_t end = open;
  while (end > 0 && std::isspace(static_cast<unsigned char>(code[end - 1]))) --end;
  if (end > 0 && code[end - 1] == '>') {
    int depth = 0;
    while (end > 0) {
      const char c = code[--end];
      if (c == '>') ++depth;
      else if (c == '<' && --depth == 0) break;
      else if (c == ';' || c == '{' || c == '}') return {};
    }
    while (end > 0 && std::isspace(static_cast<unsigned char>(code[end - 1]))) --end;
  }
  size_t begin = end;
  while (begin > 0 && (std::isalnum(static_cast<unsigned char>(code[begin - 1])) || code[begin - 1] == '_')) --begin;
  return code.substr(begin, end - begin);
}

// A caption, hint or message of a form written in code: an English literal
// (two letters or more in a row) handed to a call that shows it, or to a
// caption helper of the file's own or of `shared` (those of the headers).
// The first argument of LanguageMessage names a record of the files, not a
// text. One line a fault.
std::vector<std::string> CaptionLiterals(const std::string& relative_path, const std::string& text,
                                         const std::vector<TCaptionHelper>& shared) {
  static const std::regex caption_call(
      R"(\b(SetCaption|SetHint|MakeOkButton|MakeCancelButton|GetMessage|LanguageMessage)\s*\()"
      R"(|\bItems\s*(\(\s*\))?\s*(\.|->)\s*Add\s*\()");
  static const std::regex record_first(R"(^\s*")");
  const std::string code = CodeOnly(text, false);
  std::set<size_t> found;  // where the faulty calls stand
  for (auto call = std::sregex_iterator(code.begin(), code.end(), caption_call); call != std::sregex_iterator();
       ++call) {
    std::string arguments = ArgumentsAt(code, static_cast<size_t>(call->position() + call->length() - 1));
    if (call->str().rfind("LanguageMessage", 0) == 0 && std::regex_search(arguments, record_first))
      arguments = arguments.substr(arguments.find('"', arguments.find('"') + 1) + 1);
    if (HoldsEnglish(arguments)) found.insert(static_cast<size_t>(call->position()));
  }
  std::map<std::string, std::set<size_t>> helpers;
  for (const TCaptionHelper& h : shared) helpers[h.Name].insert(h.Argument);
  for (const TCaptionHelper& h : CaptionHelpers(text)) helpers[h.Name].insert(h.Argument);
  const std::string blanked = CodeOnly(text, true);  // no parenthesis of a literal opens a call
  for (size_t open = blanked.find('('); open != std::string::npos; open = blanked.find('(', open + 1)) {
    const auto helper = helpers.find(CalledName(blanked, open));
    if (helper == helpers.end()) continue;
    const auto arguments = SplitArguments(ArgumentsAt(code, open));
    for (const size_t argument : helper->second)
      if (argument < arguments.size() && HoldsEnglish(arguments[argument], true)) found.insert(open);
  }
  std::vector<std::string> faults;
  int last_line = 0;
  for (const size_t at : found) {
    const int number = 1 + static_cast<int>(std::count(code.begin(), code.begin() + static_cast<long>(at), '\n'));
    if (number == last_line) continue;  // a call inside another: one fault a line
    last_line = number;
    const size_t line_start = code.rfind('\n', at) + 1;
    faults.push_back(relative_path + ":" + std::to_string(number) + ": " +
                     code.substr(line_start, code.find('\n', line_start) - line_start));
  }
  return faults;
}

std::vector<std::string> CaptionLiterals(const std::string& relative_path, const std::string& text) {
  return CaptionLiterals(relative_path, text, {});
}

struct SourceFile {
  std::string relative_path;  // below src/
  std::string text;
};

std::vector<SourceFile> SourceFiles() {
  std::vector<SourceFile> files;
  const fs::path root = fs::path(QS_SOURCE_DIR) / "src";
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const fs::path& path = entry.path();
    const std::string extension = path.extension().string();
    if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp" && extension != ".inc"))
      continue;
    files.push_back({fs::relative(path, root).generic_string(), ReadAll(path)});
  }
  return files;
}

std::string Lines(const std::vector<std::string>& faults) {
  std::string text;
  for (const std::string& fault : faults) text += fault + "\n";
  return text;
}

// A file's path below src/, its text and how many faults it holds.
struct TCase {
  const char* path;
  const char* text;
  size_t faults;
};

const std::vector<std::string> kOrder = {"base", "platform", "score", "layout", "render", "uikit"};

TEST(Layering, FolderOrderComesFromTheBuild) {
  const auto order = FolderOrder(ReadAll(fs::path(QS_SOURCE_DIR) / "src" / "CMakeLists.txt"));
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order.front(), "base");
  EXPECT_EQ(order[1], "platform");
  EXPECT_EQ(order.back(), "app");
}

TEST(Layering, IncludesOfLaterFoldersAreFound) {
  const TCase cases[] = {
      {"score/item.h", "#include \"base/stream.h\"\n#include \"platform/canvas.h\"\n", 0},
      {"score/item.h", "#include \"score/page.h\"\n", 0},
      {"score/item.cpp", "#include \"layout/layout.h\"\n", 1},
      {"layout/pass.cpp", "#include <vector>\n  #  include \"uikit/menu.h\"\n#include \"render/surface.h\"\n", 2},
      {"base/zip.cpp", "// #include \"render/surface.h\" is not needed\n#include \"platform/x.h\"\n", 1},
      {"main.cpp", "#include \"uikit/menu.h\"\n", 0},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(UpwardIncludes(kOrder, c.path, c.text).size(), c.faults) << c.path << "\n" << c.text;
}

TEST(Layering, QtOutsideThePlatformsPrivateFilesIsFound) {
  const TCase cases[] = {
      {"platform/canvas.cpp", "#include <QPainter>\n", 0},
      {"platform/qtsurface.h", "#include <QImage>\n", 0},
      {"platform/canvas.h", "#include <QPainter>\n", 1},
      {"view/window.cpp", "#include <vector>\n#include <QtGui/QImage>\n", 1},
      {"score/item.h", "#include \"base/stream.h\"\n", 0},
      {"platform/controls.h", "class QWidget;\nnamespace qs {\n", 1},
      {"platform/fonts.h", "QRawFont RunFont(const TTextRun& run);\n", 1},
      {"uikit/menu.cpp", "int k = Qt::Key_A;\nQ_OBJECT\n", 2},
      {"view/notes.h", "// as \"QSNotes\" under QMimeData\nconst char* kFormat = \"QMimeData\";\n", 0},
      {"base/text.h", "/* QString\n QChar */ int QS_LIMIT = 1'000; char c = 'Q';\n", 0},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(QtUses(c.path, c.text).size(), c.faults) << c.path << "\n" << c.text;
}

TEST(Layering, TheIniFileOutsideTheSettingsObjectIsFound) {
  const TCase cases[] = {
      {"uikit/settings.cpp", "TIniFile ini(file);\n", 0},
      {"palettes/termlibrary.cpp", "const TIniFile ini(fileName);\n", 0},
      {"dialogs/exportdialogs.cpp", "#include \"base/inifile.h\"\nvoid Load(TIniFile& ini);\n", 2},
      {"palettes/notes.cpp", "#include \"base/inifile.h\"\n", 1},
      {"base/inifile.cpp", "#include \"base/inifile.h\"\n", 0},
      {"app/mainwindow.cpp", "settings_->Ini().WriteBool(kSection, \"Helper\", on);\n", 1},
      {"palettes/notes.h", "class TIniFile;\n", 1},
      {"chords/guitar.cpp", "// once a TIniFile, now the settings object\nconst char* k = \"TIniFile\";\n", 0},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(IniFileUses(c.path, c.text).size(), c.faults) << c.path << "\n" << c.text;
}

TEST(Layering, EnglishCaptionsWrittenInCodeAreFound) {
  const TCase cases[] = {
      {"palettes/notes.cpp", "LStart->SetCaption(\"Start number\");\n", 1},
      {"dialogs/newscore.cpp", "BBOk = MakeOkButton(this, \"&OK\", 64, 94);\n", 1},
      {"chords/guitar.cpp", "Label->SetCaption(LGuitar->GetMessage(2, \"Frets\"));\n", 1},
      {"app/about.cpp", "b->SetHint(\n  \"Open a score\");\n", 1},
      {"palettes/notes.cpp", "LStart->SetCaption(LNotes->GetMessage(0));\n", 0},
      {"palettes/notes.cpp", "LCount->SetCaption(IntToStr(n) + \" %\");\n", 0},
      {"uikit/menu.cpp", "// SetCaption(\"Open\") came from the file\n", 0},
      {"uikit/menu.cpp", "item->SetCaption(\"-\");\n", 0},
      {"chords/guitar.cpp", "b->SetCaption(\"\\xE2\\x88\\x92\");\n", 0},
      {"chords/guitar.cpp", "b->SetCaption(\"\\nFret\");\n", 1},
      {"palettes/list.cpp", "Ask(Format(L->GetMessage(3).c_str(), name + \".sym\"));\n", 0},
      {"dialogs/export.cpp", "f = L ? L->GetMessage(0) : LanguageMessage(\"FExport\", 0);\n", 0},
      {"app/edit.cpp", "b->SetHint(Text(k) + \" = \" + std::to_string(s) + \"% \\\" \");\n", 0},
      {"app/score.cpp", "SetName(LanguageMessage(\"QSWindow\", 1));\n", 0},
      {"app/score.cpp", "SetName(LanguageMessage(\"QSWindow\", 1, \"Insert\"));\n", 1},
      {"dialogs/clefs.cpp", "LBKinds->Items().Add(\"Treble clef\");\nLBKinds->Items().Add(IntToStr(8));\n", 1},
      // Helpers of the file's own that hand a caption, a hint or a
      // message's English on, and the literals handed to them.
      {"palettes/show.cpp",
       "auto check = [&](TWinControl* p, const char* name, const char* caption) {\n"
       "  Make<TCheckBox>(this, p, name)->SetCaption(caption);\n};\n"
       "check(this, \"CBFoo\", \"Show foo\");\ncheck(this, \"CBBar\", \"1/6\");\n",
       1},
      {"uikit/skins.cpp",
       "template <class T>\nT* Place(TForm& f, const char* name, TRect r, const char* caption = nullptr);\n"
       "Place<TLabel>(f, \"LTitle\", Bounds(1, 2, 3, 4), \"Title:\");\n"
       "Place<TEdit>(f, \"ETitle\", Bounds(1, 2, 3, 4));\n",
       1},
      {"editing/pictures.cpp",
       "std::string Message(int index, const char* english) { return english; }\n"
       "throw EInvalidPicture(Message(0, \"The file could not be opened.\"));\n",
       1},
      // Names, keys, records and empty hints handed to helpers are no texts.
      {"palettes/notes.cpp",
       "TECCharButton* MakeButton(const char* name, const char* hint, int left);\n"
       "CBPointNotes = MakeButton(\"CBPointNotes\", \"\", 4);\n",
       0},
      {"chords/list.cpp",
       "int AskWith(TAsk ask, const std::string& title, const std::string& text);\n"
       "AskWith(Ask, LanguageMessage(\"FChordList\", 0), text);\n",
       0},
      {"dialogs/store.cpp",
       "void Put(TStream& s, const char* key, const char* value);\nPut(s, \"Title\", \"Untitled\");\n", 0},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(CaptionLiterals(c.path, c.text).size(), c.faults) << c.path << "\n" << c.text;
}

TEST(Layering, NoSourceFileIncludesALaterFolder) {
  const auto order = FolderOrder(ReadAll(fs::path(QS_SOURCE_DIR) / "src" / "CMakeLists.txt"));
  std::vector<std::string> faults;
  for (const SourceFile& file : SourceFiles()) {
    const auto found = UpwardIncludes(order, file.relative_path, file.text);
    faults.insert(faults.end(), found.begin(), found.end());
  }
  EXPECT_TRUE(faults.empty()) << Lines(faults);
}

TEST(Layering, TheSettingsFileIsReachedOnlyThroughTheSettingsObject) {
  std::vector<std::string> faults;
  for (const SourceFile& file : SourceFiles()) {
    const auto found = IniFileUses(file.relative_path, file.text);
    faults.insert(faults.end(), found.begin(), found.end());
  }
  EXPECT_TRUE(faults.empty()) << Lines(faults);
}

TEST(Layering, FormsTakeTheirTextsFromTheLanguageFiles) {
  const std::vector<SourceFile> files = SourceFiles();
  // The helpers a header declares serve every file that includes it.
  std::vector<TCaptionHelper> shared;
  for (const SourceFile& file : files)
    if (fs::path(file.relative_path).extension() == ".h") {
      const auto helpers = CaptionHelpers(file.text);
      shared.insert(shared.end(), helpers.begin(), helpers.end());
    }
  std::vector<std::string> faults;
  for (const SourceFile& file : files) {
    const auto found = CaptionLiterals(file.relative_path, file.text, shared);
    faults.insert(faults.end(), found.begin(), found.end());
  }
  EXPECT_TRUE(faults.empty()) << Lines(faults);
}

TEST(Layering, QtStaysInsideThePlatformsSourcesAndPrivateHeaders) {
  std::vector<std::string> faults;
  for (const SourceFile& file : SourceFiles()) {
    const auto found = QtUses(file.relative_path, file.text);
    faults.insert(faults.end(), found.begin(), found.end());
  }
  EXPECT_TRUE(faults.empty()) << Lines(faults);
}

}  // namespace
