// The program's entry and the whole order of one run.
#include "parking/drive_state.h"
#include "parking/message_line.h"
#include "parking/park_drive.h"
#include "platform/platform.h"
#include "run/argument.h"
#include "run/command_lines.h"
#include "run/cursor.h"
#include "run/drive_list.h"
#include "run/exit_status.h"
#include "run/found_disks.h"
#include "run/park_all.h"
#include "run/run_state.h"
#include "run/system_checks.h"
#include "run/usage.h"
#include "run/video_target.h"
#include "screens/report_positions.h"
#include "screens/screen_images.h"

RunState run_state = kRunStateAtLoad;

namespace {

constexpr int8_t kKeyEnter = 13;
constexpr int8_t kKeySpace = 32;
constexpr uint16_t kArgumentLengthMax = kArgumentBufferSize - 1;

void report_invalid_argument(const char* argument) {
  console_new_log_line();
  console_print("invalid argument %s \n", argument);
}

// Handles the arguments in order; stops at the first invalid one. Gives
// whether every argument was valid.
bool handle_arguments(int argument_count, char** arguments) {
  for (run_state.argument_index = 1; run_state.argument_index < argument_count;
       ++run_state.argument_index) {
    const char* argument = arguments[run_state.argument_index];
    // An argument too long for the buffer is refused whole, never cut: a cut
    // argument could park a drive at the wrong cylinder.
    if (text_length(argument) > kArgumentLengthMax) {
      report_invalid_argument(argument);
      return false;
    }
    text_copy(run_state.argument, argument);
    const int16_t cylinder = parse_argument(run_state.argument);
    if (cylinder == 0) {
      report_invalid_argument(run_state.argument);
      return false;
    }
    drive_state.target_cylinder = cylinder;
    const uint8_t failures = failure_count;
    const bool controller_answered = park_drive();
    if (!controller_answered) {
      // The status screen stays up with the message; the cursor shape goes
      // back so that the user is not left at the prompt without a cursor.
      restore_cursor();
      program_exit(kExitNoController);
    }
    if (failure_count != failures) {
      note_not_parked();
    }
  }
  return true;
}

void give_verdict() {
  if (failure_count != 0) {
    clear_message_line();
    console_goto(kVerdictColumn, kMessageLineRow);
    console_new_log_line();
    console_print("ALL DRIVES WERE NOT PARKED!!!");
  }
}

// A redirected input that has come to its end gives no more keys, and DOS
// answers each read with 0 at once: there the wait ends as ENTER would end it.
uint8_t next_key() {
  return console_input_ended() ? kKeyEnter : console_read_key();
}

// ENTER ends the wait; the first SPACE blanks the screen, the second ends it.
// A key typed before the wait (while the PC started, or during a long park)
// could end it before the user has seen the outcome: those are dropped.
void wait_for_enter() {
  bios_flush_keyboard();
  while (run_state.key != kKeyEnter) {
    run_state.key = static_cast<int8_t>(next_key());
    if (run_state.key == kKeySpace) {
      if (run_state.blanked == 0) {
        console_clear();
        run_state.blanked = 1;
      } else {
        run_state.key = kKeyEnter;
      }
    }
  }
}

// Both paths give the exit status and leave the closing screen to the caller.
// A drive that does not spin down leaves the exit status alone: it tells
// whether every drive was parked.
uint8_t parking_path(int argument_count, char** arguments, bool spin_down) {
  const bool all_valid = handle_arguments(argument_count, arguments);
  report_left_out_disks();
  if (spin_down) {
    spin_down_disks();
  }
  give_verdict();
  wait_for_enter();
  restore_cursor();
  // An invalid argument outranks the drives: the run did not do what the
  // command line asked, whatever became of the drives before it.
  if (!all_valid) {
    return kExitInvalidArgument;
  }
  return failure_count != 0 ? kExitNotAllParked : kExitAllParked;
}

uint8_t usage_path() {
  restore_cursor();
  if (show_usage()) {
    bios_flush_keyboard();
    next_key();
  }
  return kExitAllParked;
}

}  // namespace

int veldor_main(int argument_count, char** arguments) {
  // The start-up has passed the processor; DOS comes next, before any
  // picture or port.
  const uint8_t dos_major = refuse_under_multitasker();
  flush_disk_caches(dos_major);
  bool parks = argument_count > 1;
  const uint8_t command = command_line_kind(argument_count, arguments);
  switch (command) {
    case kCommandHelp:
      parks = false;
      break;
    case kCommandListDrives:
      return list_drives();
    case kCommandSpinDown:
    case kCommandParkAll:
      argument_count = park_all_arguments(arguments[0], &arguments);
      if (argument_count == 0) {
        return report_no_disk();
      }
      // /A parks even when every disk it found is left out (no argument but
      // the program's own): each counts, as not parked.
      parks = true;
      break;
    default:
      break;
  }
  run_state.blanked = 0;
  run_state.key = 0;
  hide_cursor();
  choose_video_target();
  console_clear();
  show_image(kStatusScreenPicture);
  console_goto(1, kMessageLineRow);
  const uint8_t status =
      parks ? parking_path(argument_count, arguments, command == kCommandSpinDown) : usage_path();
  show_image(kClosingScreenPicture);
  console_goto(kPromptColumn, kPromptRow);
  return status;
}
