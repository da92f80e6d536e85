// The character codes (code page 437) and the text attributes that the two
// screen pictures are drawn with.
#pragma once

#include <stdint.h>

// Glyphs. Half blocks draw the frame: a lower half on one row and an upper
// half on the next read as one thick line between them.
constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kFullBlock = 0xDB;
constexpr uint8_t kLowerHalf = 0xDC;
constexpr uint8_t kLeftHalf = 0xDD;
constexpr uint8_t kRightHalf = 0xDE;
constexpr uint8_t kUpperHalf = 0xDF;

// The ENTER key symbol of the key prompt: left-pointing triangle, horizontal
// line, up-and-left corner.
constexpr uint8_t kEnterArrowHead = 0x11;
constexpr uint8_t kEnterArrowShaft = 0xC4;
constexpr uint8_t kEnterArrowTail = 0xD9;

// Attributes: bits 0-3 the foreground colour, bits 4-6 the background, bit 7
// blink. A blank cell shows only its background.
constexpr uint8_t kLightGreyOnBlack = 0x07;
constexpr uint8_t kDarkGreyOnBlack = 0x08;
constexpr uint8_t kLightGreenOnBlack = 0x0A;
constexpr uint8_t kLightCyanOnBlack = 0x0B;
constexpr uint8_t kLightRedOnBlack = 0x0C;
constexpr uint8_t kYellowOnBlack = 0x0E;
constexpr uint8_t kWhiteOnBlack = 0x0F;
constexpr uint8_t kCyanOnBlue = 0x13;
constexpr uint8_t kLightGreyOnBlue = 0x17;
constexpr uint8_t kDarkGreyOnBlue = 0x18;
constexpr uint8_t kLightCyanOnBlue = 0x1B;
constexpr uint8_t kLightMagentaOnBlue = 0x1D;
constexpr uint8_t kWhiteOnBlue = 0x1F;
constexpr uint8_t kYellowOnRed = 0x4E;
constexpr uint8_t kLightMagentaOnMagenta = 0x5D;
constexpr uint8_t kDarkGreyOnLightGrey = 0x78;
constexpr uint8_t kBlinkingYellowOnBlack = 0x8E;
