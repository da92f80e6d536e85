#include "fuzz_run.h"

#include <cstdio>
#include <cstdlib>

#include "platform/command_tail.h"
#include "platform/platform.h"
#include "run/exit_status.h"
#include "run/found_disks.h"
#include "run/run_state.h"
#include "screens/report_positions.h"
#include "screens/screen_images.h"
#include "support/screen_text.h"

namespace {

constexpr uint16_t kArgumentLengthMax = kArgumentBufferSize - 1;

char program_path[] = "C:\\VELDOR.COM";

// What the screen showed when the program first asked for a key: in the
// parking path that is the key wait, and the verdict stands on row 25 then.
struct FirstKeyWait {
  bool reached = false;
  bool verdict_shown = false;
};

// An argument the program must refuse: too long for its buffer, a place
// that is not exactly p, P, s or S then 1 or 2, or a cylinder that is 0 or
// does not fit in 16 bits (no digits, "0", 65536 and more).
bool invalid_argument(const char* argument) {
  const uint16_t length = text_length(argument);
  if (length > kArgumentLengthMax || length < kPlaceNameLength) {
    return true;
  }
  const char letter = argument[0];
  const bool place = (letter == 'p' || letter == 'P' || letter == 's' || letter == 'S') &&
                     (argument[1] == '1' || argument[1] == '2');
  const int32_t cylinder = parse_decimal(argument + kPlaceNameLength);
  return !place || cylinder == 0 || cylinder > 0xFFFF || cylinder < -0x8000;
}

// The command lines of one argument that name no drive.
enum class Switch { None, Help, ListDrives, ParkAll, SpinDown };

// /S parks as /A does, and its spin-downs leave the exit status alone.
bool parks_all(Switch given) { return given == Switch::ParkAll || given == Switch::SpinDown; }

Switch switch_of(const std::string& tail) {
  static ArgumentVector vector;
  split_command_tail(tail.data(), static_cast<uint8_t>(tail.size()), program_path, &vector);
  if (vector.count != 2) {
    return Switch::None;
  }
  const std::string argument = vector.entries[1];
  for (const char* help : {"/?", "/h", "/H", "-?", "-h"}) {
    if (argument == help) return Switch::Help;
  }
  if (argument == "/i" || argument == "/I") return Switch::ListDrives;
  if (argument == "/a" || argument == "/A") return Switch::ParkAll;
  if (argument == "/s" || argument == "/S") return Switch::SpinDown;
  return Switch::None;
}

uint8_t earned_status(const std::string& tail, const FirstKeyWait& wait) {
  static ArgumentVector vector;
  split_command_tail(tail.data(), static_cast<uint8_t>(tail.size()), program_path, &vector);
  const Switch given = switch_of(tail);
  if (vector.count <= 1 || given == Switch::Help) {
    return kExitAllParked;  // the usage path
  }
  if (parks_all(given)) {
    // What the found disks' command line earns: its arguments are valid.
    return wait.verdict_shown ? kExitNotAllParked : kExitAllParked;
  }
  for (int index = 1; index < vector.count; ++index) {
    if (invalid_argument(vector.entries[index])) {
      return kExitInvalidArgument;
    }
  }
  return wait.verdict_shown ? kExitNotAllParked : kExitAllParked;
}

void require_controller_missing(const sim::Pc& pc, const FirstKeyWait& wait,
                                const RunResult& result) {
  static const std::string kMissing = "Controller not found!";
  const int length = static_cast<int>(kMissing.size());
  require(result.exit_status == kExitNoController, "exit status after a missing controller",
          std::to_string(result.exit_status));
  require(!wait.reached, "a key was read before the missing controller ended the run");
  const sim::Screen& screen = pc.screen();
  const bool shown =
      text_at(screen, kNotFoundColumnPrimary, kNotFoundRow, length) == kMissing ||
      text_at(screen, kNotFoundColumnSecondary, kNotFoundRow, length) == kMissing;
  require(shown, "the program exited without a missing controller");
}

void require_closing_screen(const sim::Pc& pc, const sim::MachineConfig& machine) {
  const sim::Screen& screen = pc.screen();
  const std::vector<uint8_t> page = screen.page();
  require(std::equal(page.begin(), page.end(), kPaintedClosingScreen.bytes), "closing screen not shown");
  require(screen.cursor_column() == kPromptColumn && screen.cursor_row() == kPromptRow,
          "cursor not on the prompt row");
  const bool as_found = screen.cursor_start() == machine.video.cursor_start &&
                        screen.cursor_end() == machine.video.cursor_end;
  require(as_found, "cursor shape not restored");
}

// The listing, or /A with no disk to park: text only, no picture, no key.
void require_text_only_ending(const sim::Pc& pc, const sim::MachineConfig& machine,
                              const FirstKeyWait& wait, const RunResult& result) {
  require(result.ending == sim::Unwind::None, "the text-only run did not end by itself");
  require(!wait.reached, "a key was read by a text-only run");
  const int status = result.exit_status;
  require(status == kExitAllParked || status == kExitNotAllParked || status == kExitNoController,
          "exit status of a text-only run", std::to_string(status));
  const sim::Screen& screen = pc.screen();
  require(screen.cursor_start() == machine.video.cursor_start &&
              screen.cursor_end() == machine.video.cursor_end,
          "a text-only run changed the cursor shape");
}

// /A or /S with no disk to park: a run that parked nothing never ends as all
// parked, whether the drives found have no heads or there is none at all.
void require_no_disk_line(const sim::Pc& pc, const RunResult& result) {
  const std::string& text = pc.handle1_text();
  const bool nothing_to_park = text.find("Nothing to park.") != std::string::npos;
  const bool no_disk = text.find("No hard disk found.") != std::string::npos;
  require(nothing_to_park != no_disk, "/A found no disk and said", text);
  const bool status_fits = nothing_to_park ? result.exit_status == kExitNotAllParked
                                           : result.exit_status != kExitAllParked;
  require(status_fits, "/A found no disk, said",
          text + "and ended with status " + std::to_string(result.exit_status));
}

}  // namespace

