// The terminal while the PC is on it: raw keyboard mode, the text cursor and
// colours, and their restoring on every ending and while veldor-sim is
// stopped by job control. Ctrl-C reaches the program as key code 3; the
// escape key Ctrl-] does not reach it: the terminal turns it into SIGINT
// (see ending_signals.h).
#pragma once

#include <stdint.h>

#include <string>

namespace terminal_session {

// The escape key: Ctrl-], which the PC's keyboard would give as code 0x1D.
constexpr uint8_t kEscapeKey = 0x1D;
constexpr const char kEscapeKeyName[] = "Ctrl-]";

// Takes the terminal: `keyboard_fd` (or -1) into raw mode, `screen_fd` (or
// -1) for drawing, then the resize and job-control handlers. `farewell` is
// what the screen needs when veldor-sim leaves it (colours back, cursor
// shown, below the picture), on every ending and on a stop (SIGTSTP);
// `size_back` follows it only at the end, to give back a size the terminal
// took when asked.
void begin(int keyboard_fd, int screen_fd, const std::string& farewell,
           const std::string& size_back);

// Puts `farewell` in the place of the one given to begin.
void set_farewell(const std::string& farewell);

// Writes `bytes` to the screen whole, never cut in two by a signal.
void write_screen(const std::string& bytes);

// Puts everything back as it was found; safe to call more than once.
void end();

// The same from a signal handler, which may come in the middle of anything.
void put_back_from_signal();

// Whether the screen must be drawn anew: the window changed its size, or
// veldor-sim was stopped and continued, and the terminal shows something
// else since.
bool window_resized();

// Whether a SIGINT that the terminal sends is the escape key: the keyboard
// is in raw mode, with the escape key as its interrupt key, and it is the
// terminal of this session.
bool escape_key_interrupts();

}  // namespace terminal_session
