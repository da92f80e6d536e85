#include "host/runner.h"

#include <csetjmp>
#include <cstring>

#include "parking/drive_state.h"
#include "platform/command_tail.h"
#include "platform/platform.h"
#include "platform/processor_message.h"
#include "platform/standard_output.h"
#include "run/exit_status.h"
#include "run/program_records.h"

namespace {

char program_path[] = "C:\\VELDOR.COM";

// A whole run: every command needs its probe, and the caches are written out
// before the first port access.
void load_for_run(sim::Pc& pc) {
  load_program(pc);
  pc.safety().start_program(&drive_state.port_base, false);
  pc.safety().expect_caches_written_first();
}

// VELDOR.COM's first instructions: on a processor older than an 80386 it
// prints its message through DOS (straight to handle 1, with CR LF) and ends
// with errorlevel 4 before anything else happens.
void check_processor(const sim::Pc& pc) {
  static const char kMessage[] = VELDOR_OLD_PROCESSOR_MESSAGE "\r\n";
  if (pc.config().processor != sim::Processor::I386) {
    handle1_write(kMessage, sizeof kMessage - 1);
    program_exit(kExitOldProcessor);
  }
}

// The command line is `flag` alone, in either case ("/S" or "/s").
bool is_alone(int argument_count, char** arguments, char flag) {
  const char lower[] = {'/', static_cast<char>(flag | 0x20), 0};
  const char upper[] = {'/', static_cast<char>(flag & ~0x20), 0};
  return argument_count == 2 &&
         (std::strcmp(arguments[1], upper) == 0 || std::strcmp(arguments[1], lower) == 0);
}

// Kept apart from the callers so that nothing of theirs lives in the frame
// that longjmp comes back to.
RunResult enter(sim::Pc& pc, int argument_count, char** arguments) {
  std::jmp_buf exit_point;
  RunResult result;
  pc.exit_point = &exit_point;
  // The power commands may go out only when the command line is /S alone;
  // under /A and /S the program names each drive once.
  const bool spins_down = is_alone(argument_count, arguments, 'S');
  if (spins_down) {
    pc.safety().allow_power_commands();
  }
  if (spins_down || is_alone(argument_count, arguments, 'A')) {
    pc.safety().expect_one_seek_per_drive();
  }
  const int unwound = setjmp(exit_point);
  if (unwound == 0) {
    check_processor(pc);
    const int status = veldor_main(argument_count, arguments);
    // Returning from the entry ends the program as program_exit does.
    standard_output_close();
    pc.exit_status = status;
    result.ending = sim::Unwind::None;
  } else {
    result.ending = static_cast<sim::Unwind>(unwound);
  }
  pc.exit_point = nullptr;
  pc.flush_status_reads();
  result.exit_status = pc.exit_status;
  const bool ended = result.ending == sim::Unwind::None || result.ending == sim::Unwind::ProgramExit;
  pc.safety().check_ending(ended, result.exit_status, kExitStatusHighest);
  result.violation = pc.safety().first_violation();
  return result;
}

}  // namespace

void load_program(sim::Pc& pc) {
  load_program_records();
  pc.make_current();
  pc.safety().start_program(&drive_state.port_base, true);
  pc.exit_status = -1;
  pc.screen().take_console_attribute();
  standard_output_start(pc.handle1_device_information());
}

RunResult run_program(sim::Pc& pc, const std::vector<std::string>& arguments) {
  std::vector<std::vector<char>> texts;
  texts.reserve(arguments.size());
  std::vector<char*> vector{program_path};
  for (const std::string& argument : arguments) {
    texts.emplace_back(argument.begin(), argument.end());
    texts.back().push_back(0);
    vector.push_back(texts.back().data());
  }
  vector.push_back(nullptr);
  load_for_run(pc);
  return enter(pc, static_cast<int>(arguments.size() + 1), vector.data());
}

RunResult run_program_with_tail(sim::Pc& pc, const std::string& tail) {
  static ArgumentVector split;
  const uint8_t length = static_cast<uint8_t>(
      tail.size() < kCommandTailMax ? tail.size() : kCommandTailMax);
  split_command_tail(tail.data(), length, program_path, &split);
  load_for_run(pc);
  return enter(pc, split.count, split.entries);
}

std::string violation_message(const RunResult& result) {
  return "the program did something the simulated PC does not allow: " + result.violation;
}
