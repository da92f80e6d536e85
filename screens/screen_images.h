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

// Constant data, built at compile time from their layouts.
extern const ScreenImage kStatusScreen;
extern const ScreenImage kClosingScreen;

// The bytes as show_image copies them. References bound at compile time, so
// they cost nothing beyond the pictures themselves.
inline constexpr const uint8_t (&kStatusScreenImage)[kScreenImageSize] =
    kStatusScreen.bytes;
inline constexpr const uint8_t (&kClosingScreenImage)[kScreenImageSize] =
    kClosingScreen.bytes;
