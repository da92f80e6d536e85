// Keys from a terminal in raw mode, as the PC's keyboard gives them: a key
// with a character is its code, a cursor or function key (which the terminal
// sends as an escape sequence) is 0 followed by the PC's scan code.
#pragma once

#include <stdint.h>

#include <deque>
#include <functional>

class TerminalKeys {
 public:
  // `while_waiting` runs before each wait and after a resize woke it.
  TerminalKeys(int fd, std::function<void()> while_waiting);

  // The next key code; false when the terminal has gone (end of input) or an
  // ending signal woke the wait.
  bool next(uint8_t& code);

 private:
  bool read_byte(uint8_t& byte, int timeout_ms);
  void decode_escape();

  int fd_;
  std::function<void()> while_waiting_;
  std::deque<uint8_t> codes_;
  bool gone_ = false;
};

// Keys from a stream that is not a terminal: each byte is a key code, but a
// line feed is ENTER (13). False at the end of the stream, or when an ending
// signal woke the wait.
bool next_byte_key(int fd, uint8_t& code);
