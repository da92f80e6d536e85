// The two full-screen pictures, 25 rows of 80 cells, each cell a code page
// 437 character followed by its attribute: one page of text video memory.
#pragma once

#include <stdint.h>

constexpr uint16_t kScreenColumns = 80;
constexpr uint16_t kScreenRows = 25;
constexpr uint16_t kScreenImageSize = kScreenColumns * kScreenRows * 2;

// Cell (column, row), both from 1, starts at byte
// ((row - 1) * 80 + (column - 1)) * 2.
struct ScreenImage {
  uint8_t bytes[kScreenImageSize];
};

// The pictures as painted from their layouts at compile time. Only the host
// checks read them; the DOS program leaves them out at link time.
extern const ScreenImage kPaintedStatusScreen;
extern const ScreenImage kPaintedClosingScreen;

// A picture as the program carries it, packed at compile time (see
// packing_codes.h): what show_image takes. A picture drawn over another is
// packed as the changes it makes to that one, which is unpacked first.
struct ScreenPicture {
  const uint8_t* packed;
  const ScreenPicture* drawn_over;  // nullptr when it stands alone
};

extern const ScreenPicture kStatusScreenPicture;
extern const ScreenPicture kClosingScreenPicture;
