#include "base/sharedlibrary.h"

#include <dlfcn.h>

namespace qs {

TSharedLibrary::TSharedLibrary(const char* fileName) {
  // Bound now, all at once: a missing function is found here, not when a
  // note is already sounding.
  handle_ = ::dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = ::dlerror();
    error_ = why ? why : std::string(fileName) + ": cannot be opened";
  }
}

void* TSharedLibrary::Find(const char* name) {
  if (!handle_) return nullptr;
  ::dlerror();
  void* found = ::dlsym(handle_, name);
  if (!found && error_.empty()) {
    const char* why = ::dlerror();
    error_ = why ? why : std::string(name) + ": not found";
  }
  return found;
}

}  // namespace qs
