#pragma once
// How a coda sign shows itself.
#include <cstdint>

namespace qs {

// Style bit 0 of a coda sign: the sign a file showed, which stays a sign
// where no second one pairs with it (a file shows a Fine as its word,
// never as the sign). Signs entered in the program keep the bit clear: one
// left without a second is the piece's Fine.
constexpr uint8_t kCodaShownAsSign = 0x01;

}  // namespace qs
