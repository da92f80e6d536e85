// The closing screen: the last picture of every run that ends normally. It
// keeps the frame, box and title of the status screen with the open blank
// cells in light grey instead of white, joins the two panels into one wide
// panel and fills it and the rows below with the program's notice. The
// cursor is left at (1, 22), on the first blank row below the last line.
// Painted and packed when the program is compiled.
#include "screens/cell_codes.h"
#include "screens/closing_texts.h"
#include "screens/frame_rows.h"
#include "screens/packed_bytes.h"
#include "screens/screen_images.h"
#include "screens/screen_layout.h"
#include "screens/status_screen_layout.h"

namespace {

// Open blank cells around the box, and the edges of the panel.
constexpr uint8_t kSurround = kLightGreyOnBlack;
// The lines of the panel are centred on its interior.
constexpr Span kPanelInterior = {14, 68};

// Columns 13-69 of rows 7-14: one panel, its interior at 14-68.
constexpr Row wide_panel(const Row& interior) {
  return row(fill(13, 13, kLeftHalf, kDarkGreyOnBlue),
             interior,
             fill(69, 69, kRightHalf, kDarkGreyOnBlue));
}

// Row 7: what the program is, in white.
constexpr Row purpose_row() {
  return between_stripes_row(
      kSurround,
      wide_panel(row(blank(14, 17, kSurround),
                     centred_line({18, 64}, kClosingPurposeLine,
                                  kWhiteOnBlack, kPanelInterior),
                     blank(65, 68, kSurround))));
}

// Row 8: the copying terms on a white-on-blue band.
constexpr Row copying_row() {
  return stripe_row(
      wide_panel(row(blank(14, 17, kSurround),
                     blank(18, 29, kWhiteOnBlack),
                     centred_band({30, 52}, kClosingCopyingLine,
                                  kWhiteOnBlue, kPanelInterior),
                     blank(53, 64, kWhiteOnBlack),
                     blank(65, 68, kSurround))));
}

// Row 9: stays blank.
constexpr Row panel_gap_row() {
  return between_stripes_row(
      kSurround,
      wide_panel(row(blank(14, 17, kSurround),
                     blank(18, 64, kWhiteOnBlack),
                     blank(65, 68, kSurround))));
}

// Rows 10-13: a white line each, ending where the row's white cells end.
constexpr Row panel_line(const char* words, uint8_t last_white) {
  Row interior = row(centred_line({14, last_white}, words, kWhiteOnBlack,
                                  kPanelInterior));
  if (last_white < kPanelInterior.last) {
    append(interior, blank(last_white + 1, kPanelInterior.last, kSurround));
  }
  return wide_panel(interior);
}

constexpr ScreenLayout closing_screen_layout() {
  return ScreenLayout{{
      blank_row(kSurround),                                          // 1
      pillar_tops_row(kSurround),                                    // 2
      tab_top_row(kSurround),                                        // 3
      title_row(kSurround),                                          // 4
      subtitle_row(kSurround),                                       // 5
      stripe_row(fill(13, 69, kLowerHalf, kDarkGreyOnBlue)),         // 6
      purpose_row(),                                                 // 7
      copying_row(),                                                 // 8
      panel_gap_row(),                                               // 9
      stripe_row(panel_line(kClosingAboutLine1, 67)),                // 10
      between_stripes_row(kSurround,
                          panel_line(kClosingAboutLine2, 64)),       // 11
      stripe_row(panel_line(kClosingAboutLine3, 64)),                // 12
      between_stripes_row(kSurround,
                          panel_line(kClosingWarrantyLine, 68)),     // 13
      stripe_row(wide_panel(row(blank(14, 68, kSurround)))),         // 14
      box_bottom_row(kSurround),                                     // 15
      pillar_feet_row(centred_line(kPillarFeetColumns,
                                   kClosingUsageLine, kSurround)),   // 16
      pillar_soles_row(centred_line(kPillarFeetColumns,
                                    kClosingExampleLine, kSurround)),  // 17
      blank_row(kSurround),                                          // 18
      notice_row(),                                                  // 19
      band_row(centred_band(kNoticeBandColumns,
                            kClosingSeveralDrivesLine, kCyanOnBlue)),  // 20
      band_row(centred_band(kNoticeBandColumns, kClosingHelpLine,
                            kCyanOnBlue)),                           // 21
      blank_row(kSurround),                                          // 22
      blank_row(kSurround),                                          // 23
      blank_row(kSurround),                                          // 24
      blank_row(kSurround),                                          // 25
  }};
}

}  // namespace

constexpr ScreenImage kPaintedClosingScreen = paint(closing_screen_layout());

namespace {

// Packed as the changes it makes to the status screen, which shares its
// frame, its box and most of its characters.
constexpr ScreenImage kDrawnOver = paint(status_screen::layout());

}  // namespace

constexpr ScreenPicture kClosingScreenPicture = {
    PackedScreen<kPaintedClosingScreen, &kDrawnOver>::bytes, &kStatusScreenPicture};
