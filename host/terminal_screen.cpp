#include "host/terminal_screen.h"

#include "host/cell_look.h"
#include "host/code_page_437.h"
#include "host/terminal_session.h"
#include "host/terminal_size.h"
#include "host/word_wrap.h"

namespace {

constexpr uint8_t kMonochromeMode = 7;
constexpr uint8_t kCursorOffBit = 0x20;  // in the cursor's start line

// PC colour numbers (blue 1, green 2, red 4) to ANSI ones (red 1, green 2, blue 4).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string select_look(uint8_t attribute, bool monochrome) {
  const CellLook look = cell_look(attribute, monochrome);
  std::string sgr = "\x1b[0;";
  sgr += std::to_string(look.foreground < 8 ? 30 + kAnsiColour[look.foreground]
                                            : 90 + kAnsiColour[look.foreground - 8]);
  sgr += ";" + std::to_string(40 + kAnsiColour[look.background]);
  if (look.blink) sgr += ";5";
  if (look.underline) sgr += ";4";
  return sgr + "m";
}

std::string move_to(int column, int row) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

}  // namespace

TerminalScreen::TerminalScreen(const sim::Screen& screen, int fd)
    : screen_(screen), fd_(fd), monochrome_(screen.mode() == kMonochromeMode) {}

bool TerminalScreen::fits(int fd, int& columns, int& rows) {
  TerminalSize size;
  if (!read_terminal_size(fd, size)) {
    // A terminal that does not tell its size is taken to be large enough.
    columns = kColumnsNeeded;
    rows = kRowsNeeded;
    return true;
  }
  columns = size.columns;
  rows = size.rows;
  return columns >= kColumnsNeeded && rows >= kRowsNeeded;
}

std::string TerminalScreen::too_small_message(int columns, int rows) {
  return "this terminal is " + std::to_string(columns) + "x" + std::to_string(rows) +
         "; the PC's screen needs at least " + std::to_string(kColumnsNeeded) + "x" +
         std::to_string(kRowsNeeded) + ". Enlarge the window.";
}

std::string TerminalScreen::farewell() {
  return "\x1b[0m\x1b[?25h" + move_to(1, kRowsNeeded) + "\n";
}

// A line below the picture would push its first row out of a window of just
// its height: there the prompt goes on the first row after the last one that
// is not blank, where DOS would put it, when there is such a row.
std::string TerminalScreen::farewell_at_end() const {
  TerminalSize size;
  if (!fits_ || !read_terminal_size(fd_, size) || size.rows != kRowsNeeded) {
    return farewell();
  }
  int last = 0;
  for (int row = 1; row <= kRowsNeeded; ++row) {
    for (int column = 1; column <= kColumnsNeeded; ++column) {
      const uint8_t character = screen_.character(column, row);
      if (character != ' ' && character != 0) last = row;
    }
  }
  if (last == kRowsNeeded) return farewell();
  return "\x1b[0m\x1b[?25h" + move_to(1, last + 1);
}

void TerminalScreen::start_over() {
  shown_.clear();
  shown_look_ = -1;
  cursor_visible_ = -1;
  at_column_ = 0;
  at_row_ = 0;
}

void TerminalScreen::draw() {
  std::string out;
  if (terminal_session::window_resized()) {
    int columns = 0;
    int rows = 0;
    fits_ = fits(fd_, columns, rows);
    start_over();
    out += "\x1b[0m\x1b[H\x1b[2J";
    if (!fits_) {
      out += wrap_words("veldor-sim: " + too_small_message(columns, rows), columns, "\r\n");
    }
  }
  if (!fits_) {
    terminal_session::write_screen(out);
    return;
  }
  if (shown_.empty()) {
    // Make room without losing what the terminal showed: push it up into
    // the scroll-back, then draw from the top left.
    out += "\x1b[0m\x1b[9999;1H" + std::string(kRowsNeeded, '\n') + "\x1b[H\x1b[2J";
  }
  draw_cells(out, screen_.page());
  draw_cursor(out);
  if (!out.empty()) {
    terminal_session::write_screen(out);
  }
}

void TerminalScreen::show_cursor(std::string& out, bool visible) {
  if (cursor_visible_ != static_cast<int>(visible)) {
    out += visible ? "\x1b[?25h" : "\x1b[?25l";
    cursor_visible_ = visible;
  }
}

void TerminalScreen::move(std::string& out, int column, int row) {
  if (column != at_column_ || row != at_row_) {
    out += move_to(column, row);
    at_column_ = column;
    at_row_ = row;
  }
}

void TerminalScreen::draw_cells(std::string& out, const std::vector<uint8_t>& page) {
  const bool everything = shown_.empty();
  if (everything) {
    shown_.assign(page.size(), 0);
  }
  for (int row = 1; row <= sim::kWindowRows; ++row) {
    for (int column = 1; column <= sim::kColumns; ++column) {
      const size_t at = static_cast<size_t>(((row - 1) * sim::kColumns + (column - 1)) * 2);
      if (!everything && page[at] == shown_[at] && page[at + 1] == shown_[at + 1]) {
        continue;
      }
      // The terminal's cursor hides while it runs over the cells.
      show_cursor(out, false);
      move(out, column, row);
      if (page[at + 1] != shown_look_) {
        out += select_look(page[at + 1], monochrome_);
        shown_look_ = page[at + 1];
      }
      append_utf8(out, code_page_437_to_unicode(page[at]));
      shown_[at] = page[at];
      shown_[at + 1] = page[at + 1];
      // After the last column the terminal waits to wrap: the next cell
      // needs an explicit move.
      at_column_ = column < sim::kColumns ? column + 1 : 0;
    }
  }
}

void TerminalScreen::draw_cursor(std::string& out) {
  const bool visible = (screen_.cursor_start() & kCursorOffBit) == 0;
  if (visible) {
    move(out, screen_.cursor_column(), screen_.cursor_row());
  }
  show_cursor(out, visible);
}
