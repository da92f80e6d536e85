#include "platform/sim/screen.h"

#include "platform/bios_video.h"

namespace sim {

namespace {

constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kBlinkBit = 0x80;
// DOSBox's BIOS fills the row that scrolling brings in with light grey on
// black; an IBM BIOS takes the attribute of the cell under the cursor.
constexpr uint8_t kScrollFill = 0x07;
constexpr uint8_t kBell = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCarriageReturn = 13;

}  // namespace

Screen::Screen(const VideoConfig& config)
    : mode_(config.mode),
      displayed_(crt_base_of(config) == kMonochromeCrtBase ? kMonochromeSegment : kColourSegment),
      rows_shown_(config.rows),
      column_(config.cursor_column),
      row_(config.cursor_row),
      cursor_start_(config.cursor_start),
      cursor_end_(config.cursor_end),
      scroll_fill_from_cursor_(config.scroll_fill_from_cursor) {
  for (std::array<uint8_t, 0x10000>* memory : {&colour_, &monochrome_}) {
    for (size_t at = 0; at < memory->size(); at += 2) {
      (*memory)[at] = kBlank;
      (*memory)[at + 1] = 0x07;
    }
  }
  if (column_ >= 1 && column_ <= kColumns && row_ >= 1 && row_ <= kWindowRows) {
    cell(column_, row_)[1] = config.attribute;
  }
}

void Screen::store(uint16_t segment, uint16_t offset, uint8_t value) {
  if (segment == kColourSegment) {
    colour_[offset] = value;
  } else if (segment == kMonochromeSegment) {
    monochrome_[offset] = value;
  } else {
    return;
  }
  if (segment == displayed_ && offset < kPageBytes) {
    changed();
  }
}

uint8_t Screen::load(uint16_t segment, uint16_t offset) const {
  if (segment == kColourSegment) return colour_[offset];
  if (segment == kMonochromeSegment) return monochrome_[offset];
  return 0xFF;
}

uint8_t* Screen::cell(int column, int row) {
  std::array<uint8_t, 0x10000>& memory = displayed_ == kColourSegment ? colour_ : monochrome_;
  return &memory[static_cast<size_t>(((row - 1) * kColumns + (column - 1)) * 2)];
}

const uint8_t* Screen::cell(int column, int row) const {
  return const_cast<Screen*>(this)->cell(column, row);
}

uint8_t Screen::character(int column, int row) const { return cell(column, row)[0]; }
uint8_t Screen::attribute(int column, int row) const { return cell(column, row)[1]; }

std::vector<uint8_t> Screen::page() const {
  const uint8_t* first = cell(1, 1);
  return std::vector<uint8_t>(first, first + kPageBytes);
}

void Screen::set_cursor_shape(uint8_t start, uint8_t end) {
  cursor_start_ = start;
  cursor_end_ = end;
  changed();
}

void Screen::take_console_attribute() {
  console_attribute_ = static_cast<uint8_t>(attribute(column_, row_) & ~kBlinkBit);
}

void Screen::goto_cell(int column, int row) {
  if (column < 1 || column > kColumns || row < 1 || row > kWindowRows) {
    return;
  }
  column_ = column;
  row_ = row;
  changed();
}

void Screen::blank_cells(int column, int row, int last_column, int last_row) {
  for (int r = row; r <= last_row; ++r) {
    for (int c = column; c <= last_column; ++c) {
      cell(c, r)[0] = kBlank;
      cell(c, r)[1] = console_attribute_;
    }
  }
}

void Screen::clear() {
  blank_cells(1, 1, kColumns, kWindowRows);
  column_ = 1;
  row_ = 1;
  changed();
}

void Screen::clear_to_end_of_line() {
  blank_cells(column_, row_, kColumns, row_);
  changed();
}

void Screen::scroll_up() {
  const uint8_t fill = scroll_fill_from_cursor_ ? attribute(column_, row_) : kScrollFill;
  for (int r = 1; r < kWindowRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      cell(c, r)[0] = cell(c, r + 1)[0];
      cell(c, r)[1] = cell(c, r + 1)[1];
    }
  }
  for (int c = 1; c <= kColumns; ++c) {
    cell(c, kWindowRows)[0] = kBlank;
    cell(c, kWindowRows)[1] = fill;
  }
}

void Screen::teletype(uint8_t character) {
  switch (character) {
    case kCarriageReturn:
      column_ = 1;
      break;
    case kLineFeed:
      if (row_ == kWindowRows) {
        scroll_up();
      } else {
        ++row_;
      }
      break;
    case kBackspace:
      if (column_ > 1) --column_;
      break;
    case kBell:
      break;
    default:
      cell(column_, row_)[0] = character;
      if (++column_ > kColumns) {
        column_ = 1;
        if (row_ == kWindowRows) {
          scroll_up();
        } else {
          ++row_;
        }
      }
      break;
  }
  changed();
}

}  // namespace sim
