// The run in the page's worker: the machine file from the page's box, the
// command line as a DOS command tail, keys from the page, the screen and the
// standard output handed to the page as they change.
#include <emscripten.h>

#include <memory>
#include <string>
#include <vector>

#include "host/machine_file.h"
#include "host/runner.h"
#include "platform/command_tail.h"
#include "web/errorlevel_meaning.h"

namespace {

constexpr int kRan = 0;
constexpr int kNotRun = 1;
constexpr int kNoErrorlevel = -1;
constexpr char kStopped[] =
    "veldor-sim: stopped by the Stop button (as by Ctrl-] in veldor-sim) before the program ended";

struct Ending {
  std::string message;  // what veldor-sim says on standard error, "" for nothing
  int errorlevel = kNoErrorlevel;
};

Ending ending;
std::unique_ptr<sim::Pc> pc;
std::vector<uint8_t> page_shown;
size_t output_shown = 0;

// The page, handed the bytes of the screen, its mode and the standard output
// so far.
EM_JS(void, page_show, (const uint8_t* page, int page_length, int mode, const char* output,
                        int output_length), {
  Module.showScreen(HEAPU8.slice(page, page + page_length), mode,
                    HEAPU8.slice(output, output + output_length));
});

// The next key code from the page, or -1 when the page stops the run.
EM_ASYNC_JS(int, page_next_key, (), { return await Module.nextKey(); });

void show_when_changed() {
  std::vector<uint8_t> page = pc->screen().page();
  const std::string& output = pc->handle1_text();
  if (page == page_shown && output.size() == output_shown) return;
  page_shown = std::move(page);
  output_shown = output.size();
  page_show(page_shown.data(), static_cast<int>(page_shown.size()), pc->screen().mode(),
            output.data(), static_cast<int>(output.size()));
}

void say_ending(const RunResult& result) {
  switch (result.ending) {
    case sim::Unwind::Violation:
      ending.message = "veldor-sim: " + violation_message(result);
      return;
    case sim::Unwind::Interrupted:
    case sim::Unwind::KeysExhausted:  // the page's keys run out only when it stops the run
      ending.message = kStopped;
      return;
    case sim::Unwind::None:
    case sim::Unwind::ProgramExit:
      ending.errorlevel = result.exit_status;
      return;
  }
}

}  // namespace

extern "C" {

// Runs the program on the machine that `machine_text` describes (named
// `machine_path` in its errors) with `tail`; kNotRun when the machine file
// or the command line is refused, with veldor-sim's error in the message.
EMSCRIPTEN_KEEPALIVE int page_run(const char* machine_text, const char* machine_path,
                                  const char* tail) {
  ending = Ending();
  const std::string command_tail(tail);
  if (command_tail.size() > kCommandTailMax) {
    ending.message = "The command line is a DOS command tail of at most " +
                     std::to_string(kCommandTailMax) + " characters; this one has " +
                     std::to_string(command_tail.size()) + ".";
    return kNotRun;
  }
  sim::MachineConfig machine;
  try {
    machine = read_machine_text(machine_text, machine_path);
  } catch (const MachineFileError& error) {
    ending.message = std::string("veldor-sim: ") + error.what();
    return kNotRun;
  }
  pc = std::make_unique<sim::Pc>(machine);
  page_shown.clear();
  output_shown = 0;
  pc->screen().on_change = show_when_changed;
  pc->key_source = [](uint8_t& code) {
    show_when_changed();
    const int key = page_next_key();
    if (key < 0) {
      pc->interrupt();
      return false;
    }
    code = static_cast<uint8_t>(key);
    return true;
  };
  show_when_changed();
  const RunResult result = run_program_with_tail(*pc, command_tail);
  pc->screen().on_change = nullptr;
  show_when_changed();
  say_ending(result);
  return kRan;
}

EMSCRIPTEN_KEEPALIVE const char* page_message() { return ending.message.c_str(); }
// What the page says when it ends a worker that did not stop in time.
EMSCRIPTEN_KEEPALIVE const char* page_stopped_message() { return kStopped; }
EMSCRIPTEN_KEEPALIVE int page_errorlevel() { return ending.errorlevel; }
EMSCRIPTEN_KEEPALIVE const char* page_errorlevel_meaning() {
  return ending.errorlevel == kNoErrorlevel ? "" : errorlevel_meaning(ending.errorlevel);
}

}  // extern "C"
