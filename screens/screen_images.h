// The two full-screen pictures, 25 rows of 80 cells, each cell a code page
// 437 character followed by its attribute: one page of text video memory.
#pragma once

#include <stdint.h>

constexpr uint16_t kScreenColumns = 80;
constexpr uint16_t kScreenRows = 25;
constexpr uint16_t kScreenImageSize = kScreenColumns * kScreenRows * 2;

extern const uint8_t kStatusScreenImage[kScreenImageSize];
extern const uint8_t kClosingScreenImage[kScreenImageSize];
