// The two screen pictures, checked cell by cell against the layout the
// program promises: the frame, the texts, the cells that the parking reports
// are printed into, and the closing screen's notice lines.
#include <gtest/gtest.h>
#include <stdint.h>

#include <string>

#include "screens/closing_texts.h"
#include "screens/notice.h"
#include "screens/screen_images.h"

namespace {

struct Cell {
  uint8_t character;
  uint8_t attribute;
};

Cell cell_at(const uint8_t* image, int column, int row) {
  const int at = ((row - 1) * 80 + (column - 1)) * 2;
  return Cell{image[at], image[at + 1]};
}

std::string characters(const uint8_t* image, int row, int first, int last) {
  std::string text;
  for (int column = first; column <= last; ++column) {
    text += static_cast<char>(cell_at(image, column, row).character);
  }
  return text;
}

struct ExpectedCell {
  int column;
  int row;
  uint8_t character;
  uint8_t attribute;
};

void expect_cells(const uint8_t* image, const ExpectedCell* cells, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const ExpectedCell& want = cells[i];
    const Cell got = cell_at(image, want.column, want.row);
    EXPECT_EQ(got.character, want.character)
        << "character at (" << want.column << ", " << want.row << ")";
    EXPECT_EQ(got.attribute, want.attribute)
        << "attribute at (" << want.column << ", " << want.row << ")";
  }
}

// Columns first to last of one row, all in one attribute.
struct AttributeRange {
  int row;
  int first;
  int last;
  uint8_t attribute;
};

void expect_attributes(const uint8_t* image, const AttributeRange* ranges,
                       size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const AttributeRange& range = ranges[i];
    for (int column = range.first; column <= range.last; ++column) {
      EXPECT_EQ(cell_at(image, column, range.row).attribute, range.attribute)
          << "attribute at (" << column << ", " << range.row << ")";
    }
  }
}

struct PlacedText {
  int row;
  int first;
  const char* text;
  uint8_t attribute;
};

void expect_texts(const uint8_t* image, const PlacedText* texts, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const PlacedText& want = texts[i];
    const int last = want.first + static_cast<int>(std::string(want.text).size()) - 1;
    EXPECT_EQ(characters(image, want.row, want.first, last), want.text)
        << "row " << want.row;
    const AttributeRange range{want.row, want.first, last, want.attribute};
    expect_attributes(image, &range, 1);
  }
}

template <typename T, size_t N>
constexpr size_t count_of(const T (&)[N]) {
  return N;
}

constexpr uint8_t kBlankCode = 0x20;

// ---------------------------------------------------------------- status

TEST(StatusScreen, FrameBoxAndBandCells) {
  const ExpectedCell cells[] = {
      {1, 1, 0x20, 0x0F},   {80, 1, 0x20, 0x0F},  {1, 2, 0xDC, 0x18},
      {5, 2, 0x20, 0x18},   {6, 2, 0x20, 0x0F},   {76, 2, 0x20, 0x0F},
      {77, 2, 0x20, 0x18},  {80, 2, 0xDC, 0x18},  {4, 3, 0xDB, 0x78},
      {29, 3, 0x20, 0x0F},  {30, 3, 0x20, 0x18},  {31, 3, 0xDC, 0x18},
      {51, 3, 0xDC, 0x18},  {52, 3, 0x20, 0x18},  {78, 3, 0xDB, 0x78},
      {1, 4, 0xDB, 0x08},   {11, 4, 0x20, 0x18},  {13, 4, 0xDC, 0x18},
      {31, 4, 0xDD, 0x18},  {34, 4, 0x20, 0x0F},  {47, 4, 0x20, 0x0E},
      {50, 4, 0x20, 0x0E},  {51, 4, 0xDE, 0x18},  {69, 4, 0xDC, 0x18},
      {71, 4, 0x20, 0x18},  {72, 4, 0x20, 0x0F},  {80, 4, 0xDB, 0x08},
      {13, 5, 0xDD, 0x18},  {14, 5, 0x20, 0x0F},  {68, 5, 0x20, 0x0F},
      {69, 5, 0xDE, 0x18},  {10, 6, 0xDF, 0x5D},  {12, 6, 0x20, 0x1D},
      {13, 6, 0xDC, 0x18},  {40, 6, 0xDC, 0x18},  {41, 6, 0x20, 0x18},
      {42, 6, 0xDC, 0x18},  {69, 6, 0xDC, 0x18},  {72, 6, 0xDF, 0x5D},
      {4, 7, 0xDC, 0x08},   {5, 7, 0xDF, 0x18},   {10, 7, 0x20, 0x0F},
      {12, 7, 0x20, 0x18},  {13, 7, 0xDD, 0x18},  {40, 7, 0xDE, 0x18},
      {41, 7, 0x20, 0x18},  {42, 7, 0xDD, 0x18},  {69, 7, 0xDE, 0x18},
      {70, 7, 0x20, 0x18},  {76, 7, 0x20, 0x0F},  {77, 7, 0xDF, 0x18},
      {78, 7, 0xDC, 0x08},  {22, 8, 0x20, 0x0F},  {30, 8, 0x20, 0x0F},
      {40, 9, 0xDE, 0x18},  {16, 10, 0x20, 0x0F}, {45, 10, 0x20, 0x0F},
      {42, 13, 0xDD, 0x18}, {39, 14, 0x20, 0x0F}, {80, 14, 0xDF, 0x5D},
      {5, 15, 0xDF, 0x18},  {10, 15, 0x20, 0x0F}, {11, 15, 0xDC, 0x18},
      {71, 15, 0xDC, 0x18}, {72, 15, 0x20, 0x0F}, {77, 15, 0xDF, 0x18},
      {1, 16, 0xDB, 0x78},  {5, 16, 0x20, 0x18},  {6, 16, 0x20, 0x07},
      {77, 16, 0x20, 0x18}, {80, 16, 0xDB, 0x78}, {4, 17, 0xDF, 0x18},
      {76, 17, 0x20, 0x07}, {77, 17, 0x20, 0x17}, {78, 17, 0xDF, 0x18},
      {40, 18, 0x20, 0x07}, {9, 19, 0x20, 0x07},  {10, 19, 0x20, 0x1B},
      {72, 19, 0x20, 0x1B}, {73, 19, 0x20, 0x07}, {1, 22, 0x20, 0x07},
      {80, 24, 0x20, 0x0F},
  };
  expect_cells(kPaintedStatusScreen.bytes, cells, count_of(cells));
}

