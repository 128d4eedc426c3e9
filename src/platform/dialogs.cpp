#include "platform/dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontMetrics>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QLayout>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTranslator>
#include <QTreeView>

#include <dirent.h>

#include <array>
#include <cmath>
#include <memory>
#include <mutex>

#include "base/safefile.h"
#include "base/strings.h"
#include "platform/fonts.h"
#include "platform/forms.h"
#include "platform/gui.h"
#include "platform/qtcontrols.h"

namespace qs {

namespace {

TPlatformTextSource textSource = nullptr;

// The text in the language, or empty for the toolkit's own.
std::string Text(TPlatformText t, const std::string& language, const std::string& arg = "") {
  if (!textSource) return {};
  std::string s = textSource(t, language);
  if (const size_t at = s.find("%s"); at != std::string::npos) s.replace(at, 2, arg);
  return s;
}

TToolkitTextSource toolkitSource = nullptr;

// The toolkit's own translations into the interface language, for the words
// the program's texts do not hold. Asked also from the toolkit's threads (the
// file list's), so it is taken under the lock and kept while asked.
std::mutex toolkitLock;
std::shared_ptr<QTranslator> toolkitTranslations;

std::shared_ptr<QTranslator> ToolkitTranslations() {
  std::lock_guard guard(toolkitLock);
  return toolkitTranslations;
}

// Puts the toolkit's English through the program's language files, then
// through the toolkit's own translations.
class TToolkitTranslator : public QTranslator {
 public:
  using QTranslator::QTranslator;
  QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override {
    if (!context || !sourceText) return {};
    if (toolkitSource) {
      const std::string text = toolkitSource(context, sourceText);
      if (!text.empty()) return ToQString(text);
    }
    // A null answer lets the toolkit keep its English.
    const std::shared_ptr<QTranslator> own = ToolkitTranslations();
    return own ? own->translate(context, sourceText, disambiguation, n) : QString();
  }
  bool isEmpty() const override { return false; }
};

TFileTypeSource fileTypeSource = nullptr;

// The file list in the interface language: sizes with its units, the
// program's own file types by their names, and dates with its month names
// in the system locale's format (the toolkit writes sizes with its English
// units, names our own files' type "unknown", and writes dates wholly in
// the system locale).
class TLanguageFileList : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  static constexpr int kSizeColumn = 1, kTypeColumn = 2, kDateColumn = 3;
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DisplayRole)
      if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
          case kSizeColumn: {
            // Where the toolkit shows a size (not for a folder, nor before
            // the file's details have come).
            const QVariant shown = QIdentityProxyModel::data(index, role);
            return shown.toString().isEmpty() ? shown : QVariant(ToQString(FileSizeText(files->size(source))));
          }
          case kTypeColumn:
            if (fileTypeSource && !files->isDir(source))
              if (const QString suffix = files->fileInfo(source).suffix(); !suffix.isEmpty())
                if (const std::string own = fileTypeSource("." + suffix.toStdString()); !own.empty())
                  return ToQString(own);
            break;
          case kDateColumn: {
            const QDateTime when = files->lastModified(source);
            return when.isValid() ? QLocale().toString(when, QLocale::system().dateTimeFormat(QLocale::ShortFormat))
                                  : QString();
          }
          default: break;
        }
      }
    return QIdentityProxyModel::data(index, role);
  }
};

// Before the first system dialog: the translator stays with the
// application.
void TranslateToolkit() {
  static bool installed = false;
  if (installed || !QCoreApplication::instance()) return;
  installed = true;
  QCoreApplication::installTranslator(new TToolkitTranslator(QCoreApplication::instance()));
}

// Makes the dialog missing pixels wider, as far as the screen allows, and
// keeps its frame inside the screen.
void Widen(QDialog& dialog, int missing) {
  const QScreen* screen = dialog.screen() ? dialog.screen() : QGuiApplication::primaryScreen();
  if (missing <= 0 || !screen) return;
  const QRect room = screen->availableGeometry();
  // Before it is shown its frame is not known: the frame of the window it
  // opens over stands for it.
  const QWidget* framed = dialog.isVisible() || !dialog.parentWidget() ? &dialog : dialog.parentWidget()->window();
  const int frameWidth = framed->frameGeometry().width() - framed->width();
  const int width = std::min(dialog.width() + missing, room.width() - frameWidth);
  if (width <= dialog.width()) return;
  dialog.resize(width, dialog.height());
  // A dialog not yet shown is placed by the toolkit when it shows, over
  // its window and inside the screen.
  if (dialog.isVisible() && dialog.frameGeometry().right() > room.right())
    dialog.move(std::max(room.left(), dialog.x() - (dialog.frameGeometry().right() - room.right())), dialog.y());
}

