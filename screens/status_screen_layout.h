// The status screen: put up at start-up and kept while the drives are parked
// and the keys awaited. The parking reports are printed into its cells and
// take the attributes found there: light green in the number fields of rows
// 10 and 12 (the "0" at columns 33 and 62 is the field's first cell), white
// on rows 11, 13 and 14 of the panels, blinking yellow on row 25.
//
// The layout stands in this header because the closing screen is packed as
// the changes it makes to this picture.
#pragma once

#include "screens/cell_codes.h"
#include "screens/frame_rows.h"
#include "screens/report_positions.h"
#include "screens/screen_layout.h"

namespace status_screen {

// Open blank cells around the box and inside the panels.
constexpr uint8_t kSurround = kWhiteOnBlack;

// Columns 13-69 of rows 7-14: the primary panel's interior at 14-39, the
// secondary panel's at 43-68, the frame between them at 40-42.
constexpr Row two_panels(const Row& primary, const Row& secondary) {
  return row(fill(13, 13, kLeftHalf, kDarkGreyOnBlue),
             primary,
             fill(40, 40, kRightHalf, kDarkGreyOnBlue),
             blank(41, 41, kDarkGreyOnBlue),
             fill(42, 42, kLeftHalf, kDarkGreyOnBlue),
             secondary,
             fill(69, 69, kRightHalf, kDarkGreyOnBlue));
}

constexpr Row empty_panels() {
  return two_panels(row(blank(14, 39, kSurround)),
                    row(blank(43, 68, kSurround)));
}

// Row 6: the top edge of both panels.
constexpr Row panels_top_row() {
  return stripe_row(fill(13, 40, kLowerHalf, kDarkGreyOnBlue),
                    blank(41, 41, kDarkGreyOnBlue),
                    fill(42, 69, kLowerHalf, kDarkGreyOnBlue));
}

// Row 8: the panel headings.
constexpr Row headings_row() {
  return stripe_row(two_panels(
      row(blank(14, 22, kSurround),
          text(23, 29, "Primary", kLightRedOnBlack),
          blank(30, 39, kSurround)),
      row(blank(43, 50, kSurround),
          text(51, 59, "Secondary", kLightRedOnBlack),
          blank(60, 68, kSurround))));
}

// Rows 10 and 12: one drive's result line in each panel, a label and a
// number field that holds "0" in its first cell, where the cylinder parked
// at is printed.
constexpr Row drive_row(const char* label) {
  constexpr uint8_t primary = kCylinderColumnPrimary;
  constexpr uint8_t secondary = kCylinderColumnSecondary;
  return stripe_row(two_panels(
      row(blank(14, 16, kSurround),
          text(17, 30, label, kLightCyanOnBlack),
          blank(31, primary - 1, kLightGreenOnBlack),
          text(primary, primary, "0", kLightGreenOnBlack),
          blank(primary + 1, 39, kLightGreenOnBlack)),
      row(blank(43, 45, kSurround),
          text(46, 59, label, kLightCyanOnBlack),
          blank(60, secondary - 1, kLightGreenOnBlack),
          text(secondary, secondary, "0", kLightGreenOnBlack),
          blank(secondary + 1, 68, kLightGreenOnBlack))));
}

// Rows 7, 9, 11 and 13.
constexpr Row panel_gap_row() {
  return between_stripes_row(kSurround, empty_panels());
}

// Row 23: the key prompt, with the ENTER key symbol at columns 46-48.
constexpr Row key_prompt_row() {
  return row(blank(1, 6, kYellowOnRed),
             text(7, 44, "Press SPACE to blank the screen. Press",
                  kYellowOnRed),
             blank(45, 45, kYellowOnRed),
             fill(46, 46, kEnterArrowHead, kYellowOnRed),
             fill(47, 47, kEnterArrowShaft, kYellowOnRed),
             fill(48, 48, kEnterArrowTail, kYellowOnRed),
             blank(49, 49, kYellowOnRed),
             text(50, 74, "(ENTER) to return to DOS.", kYellowOnRed),
             blank(75, 80, kYellowOnRed));
}

constexpr ScreenLayout layout() {
  return ScreenLayout{{
      blank_row(kSurround),                                      // 1
      pillar_tops_row(kSurround),                                // 2
      tab_top_row(kSurround),                                    // 3
      title_row(kSurround),                                      // 4
      subtitle_row(kSurround),                                   // 5
      panels_top_row(),                                          // 6
      panel_gap_row(),                                           // 7
      headings_row(),                                            // 8
      panel_gap_row(),                                           // 9
      drive_row("Drive 1 at cyl"),                               // 10
      panel_gap_row(),                                           // 11
      drive_row("Drive 2 at cyl"),                               // 12
      panel_gap_row(),                                           // 13
      stripe_row(empty_panels()),                                // 14
      box_bottom_row(kSurround),                                 // 15
      pillar_feet_row(blank(6, 76, kLightGreyOnBlack)),          // 16
      pillar_soles_row(blank(6, 76, kLightGreyOnBlack)),         // 17
      blank_row(kLightGreyOnBlack),                              // 18
      notice_row(),                                              // 19
      blank_row(kLightGreyOnBlack),                              // 20
      blank_row(kLightGreyOnBlack),                              // 21
      blank_row(kLightGreyOnBlack),                              // 22
      key_prompt_row(),                                          // 23
      blank_row(kWhiteOnBlack),                                  // 24
      blank_row(kBlinkingYellowOnBlack),                         // 25 message line
  }};
}

// Whether the run that holds `column` of `row` is a number field's "0" there.
constexpr bool holds_number_field(const ScreenLayout& screen, int16_t column, int16_t row) {
  const Row& cells = screen.rows[row - 1];
  for (uint8_t i = 0; i < cells.count; ++i) {
    const Run& run = cells.runs[i];
    if (run.cells.first == column && run.cells.last == column && run.text != nullptr &&
        run.text[0] == '0' && run.text[1] == '\0') {
      return true;
    }
  }
  return false;
}

static_assert(holds_number_field(layout(), kCylinderColumnPrimary, kCylinderRowDrive1) &&
                  holds_number_field(layout(), kCylinderColumnPrimary, kCylinderRowDrive2) &&
                  holds_number_field(layout(), kCylinderColumnSecondary, kCylinderRowDrive1) &&
                  holds_number_field(layout(), kCylinderColumnSecondary, kCylinderRowDrive2),
              "the cylinder reports land in the drive rows' number fields");

}  // namespace status_screen