TEST(StatusScreen, EachTextStandsInItsCellsAndAttribute) {
  const PlacedText texts[] = {
      {4, 35, "VELDOR  v" VELDOR_VERSION, 0x0E},
      {5, 26, "Hard Disk Head Parking Utility", 0x0F},
      {8, 23, "Primary", 0x0C},
      {8, 51, "Secondary", 0x0C},
      {10, 17, "Drive 1 at cyl", 0x0B},
      {10, 46, "Drive 1 at cyl", 0x0B},
      {12, 17, "Drive 2 at cyl", 0x0B},
      {12, 46, "Drive 2 at cyl", 0x0B},
      {23, 1, "      Press SPACE to blank the screen. Press ", 0x4E},
      {23, 49, " (ENTER) to return to DOS.      ", 0x4E},
  };
  expect_texts(kPaintedStatusScreen.bytes, texts, count_of(texts));
}

TEST(StatusScreen, KeyPromptShowsTheEnterKeySymbol) {
  const ExpectedCell cells[] = {
      {46, 23, 0x11, 0x4E}, {47, 23, 0xC4, 0x4E}, {48, 23, 0xD9, 0x4E}};
  expect_cells(kPaintedStatusScreen.bytes, cells, count_of(cells));
}

// The parking reports are printed over these cells and take the attributes
// found there; a number printed from the "0" onwards needs no clearing.
TEST(StatusScreen, CellsThatReportsArePrintedInto) {
  const AttributeRange ranges[] = {
      {10, 33, 39, 0x0A}, {12, 33, 39, 0x0A}, {10, 62, 68, 0x0A},
      {12, 62, 68, 0x0A},
      {11, 16, 39, 0x0F}, {11, 40, 42, 0x18}, {11, 43, 68, 0x0F},
      {11, 69, 71, 0x18}, {11, 72, 76, 0x0F}, {11, 77, 77, 0x18},
      {11, 78, 80, 0x08},
      {13, 16, 39, 0x0F}, {13, 40, 42, 0x18}, {13, 43, 68, 0x0F},
      {13, 69, 71, 0x18}, {13, 72, 76, 0x0F}, {13, 77, 77, 0x18},
      {13, 78, 80, 0x08},
      {14, 17, 39, 0x0F}, {14, 45, 68, 0x0F},
      {25, 1, 80, 0x8E},
  };
  expect_attributes(kPaintedStatusScreen.bytes, ranges, count_of(ranges));

  for (int row : {10, 12}) {
    EXPECT_EQ(characters(kPaintedStatusScreen.bytes, row, 31, 39), "  0      ");
    EXPECT_EQ(characters(kPaintedStatusScreen.bytes, row, 60, 68), "  0      ");
  }
  for (int row : {11, 13, 14}) {
    EXPECT_EQ(characters(kPaintedStatusScreen.bytes, row, 14, 39), std::string(26, ' '));
    EXPECT_EQ(characters(kPaintedStatusScreen.bytes, row, 43, 68), std::string(26, ' '));
  }
  EXPECT_EQ(characters(kPaintedStatusScreen.bytes, 25, 1, 80), std::string(80, ' '));
  const ExpectedCell bottom_right = {80, 25, kBlankCode, 0x8E};
  expect_cells(kPaintedStatusScreen.bytes, &bottom_right, 1);
}