// The toolkit gives the file list's size, type and date columns the room
// of English samples, so that in another language, or for a long type name,
// their captions and entries are drawn cut. Each of them takes what its
// caption and its entries need and the name column the rest; where that
// leaves the name column less than it had, the dialog grows, within the
// screen.
void FitFileColumns(QFileDialog& dialog) {
  auto* list = dialog.findChild<QTreeView*>("treeView");
  if (!list) return;
  QHeaderView* header = list->header();
  const int nameWidth = header->sectionSize(0);
  header->setStretchLastSection(false);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int i = 1; i < header->count(); ++i) header->setSectionResizeMode(i, QHeaderView::ResizeToContents);
  QObject::connect(header, &QHeaderView::sectionResized, &dialog, [&dialog, list, header, nameWidth] {
    int needed = nameWidth;
    for (int i = 1; i < header->count(); ++i)
      if (!header->isSectionHidden(i)) needed += header->sectionSize(i);
    Widen(dialog, needed - list->viewport()->width());
  });
}

// A box of file types too narrow for the chosen type's text (on a small
// screen) shows it with "..." at its end rather than cut off mid-letter; its
// drop-down list shows every type whole.
class TElidedChoice : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* e) override {
    auto* box = qobject_cast<QComboBox*>(watched);
    if (!box || e->type() != QEvent::Paint || box->isEditable()) return false;
    QStylePainter painter(box);
    painter.setPen(box->palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = false;
    option.frame = box->hasFrame();
    option.subControls = QStyle::SC_All;
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    // The style draws the text one pixel in from each side of the field.
    option.currentText = box->fontMetrics().elidedText(box->currentText(), Qt::ElideRight, field.width() - 2);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    return true;
  }
};

// The side bar of places is as wide as its longest entry ("Computer" is
// long in some languages), and the box of file types shows the chosen
// type's text whole (the open dialog's lists many patterns): the dialog
// grows for it, within the screen, and the drop-down list shows every type
// whole.
void FitPlacesAndTypes(QFileDialog& dialog) {
  if (auto* places = dialog.findChild<QListView*>("sidebar"); places && places->model()) {
    int widest = 0;
    for (int row = 0; row < places->model()->rowCount(); ++row)
      widest = std::max(widest, places->sizeHintForIndex(places->model()->index(row, 0)).width());
    places->setMinimumWidth(widest + 2 * places->frameWidth() + places->verticalScrollBar()->sizeHint().width());
  }
  auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
  if (!types || types->count() == 0) return;
  // The room the longest type's text asks for, with the box's frame and
  // arrow, as the toolkit's style measures them.
  QStyleOptionComboBox option;
  option.initFrom(types);
  int widest = 0;
  for (int i = 0; i < types->count(); ++i)
    widest = std::max(widest, types->fontMetrics().horizontalAdvance(types->itemText(i)));
  const int needed =
      types->style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(widest, types->fontMetrics().height()), types)
          .width();
  types->view()->setMinimumWidth(needed);
  types->installEventFilter(new TElidedChoice(types));
  // Laid out at the size it opens with, once: a user who makes it narrower
  // afterwards keeps the narrower dialog.
  dialog.ensurePolished();
  if (QLayout* layout = dialog.layout()) layout->activate();
  Widen(dialog, needed - types->width());
}

QStringList NameFilters(const std::string& filter) {
  QStringList list;
  for (const std::string& shown : ShownFilters(filter)) list << ToQString(shown);
  return list;
}

}  // namespace

void SetPlatformTextSource(TPlatformTextSource source) { textSource = source; }

void SetFileTypeSource(TFileTypeSource source) { fileTypeSource = source; }