void require(bool condition, const char* what, const std::string& detail) {
  if (condition) {
    return;
  }
  std::fprintf(stderr, "fuzz check failed: %s %s\n", what, detail.c_str());
  std::abort();
}

void run_and_require_clean_ending(sim::Pc& pc, const sim::MachineConfig& machine,
                                  const std::string& tail) {
  static const std::string kVerdict = "ALL DRIVES WERE NOT PARKED!!!";
  FirstKeyWait wait;
  pc.key_source = [&pc, &wait](uint8_t& code) {
    if (!wait.reached) {
      wait.reached = true;
      wait.verdict_shown =
          text_at(pc.screen(), kVerdictColumn, kMessageLineRow,
                  static_cast<int>(kVerdict.size())) == kVerdict;
    }
    code = '\r';
    return true;
  };
  const RunResult result = run_program_with_tail(pc, tail);
  require(result.violation.empty(), "safety violation:", result.violation);
  const Switch given = switch_of(tail);
  const std::vector<uint8_t> page = pc.screen().page();
  const bool closing = std::equal(page.begin(), page.end(), kPaintedClosingScreen.bytes);
  if (given == Switch::ListDrives || (parks_all(given) && !closing &&
                                      result.ending == sim::Unwind::None)) {
    require_text_only_ending(pc, machine, wait, result);
    if (parks_all(given)) {
      require_no_disk_line(pc, result);
    }
    return;
  }
  if (result.ending == sim::Unwind::ProgramExit) {
    require_controller_missing(pc, wait, result);
    return;
  }
  require(result.ending == sim::Unwind::None, "the run did not end by itself");
  require_closing_screen(pc, machine);
  const uint8_t earned = earned_status(tail, wait);
  require(result.exit_status == earned, "exit status",
          std::to_string(result.exit_status) + " where the run earned " + std::to_string(earned));
}