// --------------------------------------------------------------- closing

bool in_subtitle(int column, int row) {
  return row == 5 && column >= 26 && column <= 55;
}

// Rows 1-5 and 15 are the status screen's, with every open white blank
// turned light grey; the subtitle and its spaces stay white and the title
// keeps its yellow.
TEST(ClosingScreen, TopRowsAreTheStatusScreensWithWhiteBlanksDimmed) {
  for (int row : {1, 2, 3, 4, 5, 15}) {
    for (int column = 1; column <= 80; ++column) {
      const Cell status = cell_at(kPaintedStatusScreen.bytes, column, row);
      const Cell closing = cell_at(kPaintedClosingScreen.bytes, column, row);
      const bool white_blank =
          status.character == kBlankCode && status.attribute == 0x0F;
      const uint8_t want = white_blank && !in_subtitle(column, row)
                               ? 0x07
                               : status.attribute;
      EXPECT_EQ(closing.character, status.character)
          << "(" << column << ", " << row << ")";
      EXPECT_EQ(closing.attribute, want) << "(" << column << ", " << row << ")";
    }
  }
  const ExpectedCell kept[] = {
      {30, 5, 0x20, 0x0F}, {26, 5, 'H', 0x0F}, {55, 5, 'y', 0x0F},
      {25, 5, 0x20, 0x07}, {56, 5, 0x20, 0x07}, {35, 4, 'V', 0x0E},
      {47, 4, 0x20, 0x0E}, {1, 1, 0x20, 0x07},  {6, 2, 0x20, 0x07},
  };
  expect_cells(kPaintedClosingScreen.bytes, kept, count_of(kept));
}

// Outside the panel the frame of rows 6-17 and the notice band of row 19 are
// the status screen's, white blanks again turned light grey.
TEST(ClosingScreen, FrameOutsideThePanelMatchesTheStatusScreen) {
  struct Columns {
    int row;
    int first;
    int last;
  };
  const Columns outside[] = {
      {6, 1, 12},  {6, 70, 80},  {7, 1, 13},  {7, 69, 80},  {8, 1, 13},
      {8, 69, 80}, {9, 1, 13},   {9, 69, 80}, {10, 1, 13},  {10, 69, 80},
      {11, 1, 13}, {11, 69, 80}, {12, 1, 13}, {12, 69, 80}, {13, 1, 13},
      {13, 69, 80}, {14, 1, 13}, {14, 69, 80}, {16, 1, 5},  {16, 77, 80},
      {17, 1, 5},  {17, 77, 80}, {18, 1, 80}, {19, 1, 80},
  };
  for (const Columns& range : outside) {
    for (int column = range.first; column <= range.last; ++column) {
      const Cell status = cell_at(kPaintedStatusScreen.bytes, column, range.row);
      const Cell closing = cell_at(kPaintedClosingScreen.bytes, column, range.row);
      const uint8_t want =
          status.character == kBlankCode && status.attribute == 0x0F
              ? 0x07
              : status.attribute;
      EXPECT_EQ(closing.character, status.character)
          << "(" << column << ", " << range.row << ")";
      EXPECT_EQ(closing.attribute, want)
          << "(" << column << ", " << range.row << ")";
    }
  }
}

TEST(ClosingScreen, OneWidePanelWithoutDivider) {
  for (int column = 13; column <= 69; ++column) {
    const Cell top = cell_at(kPaintedClosingScreen.bytes, column, 6);
    EXPECT_EQ(top.character, 0xDC) << "column " << column;
    EXPECT_EQ(top.attribute, 0x18) << "column " << column;
  }
  for (int row = 7; row <= 14; ++row) {
    for (int column = 40; column <= 42; ++column) {
      const Cell cell = cell_at(kPaintedClosingScreen.bytes, column, row);
      EXPECT_NE(cell.character, 0xDD) << "(" << column << ", " << row << ")";
      EXPECT_NE(cell.character, 0xDE) << "(" << column << ", " << row << ")";
      EXPECT_NE(cell.attribute, 0x18) << "(" << column << ", " << row << ")";
    }
  }
  EXPECT_EQ(characters(kPaintedClosingScreen.bytes, 9, 14, 68), std::string(55, ' '));
  EXPECT_EQ(characters(kPaintedClosingScreen.bytes, 14, 14, 68), std::string(55, ' '));
}

