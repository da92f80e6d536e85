// The size of the terminal, and asking it for a larger one with the xterm
// window-size request (CSI 8 ; rows ; columns t), which most terminal
// emulators carry out and the rest (tmux, the Linux console) ignore.
#pragma once

#include <stddef.h>

#include <string>

struct TerminalSize {
  int columns = 0;
  int rows = 0;
  bool holds(const TerminalSize& other) const {
    return columns >= other.columns && rows >= other.rows;
  }
  bool operator==(const TerminalSize& other) const {
    return columns == other.columns && rows == other.rows;
  }
  bool operator!=(const TerminalSize& other) const { return !(*this == other); }
  std::string text() const;  // as "80x25"
};

// False when `fd` does not tell its size.
bool read_terminal_size(int fd, TerminalSize& size);

// Writes `bytes` whole, going on after a signal cut the write short. Only
// async-signal-safe calls: the signal handlers write with it too.
void write_to_terminal(int fd, const char* bytes, size_t length);
void write_to_terminal(int fd, const std::string& bytes);

// The request for `wanted`; a dimension left out of it stays as it is.
std::string resize_request(const TerminalSize& wanted, bool rows, bool columns);

// Asks the terminal at `fd`, now of size `found`, to grow to at least
// `needed` and waits a short while for it; gives the size it has then.
// `give_up` ends the wait early (an ending signal).
TerminalSize ask_for_size(int fd, const TerminalSize& found, const TerminalSize& needed,
                          bool (*give_up)());
