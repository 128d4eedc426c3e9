#pragma once
// Bytes no writer of the program writes, put into what it wrote: a text is
// written with stand-ins of the same length, which are then replaced in
// the bytes (a file, a clip) by what another program or damage leaves
// there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace qs::test {

// bytes with the one place that holds `from` holding `to`, as long.
inline std::vector<uint8_t> ReplacedStandIn(std::vector<uint8_t> bytes, const std::string& from,
                                            const std::string& to) {
  EXPECT_EQ(from.size(), to.size()) << from;
  const auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
  EXPECT_NE(at, bytes.end()) << from;
  if (at == bytes.end() || from.size() != to.size()) return bytes;
  EXPECT_EQ(std::search(at + 1, bytes.end(), from.begin(), from.end()), bytes.end()) << from << " twice";
  std::copy(to.begin(), to.end(), at);
  return bytes;
}

// The code units of a wide string as a file holds them (UTF-16LE).
inline std::string Utf16Bytes(const std::u16string& units) {
  std::string bytes;
  for (char16_t u : units) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  return bytes;
}

}  // namespace qs::test