std::string FileSizeText(int64_t bytes) {
  static constexpr TPlatformText kUnits[] = {TPlatformText::SizeUnitKiB, TPlatformText::SizeUnitMiB,
                                             TPlatformText::SizeUnitGiB, TPlatformText::SizeUnitTiB,
                                             TPlatformText::SizeUnitPiB, TPlatformText::SizeUnitEiB};
  static constexpr const char* kEnglish[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  auto text = [](TPlatformText t, const char* english) {
    const std::string s = Text(t, "");
    return s.empty() ? std::string(english) : s;
  };
  static constexpr const char* kEnglishBytes[] = {"byte", "bytes"};
  if (bytes < 1024) {
    const bool one = bytes == 1;
    return std::to_string(bytes) + " " + text(one ? TPlatformText::SizeUnitByte : TPlatformText::SizeUnitBytes,
                                              kEnglishBytes[one ? 0 : 1]);
  }
  size_t power = 0;
  double amount = static_cast<double>(bytes) / 1024;
  while (amount >= 1024 && power + 1 < std::size(kUnits)) {
    amount /= 1024;
    ++power;
  }
  // Two decimals; what rounds up to 1024 of a unit is 1.00 of the next.
  int64_t hundredths = std::llround(amount * 100);
  if (hundredths >= 1024 * 100 && power + 1 < std::size(kUnits)) {
    ++power;
    hundredths = std::llround(amount / 1024 * 100);
  }
  const char decimals[] = {static_cast<char>('0' + hundredths / 10 % 10), static_cast<char>('0' + hundredths % 10), 0};
  return std::to_string(hundredths / 100) + text(TPlatformText::DecimalSeparator, ".") + decimals + " " +
         text(kUnits[power], kEnglish[power]);
}

void SetToolkitTextSource(TToolkitTextSource source) {
  toolkitSource = source;
  TranslateToolkit();
}

void SetToolkitLanguage(const std::string& localeName) {
  const QLocale locale = localeName.empty() ? QLocale::system() : QLocale(ToQString(localeName));
  QLocale::setDefault(locale);
  std::shared_ptr<QTranslator> translations;
  if (!localeName.empty()) {
    auto loaded = std::make_shared<QTranslator>();
    if (loaded->load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      translations = std::move(loaded);
  }
  {
    std::lock_guard guard(toolkitLock);
    toolkitTranslations = std::move(translations);
  }
  TranslateToolkit();
}

std::vector<std::string> ShownFilters(const std::string& filter) {
  std::vector<std::string> shown;
  for (auto [name, patterns] : ParseFilter(filter)) {
    for (char& ch : patterns)
      if (ch == ';') ch = ' ';
    // A name that shows its patterns already ("Scores (*.sfd)") would show
    // them twice; the toolkit reads the patterns from the last brackets.
    if (const size_t open = name.rfind('('); open != std::string::npos && name.back() == ')' &&
                                              name.find('*', open) != std::string::npos) {
      name.erase(open);
      while (!name.empty() && name.back() == ' ') name.pop_back();
    }
    shown.push_back(name + " (" + patterns + ")");
  }
  return shown;
}

std::vector<std::pair<std::string, std::string>> ParseFilter(const std::string& filter) {
  std::vector<std::pair<std::string, std::string>> pairs;
  const std::vector<std::string> parts = SplitString(filter, '|');
  for (size_t i = 0; i + 1 < parts.size(); i += 2) pairs.emplace_back(parts[i], parts[i + 1]);
  return pairs;
}

std::string AddDefaultExtension(const std::string& fileName, const std::string& filter, int filterIndex,
                                const std::string& defaultExt) {
  if (fileName.empty() || !ExtractFileExt(fileName).empty()) return fileName;
  const auto pairs = ParseFilter(filter);
  if (filterIndex >= 1 && filterIndex <= static_cast<int>(pairs.size())) {
    std::string first = pairs[static_cast<size_t>(filterIndex - 1)].second;
    first = first.substr(0, first.find(';'));
    // "*.bmp" names an extension; "*" and "*.*" do not.
    if (first.size() > 2 && first.compare(0, 2, "*.") == 0 && first.find_first_of("*?", 2) == std::string::npos)
      return fileName + first.substr(1);
  }
  if (defaultExt.empty()) return fileName;
  return fileName + (defaultExt[0] == '.' ? defaultExt : "." + defaultExt);
}

namespace {

// What the dialog shows for a path of bytes.
QString ShownPath(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

}  // namespace

std::string FileNameBytes(const std::string& shownUtf8, const std::string& proposed) {
  const QString shown = QString::fromStdString(shownUtf8);
  if (!shown.contains(QChar::ReplacementCharacter)) return shownUtf8;
  if (!proposed.empty() && ShownPath(proposed) == shown) return proposed;
  // Folder by folder: a part shown with replacement characters is the one
  // entry of its folder that is shown so.
  std::string bytes;
  const std::vector<std::string> parts = SplitString(shownUtf8, '/');
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string part = parts[i];
    if (QString::fromStdString(part).contains(QChar::ReplacementCharacter)) {
      const std::string folder = bytes.empty() ? std::string("/") : bytes;
      std::vector<std::string> matches;
      if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d))
          if (ShownPath(e->d_name) == QString::fromStdString(part)) matches.emplace_back(e->d_name);
        ::closedir(d);
      }
      if (matches.size() == 1) {
        part = matches[0];
      } else if (i + 1 == parts.size() && !proposed.empty() &&
                 ShownPath(ExtractFileName(proposed)) == QString::fromStdString(part)) {
        part = ExtractFileName(proposed);
      }
    }
    bytes += (i ? "/" : "") + part;
  }
  return bytes;
}

