#include "host/cell_look.h"

namespace {

constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kBrightBit = 0x08;
constexpr uint8_t kBlack = 0;
constexpr uint8_t kLightGrey = 7;
constexpr uint8_t kWhite = 15;

// A monochrome adapter knows four looks. The attribute's colour bits
// without blink and brightness decide which:
constexpr uint8_t kMonoLookBits = 0x77;
constexpr uint8_t kMonoHidden = 0x00;     // nothing shows
constexpr uint8_t kMonoUnderline = 0x01;  // underlined text
constexpr uint8_t kMonoReverse = 0x70;    // dark text on a lit cell

CellLook monochrome_look(uint8_t attribute) {
  const bool bright = (attribute & kBrightBit) != 0;
  const bool blink = (attribute & kBlinkBit) != 0;
  switch (attribute & kMonoLookBits) {
    case kMonoHidden:
      return {kBlack, kBlack, blink, false};
    case kMonoReverse:
      return {kBlack, kLightGrey, blink, false};
    case kMonoUnderline:
      return {bright ? kWhite : kLightGrey, kBlack, blink, true};
    default:
      return {bright ? kWhite : kLightGrey, kBlack, blink, false};
  }
}

}  // namespace

const Rgb kPcPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

CellLook cell_look(uint8_t attribute, bool monochrome) {
  if (monochrome) {
    return monochrome_look(attribute);
  }
  return {static_cast<uint8_t>(attribute & 0x0F), static_cast<uint8_t>((attribute >> 4) & 0x07),
          (attribute & kBlinkBit) != 0, false};
}
