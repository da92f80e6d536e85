// What veldor-sim leaves behind after a run: the screen as bytes or as
// text, the PC's state as JSON, the trace of port accesses and pauses, and
// the program's redirected standard output.
#pragma once

#include <stdexcept>
#include <string>

#include "host/runner.h"
#include "platform/sim/pc.h"

class DumpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The 4000 bytes of the displayed page.
void write_screen_dump(const sim::Screen& screen, const std::string& path);
// A JSON object: exit status, how the run ended, cursor, video and counts.
void write_state_dump(sim::Pc& pc, const RunResult& result, const std::string& path);
// One line per port access or pause; runs of repeats are written out
// without being held in memory.
void write_trace(const sim::Trace& trace, const std::string& path);
// Bytes as the program wrote them (CR LF line ends).
void write_bytes(const std::string& bytes, const std::string& path);

// The 25 rows as UTF-8 text, without the blanks at their ends.
std::string screen_text(const sim::Screen& screen);
