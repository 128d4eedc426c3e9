#pragma once
// libcurl, which the news and the mail use, opened when one of them first
// needs it.
#include <curl/curl.h>

#include <string>

#include "base/sharedlibrary.h"

namespace qs {

#define QS_CURL(F)                                                                                           \
  F(curl_global_init) F(curl_easy_init) F(curl_easy_cleanup) F(curl_easy_setopt) F(curl_easy_perform)       \
  F(curl_easy_strerror) F(curl_slist_append) F(curl_slist_free_all)
QS_LIBRARY_TABLE(TCurl, QS_CURL);

// nullptr, with the reason in error, when libcurl cannot be opened.
inline const TCurl* Curl(std::string& error) { return TCurl::Load(QS_CURL_LIBRARY, error); }

}  // namespace qs
