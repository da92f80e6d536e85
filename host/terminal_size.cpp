#include "host/terminal_size.h"

#include <errno.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// A terminal that carries the request out does it within a few
// milliseconds; the wait is for a busy machine. The size is read again
// rather than waiting for SIGWINCH, which goes only to the terminal's
// foreground process group and so may never come.
constexpr int kResizeWaitMs = 1000;
constexpr int kResizeCheckMs = 10;
constexpr int kWaitForever = -1;

}  // namespace

void write_to_terminal(int fd, const char* bytes, size_t length) {
  size_t at = 0;
  while (at < length) {
    const ssize_t written = ::write(fd, bytes + at, length - at);
    if (written < 0) {
      if (errno == EINTR) continue;
      // A terminal left in non-blocking mode by another program takes what
      // fits and refuses the rest for now: wait until it takes more.
      struct pollfd room = {fd, POLLOUT, 0};
      if (errno == EAGAIN && (poll(&room, 1, kWaitForever) >= 0 || errno == EINTR)) continue;
      return;
    }
    at += static_cast<size_t>(written);
  }
}

void write_to_terminal(int fd, const std::string& bytes) {
  write_to_terminal(fd, bytes.data(), bytes.size());
}

std::string TerminalSize::text() const {
  return std::to_string(columns) + "x" + std::to_string(rows);
}

bool read_terminal_size(int fd, TerminalSize& size) {
  struct winsize window {};
  if (ioctl(fd, TIOCGWINSZ, &window) != 0 || window.ws_col == 0 || window.ws_row == 0) {
    return false;
  }
  size.columns = window.ws_col;
  size.rows = window.ws_row;
  return true;
}

std::string resize_request(const TerminalSize& wanted, bool rows, bool columns) {
  std::string request = "\x1b[8;";
  if (rows) request += std::to_string(wanted.rows);
  if (columns) request += ";" + std::to_string(wanted.columns);
  return request + "t";
}

TerminalSize ask_for_size(int fd, const TerminalSize& found, const TerminalSize& needed,
                          bool (*give_up)()) {
  write_to_terminal(fd, resize_request(needed, found.rows < needed.rows, found.columns < needed.columns));
  TerminalSize now = found;
  for (int waited = 0; waited < kResizeWaitMs && !give_up(); waited += kResizeCheckMs) {
    poll(nullptr, 0, kResizeCheckMs);
    if (!read_terminal_size(fd, now)) return found;
    if (now.holds(needed)) break;
  }
  return now;
}
