// The rows and parts of rows that both screens share: the pillars at both
// edges, the magenta stripes, the box with its title tab, and the notice
// band. Where the two screens differ only in the colour of the open blank
// cells around the box (white on black on the status screen, light grey on
// black on the closing screen), the row takes that attribute as `surround`.
#pragma once

#include <stdint.h>

#include "screens/cell_codes.h"
#include "screens/notice.h"
#include "screens/screen_layout.h"

constexpr Span kPillarFeetColumns = {6, 76};
constexpr Span kNoticeBandColumns = {10, 72};

constexpr Row blank_row(uint8_t attribute) {
  return row(blank(1, 80, attribute));
}

// Row 2: the tops of the pillars.
constexpr Row pillar_tops_row(uint8_t surround) {
  return row(fill(1, 4, kLowerHalf, kDarkGreyOnBlue),
             blank(5, 5, kDarkGreyOnBlue),
             blank(6, 76, surround),
             blank(77, 77, kDarkGreyOnBlue),
             fill(78, 80, kLowerHalf, kDarkGreyOnBlue));
}

// Row 3: the top of the title tab between the pillars.
constexpr Row tab_top_row(uint8_t surround) {
  return row(fill(1, 4, kFullBlock, kDarkGreyOnLightGrey),
             blank(5, 5, kDarkGreyOnBlue),
             blank(6, 29, surround),
             blank(30, 30, kDarkGreyOnBlue),
             fill(31, 51, kLowerHalf, kDarkGreyOnBlue),
             blank(52, 52, kDarkGreyOnBlue),
             blank(53, 76, surround),
             blank(77, 77, kDarkGreyOnBlue),
             fill(78, 80, kFullBlock, kDarkGreyOnLightGrey));
}

// Rows 4 and 5: full pillars beside the box; `box` covers columns 13-69.
template <typename... Box>
constexpr Row full_pillars_row(uint8_t surround, const Box&... box) {
  return row(fill(1, 4, kFullBlock, kDarkGreyOnBlack),
             blank(5, 5, kDarkGreyOnBlue),
             blank(6, 10, surround),
             blank(11, 12, kDarkGreyOnBlue),
             box...,
             blank(70, 71, kDarkGreyOnBlue),
             blank(72, 76, surround),
             blank(77, 77, kDarkGreyOnBlue),
             fill(78, 80, kFullBlock, kDarkGreyOnBlack));
}

// Row 4: the title in its tab, on the top edge of the box.
constexpr Row title_row(uint8_t surround) {
  return full_pillars_row(surround,
                          fill(13, 30, kLowerHalf, kDarkGreyOnBlue),
                          fill(31, 31, kLeftHalf, kDarkGreyOnBlue),
                          blank(32, 34, surround),
                          text(35, 46, "VELDOR  v" VELDOR_VERSION, kYellowOnBlack),
                          blank(47, 50, kYellowOnBlack),
                          fill(51, 51, kRightHalf, kDarkGreyOnBlue),
                          fill(52, 69, kLowerHalf, kDarkGreyOnBlue));
}

// Row 5: the subtitle, white on both screens.
constexpr Row subtitle_row(uint8_t surround) {
  return full_pillars_row(
      surround,
      fill(13, 13, kLeftHalf, kDarkGreyOnBlue),
      blank(14, 25, surround),
      text(26, 55, "Hard Disk Head Parking Utility", kWhiteOnBlack),
      blank(56, 68, surround),
      fill(69, 69, kRightHalf, kDarkGreyOnBlue));
}

// Rows 6, 8, 10, 12 and 14: the magenta stripes; `box` covers columns 13-69.
template <typename... Box>
constexpr Row stripe_row(const Box&... box) {
  return row(fill(1, 10, kUpperHalf, kLightMagentaOnMagenta),
             blank(11, 12, kLightMagentaOnBlue),
             box...,
             blank(70, 71, kDarkGreyOnBlue),
             fill(72, 80, kUpperHalf, kLightMagentaOnMagenta));
}

// The short pillars of rows 7, 9, 11, 13 and 15, columns 1-10 and 72-80.
constexpr Row short_pillar_left(uint8_t surround) {
  return row(fill(1, 4, kLowerHalf, kDarkGreyOnBlack),
             fill(5, 5, kUpperHalf, kDarkGreyOnBlue),
             blank(6, 10, surround));
}

constexpr Row short_pillar_right(uint8_t surround) {
  return row(blank(72, 76, surround),
             fill(77, 77, kUpperHalf, kDarkGreyOnBlue),
             fill(78, 80, kLowerHalf, kDarkGreyOnBlack));
}

// Rows 7, 9, 11 and 13, between the stripes; `box` covers columns 13-69.
template <typename... Box>
constexpr Row between_stripes_row(uint8_t surround, const Box&... box) {
  return row(short_pillar_left(surround),
             blank(11, 12, kDarkGreyOnBlue),
             box...,
             blank(70, 71, kDarkGreyOnBlue),
             short_pillar_right(surround));
}

// Row 15: the bottom edge of the box.
constexpr Row box_bottom_row(uint8_t surround) {
  return row(short_pillar_left(surround),
             fill(11, 71, kLowerHalf, kDarkGreyOnBlue),
             short_pillar_right(surround));
}

// Row 16: the feet of the pillars around columns 6-76.
constexpr Row pillar_feet_row(const Run& between) {
  return row(fill(1, 4, kFullBlock, kDarkGreyOnLightGrey),
             blank(5, 5, kDarkGreyOnBlue),
             between,
             blank(77, 77, kDarkGreyOnBlue),
             fill(78, 80, kFullBlock, kDarkGreyOnLightGrey));
}

// Row 17: the soles of the pillars around columns 6-76.
constexpr Row pillar_soles_row(const Run& between) {
  return row(fill(1, 4, kUpperHalf, kDarkGreyOnBlue),
             blank(5, 5, kDarkGreyOnBlue),
             between,
             blank(77, 77, kLightGreyOnBlue),
             fill(78, 80, kUpperHalf, kDarkGreyOnBlue));
}

// Rows 19-21: a coloured band over columns 10-72.
constexpr Row band_row(const Run& band) {
  return row(blank(1, 9, kLightGreyOnBlack),
             band,
             blank(73, 80, kLightGreyOnBlack));
}

// Row 19 of both screens: the program's notice on its light cyan band.
constexpr Row notice_row() {
  return band_row(
      centred_band(kNoticeBandColumns, kNoticeLine, kLightCyanOnBlue));
}