TEST(ClosingScreen, PanelAndNoticeAttributes) {
  const AttributeRange ranges[] = {
      {7, 14, 17, 0x07},  {7, 18, 64, 0x0F},  {7, 65, 68, 0x07},
      {8, 14, 17, 0x07},  {8, 18, 29, 0x0F},  {8, 30, 52, 0x1F},
      {8, 53, 64, 0x0F},  {8, 65, 68, 0x07},  {9, 14, 17, 0x07},
      {9, 18, 64, 0x0F},  {9, 65, 68, 0x07},  {10, 14, 67, 0x0F},
      {10, 68, 68, 0x07}, {11, 14, 64, 0x0F}, {11, 65, 68, 0x07},
      {12, 14, 64, 0x0F}, {12, 65, 68, 0x07}, {13, 14, 68, 0x0F},
      {14, 14, 68, 0x07}, {16, 6, 76, 0x07},  {17, 6, 76, 0x07},
      {20, 1, 9, 0x07},   {20, 10, 72, 0x13}, {20, 73, 80, 0x07},
      {21, 1, 9, 0x07},   {21, 10, 72, 0x13}, {21, 73, 80, 0x07},
  };
  expect_attributes(kPaintedClosingScreen.bytes, ranges, count_of(ranges));
}

TEST(ClosingScreen, NoPromptAndNoMessageLine) {
  for (int row = 22; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const Cell cell = cell_at(kPaintedClosingScreen.bytes, column, row);
      EXPECT_EQ(cell.character, kBlankCode) << "(" << column << ", " << row << ")";
      EXPECT_EQ(cell.attribute, 0x07) << "(" << column << ", " << row << ")";
    }
  }
}

// ---------------------------------------------------------------- notice

// A notice line, where it must stand: centred on `centre_first` to
// `centre_last`, within `fits_first` to `fits_last`.
struct NoticePlace {
  const uint8_t* image;
  const char* screen;
  int row;
  const char* line;
  int centre_first;
  int centre_last;
  int fits_first;
  int fits_last;
};

TEST(Notice, EveryLineIsCentredWithinItsCells) {
  const NoticePlace places[] = {
      {kPaintedStatusScreen.bytes, "status", 19, kNoticeLine, 10, 72, 11, 71},
      {kPaintedClosingScreen.bytes, "closing", 19, kNoticeLine, 10, 72, 11, 71},
      {kPaintedClosingScreen.bytes, "closing", 7, kClosingPurposeLine, 14, 68, 18, 64},
      {kPaintedClosingScreen.bytes, "closing", 8, kClosingCopyingLine, 14, 68, 31, 51},
      {kPaintedClosingScreen.bytes, "closing", 10, kClosingAboutLine1, 14, 68, 14, 67},
      {kPaintedClosingScreen.bytes, "closing", 11, kClosingAboutLine2, 14, 68, 14, 64},
      {kPaintedClosingScreen.bytes, "closing", 12, kClosingAboutLine3, 14, 68, 14, 64},
      {kPaintedClosingScreen.bytes, "closing", 13, kClosingWarrantyLine, 14, 68, 14, 68},
      {kPaintedClosingScreen.bytes, "closing", 16, kClosingUsageLine, 6, 76, 6, 76},
      {kPaintedClosingScreen.bytes, "closing", 17, kClosingExampleLine, 6, 76, 6, 76},
      {kPaintedClosingScreen.bytes, "closing", 20, kClosingSeveralDrivesLine, 10, 72, 11, 71},
      {kPaintedClosingScreen.bytes, "closing", 21, kClosingHelpLine, 10, 72, 11, 71},
  };
  for (const NoticePlace& place : places) {
    SCOPED_TRACE(std::string(place.screen) + " screen, row " +
                 std::to_string(place.row));
    const std::string line = place.line;
    ASSERT_FALSE(line.empty());
    ASSERT_NE(line.front(), ' ');
    ASSERT_NE(line.back(), ' ');

    const std::string shown = characters(place.image, place.row,
                                         place.centre_first, place.centre_last);
    const size_t first = shown.find_first_not_of(' ');
    const size_t last = shown.find_last_not_of(' ');
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(shown.substr(first, last - first + 1), line);

    const int first_column = place.centre_first + static_cast<int>(first);
    const int last_column = place.centre_first + static_cast<int>(last);
    EXPECT_GE(first_column, place.fits_first);
    EXPECT_LE(last_column, place.fits_last);
    const int left_gap = first_column - place.centre_first;
    const int right_gap = place.centre_last - last_column;
    EXPECT_LE(left_gap - right_gap, 1);
    EXPECT_LE(right_gap - left_gap, 1);
  }
}

// The same line stands in the usage text from column 13 of row 9.
TEST(Notice, LineFitsTheUsageText) {
  EXPECT_LE(std::string(kNoticeLine).size(), 68u);
}

}  // namespace
