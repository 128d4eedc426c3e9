#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "base/sharedlibrary.h"

using namespace qs;

namespace {

#define QS_TEST_ZLIB(F) F(crc32) F(zlibVersion)
QS_LIBRARY_TABLE(TTestZlib, QS_TEST_ZLIB);

#define QS_TEST_MISSING(F) F(compressBound)
QS_LIBRARY_TABLE(TTestMissingLibrary, QS_TEST_MISSING);

}  // namespace

// The functions of an opened library are those the program would have
// linked: they compute the same.
TEST(SharedLibrary, TableCallsTheLibrarysFunctions) {
  std::string error;
  const TTestZlib* zlib = TTestZlib::Load("libz.so.1", error);
  ASSERT_NE(zlib, nullptr) << error;
  EXPECT_TRUE(error.empty());
  const std::string text = "The quick brown fox";
  const auto* bytes = reinterpret_cast<const Bytef*>(text.data());
  EXPECT_EQ(zlib->crc32(0, bytes, static_cast<uInt>(text.size())), 0xB74574DEu);
  EXPECT_STREQ(zlib->zlibVersion(), zlibVersion());
  // Asked again, the same table, without a second opening.
  std::string again;
  EXPECT_EQ(TTestZlib::Load("libz.so.1", again), zlib);
}

// A library that is not installed gives no table and says which file it
// looked for.
TEST(SharedLibrary, MissingLibraryIsNamed) {
  std::string error;
  EXPECT_EQ(TTestMissingLibrary::Load("libqs-not-installed.so.7", error), nullptr);
  EXPECT_NE(error.find("libqs-not-installed.so.7"), std::string::npos) << error;
}

// A function the library lacks (an older version) makes the whole table
// unusable, and is named.
TEST(SharedLibrary, MissingFunctionIsNamed) {
  TSharedLibrary library("libz.so.1");
  ASSERT_TRUE(library.Usable()) << library.Error();
  uLong (*found)(uLong, const Bytef*, uInt) = nullptr;
  EXPECT_TRUE(library.Bind(found, "adler32"));
  void (*missing)() = nullptr;
  EXPECT_FALSE(library.Bind(missing, "qs_no_such_function"));
  EXPECT_EQ(missing, nullptr);
  EXPECT_FALSE(library.Usable());
  EXPECT_NE(library.Error().find("qs_no_such_function"), std::string::npos) << library.Error();
}