const TPropTable& TOpenDialog::Published() const {
  static const TPropTable table(
      &TComponent::Published(),
      {StringProp<TOpenDialog>(
           "Filter", [](const TOpenDialog& d) { return d.Filter; },
           [](TOpenDialog& d, const std::string& v) { d.Filter = v; }),
       StringProp<TOpenDialog>(
           "Title", [](const TOpenDialog& d) { return d.Title; },
           [](TOpenDialog& d, const std::string& v) { d.Title = v; })});
  return table;
}

bool TOpenDialog::Execute() { return Run(false); }
bool TSaveDialog::Execute() { return Run(true); }

bool TOpenDialog::Run(bool save) {
  EnsureGuiApplication();
  TranslateToolkit();
  TDialogRun<QFileDialog> dialog(DialogOwner(), ToQString(Title));
  // The toolkit's own dialog behaves the same on every desktop and asks
  // before replacing only after the extension has been added (below).
  dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
  dialog->setProxyModel(new TLanguageFileList(dialog.operator->()));
  FitFileColumns(*dialog.operator->());
  dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  if (save)
    dialog->setFileMode(QFileDialog::AnyFile);
  else
    dialog->setFileMode((Options & ofAllowMultiSelect) ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  const QStringList filters = NameFilters(Filter);
  if (!filters.isEmpty()) {
    dialog->setNameFilters(filters);
    if (FilterIndex >= 1 && FilterIndex <= filters.size()) dialog->selectNameFilter(filters[FilterIndex - 1]);
  }
  FitPlacesAndTypes(*dialog.operator->());
  std::string dir = InitialDir;
  if (dir.empty() && !FileName.empty()) dir = ExtractFilePath(FileName);
  if (!dir.empty()) dialog->setDirectory(ShownPath(dir));
  if (!FileName.empty()) dialog->selectFile(ShownPath(ExtractFileName(FileName)));
  for (;;) {
    if (!dialog.Accepted()) return false;
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty()) return false;
    const int index = static_cast<int>(filters.indexOf(dialog->selectedNameFilter()));
    const int filterIndex = index >= 0 ? index + 1 : FilterIndex;
    std::vector<std::string> files;
    const std::string proposed = dir.empty() || FileName.empty() ? FileName
                                 : IncludeTrailingPathDelimiter(dir) + ExtractFileName(FileName);
    for (const QString& f : chosen) {
      const std::string name = FileNameBytes(f.toStdString(), proposed);
      files.push_back(save ? AddDefaultExtension(name, Filter, filterIndex, DefaultExt) : name);
    }
    if (save && (Options & ofOverwritePrompt) && FileExists(files[0])) {
      std::string question = Text(TPlatformText::ReplaceQuestion, Language, ExtractFileName(files[0]));
      if (question.empty()) question = ExtractFileName(files[0]) + "?";
      TDialogRun<QMessageBox> ask(QMessageBox::Warning, ToQString(Text(TPlatformText::ReplaceTitle, Language)),
                                  ToQString(question), QMessageBox::Yes | QMessageBox::No, DialogOwner());
      ask->setDefaultButton(QMessageBox::No);
      // The window manager cuts a title longer than its box (as a
      // translated one may be): the box is as wide as its title needs,
      // with room for the title bar's buttons.
      const int titleWidth = QFontMetrics(QApplication::font()).horizontalAdvance(ask->windowTitle()) + 120;
      if (auto* grid = qobject_cast<QGridLayout*>(ask->layout()))
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0,
                      1, grid->columnCount());
      // Answering no goes back to the choice of a name.
      if (ask.Exec() != QMessageBox::Yes) continue;
    }
    FilterIndex = filterIndex;
    Files = files;
    FileName = files[0];
    return true;
  }
}

bool TColorDialog::Execute() {
  EnsureGuiApplication();
  TranslateToolkit();
  const QColor initial(GetRValue(Color), GetGValue(Color), GetBValue(Color));
  TDialogRun<QColorDialog> dialog(initial, DialogOwner());
  dialog->setWindowTitle(ToQString(Title));
  dialog->setOptions(QColorDialog::DontUseNativeDialog);
  if (!dialog.Accepted()) return false;
  const QColor c = dialog->selectedColor();
  if (!c.isValid()) return false;
  Color = RGB(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue()));
  return true;
}

