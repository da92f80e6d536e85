// The run in the page's worker: the machine file from the page's box, the
// command line as a DOS command tail, keys from the page, the screen and the
// standard output handed to the page as they change.
#include <emscripten.h>

#include <memory>
#include <string>
#include <vector>

#include "host/errorlevel_meanings.h"
#include "host/machine_file.h"
#include "host/runner.h"
#include "platform/ata_registers.h"
#include "platform/command_tail.h"

namespace {

constexpr int kRan = 0;
constexpr int kNotRun = 1;
constexpr int kNoErrorlevel = -1;
// A poll this long is worth telling the page about: shorter ones are over
// before the page could show it.
constexpr uint64_t kLongPollReads = 1048576;  // 2^20

// How a run ended, for the page to put in its own words.
constexpr int kEndedByProgram = 0;
constexpr int kEndedByStop = 1;
constexpr int kEndedByViolation = 2;

struct Ending {
  std::string message;  // why nothing ran, or the violation; "" for none
  int how = kEndedByProgram;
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

// The page, told that the program polls the status at `port` of `drive`
// (0 or 1), which stays busy for `reads` more reads (exact up to 2^53).
EM_JS(void, page_long_poll, (int port, int drive, double reads), {
  Module.longPoll(port, drive, reads);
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

// Only a drive that stays busy holds the program up: a status that stays
// ready is read once and the program goes on.
void tell_long_poll(uint16_t port, int drive, uint8_t status, uint64_t reads_ahead) {
  if ((status & kStatusBusy) == 0 || reads_ahead < kLongPollReads) return;
  // The screen as it stands when the poll begins: the worker hands over
  // nothing more until the poll is over.
  show_when_changed();
  page_long_poll(port, drive, static_cast<double>(reads_ahead));
}

void say_ending(const RunResult& result) {
  switch (result.ending) {
    case sim::Unwind::Violation:
      ending.how = kEndedByViolation;
      ending.message = violation_message(result);
      return;
    case sim::Unwind::Interrupted:
    case sim::Unwind::KeysExhausted:  // the page's keys run out only when it stops the run
      ending.how = kEndedByStop;
      return;
    case sim::Unwind::None:
    case sim::Unwind::ProgramExit:
      ending.errorlevel = result.exit_status;
      return;
  }
}

// A PC whose primary master stays busy for a few million status reads, then
// answers: the run through its poll makes the browser compile the poll's
// code fully, which it does only for code that has run a while. A browser
// does not switch a loop already running to the faster code, so without
// this the first long poll of a page would run at the slower pace to its end.
constexpr char kWarmUpMachine[] =
    "[primary]\nbus = \"normal\"\n[primary.master]\ntype = \"disk\"\n"
    "busy_reads = 8388608\n";
constexpr char kWarmUpTail[] = "p1615";

}  // namespace

extern "C" {

// Runs the program on the machine that the `machine_length` bytes at
// `machine_text` describe (named `machine_path` in its errors) with `tail`,
// standard output to a file when `redirected`; kNotRun when the machine file
// or the command line is refused, with the reason in the message.
EMSCRIPTEN_KEEPALIVE int page_run(const char* machine_text, int machine_length,
                                  const char* machine_path, const char* tail, int redirected) {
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
    // Every byte, a NUL among them, as veldor-sim reads a file.
    machine = read_machine_text(std::string(machine_text, static_cast<size_t>(machine_length)),
                                machine_path);
  } catch (const MachineFileError& error) {
    ending.message = error.what();
    return kNotRun;
  }
  pc = std::make_unique<sim::Pc>(machine);
  if (redirected != 0) pc->redirect_output();
  page_shown.clear();
  output_shown = 0;
  pc->screen().on_change = show_when_changed;
  pc->on_status_run = tell_long_poll;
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
  pc->on_status_run = nullptr;
  show_when_changed();
  say_ending(result);
  return kRan;
}

// A run of the program that nobody sees, through a poll of a few million
// reads (kWarmUpMachine).
EMSCRIPTEN_KEEPALIVE void page_warm_up() {
  sim::Pc warm(read_machine_text(kWarmUpMachine, "warm-up.toml"));
  warm.key_source = [](uint8_t&) { return false; };
  run_program_with_tail(warm, kWarmUpTail);
}

EMSCRIPTEN_KEEPALIVE const char* page_message() { return ending.message.c_str(); }
EMSCRIPTEN_KEEPALIVE int page_ending() { return ending.how; }
EMSCRIPTEN_KEEPALIVE int page_errorlevel() { return ending.errorlevel; }
EMSCRIPTEN_KEEPALIVE const char* page_errorlevel_meaning() {
  const char* meaning = errorlevel_meaning(ending.errorlevel);
  return meaning != nullptr ? meaning : "not one of the program's errorlevels";
}

}  // extern "C"
