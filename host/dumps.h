// What veldor-sim leaves behind after a run: the screen as bytes or as
// text, the PC's state as JSON, the trace of port accesses and pauses, and
// the program's redirected standard output.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/runner.h"
#include "platform/sim/pc.h"

class DumpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An output file asked for on the command line: the option and its path.
using OutputFile = std::pair<std::string, std::string>;

// Makes sure before a run that each file can be written, so that a run is
// not lost to a file that cannot: a missing one is created empty, one that
// exists is left as it is. On the first that cannot be written, removes
// those it created and throws DumpError, with the option, the path and the
// system's reason.
void check_output_files(const std::vector<OutputFile>& files);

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
// The same for a terminal of `columns` x `rows` too small for the picture:
// each row cut to the width, the blank rows at the end left out, and no more
// rows than leave one for the prompt after them, so that the first row
// stays in sight.
std::string screen_text_within(const sim::Screen& screen, int columns, int rows);
