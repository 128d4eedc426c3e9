#pragma once
// A shared library the program opens itself when a command first needs it,
// instead of linking it: the synthesizer, the HTTP and mail client and the
// desktop's secret store bring dozens of libraries of their own, which every
// start of the program would otherwise load and relocate before the first
// window shows.
//
// A library that cannot be opened, or lacks a function, leaves the command
// without it; Error() says why, for the command's own message.
#include <string>

namespace qs {

class TSharedLibrary {
 public:
  // Opens the library by its file name (as "libz.so.1"); it stays open for
  // the rest of the run.
  explicit TSharedLibrary(const char* fileName);
  TSharedLibrary(const TSharedLibrary&) = delete;
  TSharedLibrary& operator=(const TSharedLibrary&) = delete;

  // True while the library is open and every function bound so far was
  // found.
  bool Usable() const { return handle_ && error_.empty(); }
  // Why the library or a function is missing; empty when nothing is.
  const std::string& Error() const { return error_; }

  // Points function at the library's function of that name (also found
  // in the libraries it depends on); false when it is missing.
  template <class F>
  bool Bind(F*& function, const char* name) {
    function = reinterpret_cast<F*>(Find(name));
    return function != nullptr;
  }

 private:
  void* Find(const char* name);
  void* handle_ = nullptr;
  std::string error_;
};

// Declares a table of the functions a library's header declares, one
// pointer of the function's own type each, named as the function:
//   #define QS_ZLIB(F) F(crc32) F(adler32)
//   QS_LIBRARY_TABLE(TZlib, QS_ZLIB);
// and TZlib::Load("libz.so.1") gives the table, or nullptr (with the
// reason in error) when the library or one of the functions is missing.
#define QS_LIBRARY_POINTER(name) decltype(&::name) name = nullptr;
#define QS_LIBRARY_BIND(name) library.Bind(table.name, #name) &&
#define QS_LIBRARY_TABLE(Table, LIST)                                                     \
  struct Table {                                                                          \
    LIST(QS_LIBRARY_POINTER)                                                              \
    static const Table* Load(const char* fileName, std::string& error) {                  \
      static ::qs::TSharedLibrary library(fileName);                                      \
      static Table table;                                                                 \
      static const bool usable = (LIST(QS_LIBRARY_BIND) library.Usable());                \
      if (!usable) error = library.Error();                                               \
      return usable ? &table : nullptr;                                                   \
    }                                                                                     \
  }

}  // namespace qs
