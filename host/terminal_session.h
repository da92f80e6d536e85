// The terminal while the PC is on it: raw keyboard mode, the text cursor and
// colours, and their restoring on every ending, also on SIGINT, SIGTERM and
// SIGHUP from outside (Ctrl-C itself reaches the program as key code 3).
#pragma once

#include <string>

namespace terminal_session {

// Takes the terminal: `keyboard_fd` (or -1) into raw mode, `screen_fd` (or
// -1) for drawing, then the signal handlers. `farewell` is what the screen
// needs at the end (colours back, cursor shown, below the picture); it is
// written on every ending.
void begin(int keyboard_fd, int screen_fd, const std::string& farewell);

// Writes `bytes` to the screen whole, never cut in two by a signal.
void write_screen(const std::string& bytes);

// Puts everything back as it was found; safe to call more than once.
void end();

// A change of the window size since the last call.
bool window_resized();

}  // namespace terminal_session
