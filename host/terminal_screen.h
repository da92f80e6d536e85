// The PC's screen drawn live in a terminal: ANSI colours, code page 437 as
// Unicode, the text cursor where the PC has it. Only what changed since the
// last drawing is sent.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "platform/sim/screen.h"

class TerminalScreen {
 public:
  TerminalScreen(const sim::Screen& screen, int fd);

  // Brings the terminal up to the PC's screen.
  void draw();
  // What the terminal needs at the end: colours and cursor back, the host's
  // prompt on the line below the picture.
  static std::string farewell();
  // The same once the program has ended, for the picture it left.
  std::string farewell_at_end() const;
  // Whether the picture fitted the terminal at the latest drawing.
  bool fitted() const { return fits_; }

  // The smallest terminal the picture fits in.
  static constexpr int kColumnsNeeded = sim::kColumns;
  static constexpr int kRowsNeeded = sim::kWindowRows;
  // Whether the terminal at `fd` is large enough; gives its size.
  static bool fits(int fd, int& columns, int& rows);
  static std::string too_small_message(int columns, int rows);

 private:
  void start_over();
  void draw_cells(std::string& out, const std::vector<uint8_t>& page);
  void draw_cursor(std::string& out);
  void show_cursor(std::string& out, bool visible);
  void move(std::string& out, int column, int row);

  const sim::Screen& screen_;
  int fd_;
  bool monochrome_;
  bool fits_ = true;
  std::vector<uint8_t> shown_;  // the page as the terminal shows it; empty: unknown
  int shown_look_ = -1;         // the attribute the terminal draws in; -1: unknown
  // The terminal's cursor: -1 unknown, 0 hidden, 1 shown; and where it
  // stands (0: unknown).
  int cursor_visible_ = -1;
  int at_column_ = 0;
  int at_row_ = 0;
};