bool TFontDialog::Execute() {
  EnsureGuiApplication();
  TranslateToolkit();
  QFont initial(ToQString(ResolveFont(Font).Family));
  initial.setPointSize(std::max(1, Font.Size()));
  initial.setBold(Font.Style & fsBold);
  initial.setItalic(Font.Style & fsItalic);
  initial.setUnderline(Font.Style & fsUnderline);
  initial.setStrikeOut(Font.Style & fsStrikeOut);
  TDialogRun<QFontDialog> dialog(initial, DialogOwner());
  dialog->setWindowTitle(ToQString(Title));
  dialog->setOptions(QFontDialog::DontUseNativeDialog);
  if (!dialog.Accepted()) return false;
  const QFont f = dialog->selectedFont();
  Font.Name = f.family().toStdString();
  Font.SetSize(f.pointSize() > 0 ? f.pointSize() : Font.Size());
  Font.Style = static_cast<TFontStyles>((f.bold() ? fsBold : 0) | (f.italic() ? fsItalic : 0) |
                                        (f.underline() ? fsUnderline : 0) | (f.strikeOut() ? fsStrikeOut : 0));
  return true;
}

bool SelectDirectory(const std::string& caption, std::string& dir) {
  EnsureGuiApplication();
  TranslateToolkit();
  TDialogRun<QFileDialog> dialog(DialogOwner(), ToQString(caption), ToQString(dir));
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  dialog->setProxyModel(new TLanguageFileList(dialog.operator->()));
  FitFileColumns(*dialog.operator->());
  FitPlacesAndTypes(*dialog.operator->());
  if (!dialog.Accepted()) return false;
  const QString chosen = dialog->selectedFiles().value(0);
  if (chosen.isEmpty()) return false;
  dir = chosen.toStdString();
  return true;
}

bool ExecutePrintDialog(TPrintDialog& d, const std::string& language) {
  EnsureGuiApplication();
  TranslateToolkit();
  QPrinter printer;
  if (!d.PrinterName.empty()) printer.setPrinterName(ToQString(d.PrinterName));
  if (!d.FileName.empty()) printer.setOutputFileName(ToQString(d.FileName));
  printer.setFromTo(d.FromPage, d.ToPage);
  printer.setCopyCount(std::max(1, d.Copies));
  printer.setCollateCopies(d.Collate);
  printer.setPrintRange(d.PrintRange == prPageNums ? QPrinter::PageRange
                        : d.PrintRange == prSelection ? QPrinter::Selection
                                                      : QPrinter::AllPages);
  TDialogRun<QPrintDialog> dialog(&printer, DialogOwner());
  dialog->setWindowTitle(ToQString(Text(TPlatformText::PrintTitle, language)));
  dialog->setMinMax(d.MinPage, std::max(d.MinPage, d.MaxPage));
  dialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
  dialog->setOption(QAbstractPrintDialog::PrintCollateCopies, true);
  if (!dialog.Accepted()) return false;
  switch (printer.printRange()) {
    case QPrinter::PageRange: d.PrintRange = prPageNums; break;
    case QPrinter::Selection: d.PrintRange = prSelection; break;
    default: d.PrintRange = prAllPages; break;
  }
  if (d.PrintRange == prPageNums) {
    d.FromPage = std::max(d.MinPage, printer.fromPage());
    d.ToPage = std::min(std::max(d.MinPage, d.MaxPage), std::max(d.FromPage, printer.toPage()));
  }
  d.Copies = std::max(1, printer.copyCount());
  d.Collate = printer.collateCopies();
  d.PrinterName = printer.outputFileName().isEmpty() ? printer.printerName().toStdString() : std::string();
  d.FileName = printer.outputFileName().toStdString();
  return true;
}

bool ExecutePrinterSetupDialog(TPrintDialog& d, TPrinterOrientation& orientation, const std::string& language) {
  EnsureGuiApplication();
  TranslateToolkit();
  QPrinter printer;
  if (!d.PrinterName.empty()) printer.setPrinterName(ToQString(d.PrinterName));
  printer.setPageOrientation(orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  TDialogRun<QPageSetupDialog> dialog(&printer, DialogOwner());
  dialog->setWindowTitle(ToQString(Text(TPlatformText::PrinterSetupTitle, language)));
  if (!dialog.Accepted()) return false;
  orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? poLandscape : poPortrait;
  if (printer.outputFileName().isEmpty()) d.PrinterName = printer.printerName().toStdString();
  return true;
}

}  // namespace qs
