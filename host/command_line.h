// The command line of veldor-sim: its options and the program's arguments.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct Options {
  std::optional<std::string> machine_file;
  std::optional<std::string> keys;  // the key codes, escapes already decoded
  // Keys typed before the program waits for one, escapes decoded: in the
  // keyboard buffer at the start, and typed during the first poll.
  std::optional<std::string> type_ahead;
  std::optional<std::string> type_during_poll;
  std::optional<std::string> tail;  // a raw DOS command tail
  std::optional<std::string> input_file;  // the program's standard input, as "< FILE"
  std::optional<std::string> redirect_file;
  std::optional<std::string> output_dump_file;  // every byte written to standard output
  std::optional<std::string> screen_dump_file;
  std::optional<std::string> state_dump_file;
  std::optional<std::string> trace_file;
  std::optional<std::string> png_file;
  std::vector<std::string> arguments;  // the program's, already split
  bool help = false;
  bool version = false;
};

// A command line that cannot be run; the message names the option.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

Options parse_command_line(const std::vector<std::string>& words);

// What --help prints; `machines` are the names of the machine files found
// in `machines_folder`.
std::string help_text(const std::string& machines_folder, const std::vector<std::string>& machines);

// What --version prints.
std::string version_text();
