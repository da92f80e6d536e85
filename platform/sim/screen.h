// Text video memory of both adapters' segments, the BIOS cursor and the
// console that DOS keeps over them: teletype output keeps each cell's
// attribute, clears use the console attribute.
#pragma once

#include <stdint.h>

#include <array>
#include <functional>
#include <vector>

#include "platform/sim/machine_config.h"

namespace sim {

constexpr int kColumns = 80;
constexpr int kWindowRows = 25;  // the console window, whatever the adapter shows
constexpr uint16_t kColourSegment = 0xB800;
constexpr uint16_t kMonochromeSegment = 0xB000;
constexpr int kPageBytes = kColumns * kWindowRows * 2;

class Screen {
 public:
  explicit Screen(const VideoConfig& config);

  uint8_t mode() const { return mode_; }
  uint16_t displayed_segment() const { return displayed_; }
  uint8_t rows_shown() const { return rows_shown_; }

  // Video memory; stores into segments other than B800 and B000 are lost.
  void store(uint16_t segment, uint16_t offset, uint8_t value);
  uint8_t load(uint16_t segment, uint16_t offset) const;

  // Cells of the displayed page, (column, row) from 1.
  uint8_t character(int column, int row) const;
  uint8_t attribute(int column, int row) const;
  std::vector<uint8_t> page() const;  // the 4000 bytes of the displayed page

  int cursor_column() const { return column_; }
  int cursor_row() const { return row_; }
  uint8_t cursor_start() const { return cursor_start_; }
  uint8_t cursor_end() const { return cursor_end_; }
  void set_cursor_shape(uint8_t start, uint8_t end);

  // The console.
  void take_console_attribute();
  uint8_t console_attribute() const { return console_attribute_; }
  void goto_cell(int column, int row);
  void clear();
  void clear_to_end_of_line();
  void teletype(uint8_t character);

  // Called after every change a viewer could see.
  std::function<void()> on_change;

 private:
  uint8_t* cell(int column, int row);
  const uint8_t* cell(int column, int row) const;
  void blank_cells(int column, int row, int last_column, int last_row);
  void scroll_up();
  void changed() {
    if (on_change) on_change();
  }

  std::array<uint8_t, 0x10000> colour_{};
  std::array<uint8_t, 0x10000> monochrome_{};
  uint8_t mode_;
  uint16_t displayed_;
  uint8_t rows_shown_;
  int column_;
  int row_;
  uint8_t cursor_start_;
  uint8_t cursor_end_;
  uint8_t console_attribute_ = 0x07;
  bool scroll_fill_from_cursor_;
};

}  // namespace sim
