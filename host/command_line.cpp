#include "host/command_line.h"

#include "host/key_escapes.h"

namespace {

constexpr size_t kCommandTailMax = 127;  // DOS keeps at most 127 characters

std::optional<std::string>* option_slot(Options& options, const std::string& name) {
  if (name == "--machine") return &options.machine_file;
  if (name == "--keys") return &options.keys;
  if (name == "--tail") return &options.tail;
  if (name == "--redirect") return &options.redirect_file;
  if (name == "--dump-screen") return &options.screen_dump_file;
  if (name == "--dump-state") return &options.state_dump_file;
  if (name == "--trace") return &options.trace_file;
  if (name == "--png") return &options.png_file;
  return nullptr;
}

}  // namespace

const char kUsageText[] =
    "usage: veldor-sim [--machine FILE] [--keys KEYS] [--tail TEXT] [--redirect FILE]\n"
    "                  [--dump-screen FILE] [--dump-state FILE] [--trace FILE] [--png FILE]\n"
    "                  [--] [ARG ...]\n"
    "Runs VELDOR on a simulated PC with ARG as its arguments (or --tail as its\n"
    "DOS command tail) and shows the PC's screen.\n"
    "  --machine FILE      the PC, as a TOML machine description (default: four\n"
    "                      healthy 2,000-cylinder disks, colour text mode 3)\n"
    "  --keys KEYS         the keys typed, with \\r \\n \\t \\\\ \\xNN escapes\n"
    "                      (default: the terminal, or standard input)\n"
    "  --tail TEXT         a DOS command tail of at most 127 characters\n"
    "  --redirect FILE     the program's standard output to FILE, as '> FILE'\n"
    "  --dump-screen FILE  the 4000 bytes of the final displayed page\n"
    "  --dump-state FILE   exit status, cursor, video segment and counts as JSON\n"
    "  --trace FILE        every port access and BIOS pause, one a line\n"
    "  --png FILE          a 640x400 picture of the final screen\n";

Options parse_command_line(const std::vector<std::string>& words) {
  Options options;
  bool arguments_only = false;
  for (size_t at = 0; at < words.size(); ++at) {
    const std::string& word = words[at];
    if (arguments_only || word.empty() || word[0] != '-' || word == "-") {
      options.arguments.push_back(word);
      continue;
    }
    if (word == "--") {
      arguments_only = true;
      continue;
    }
    if (word == "--help" || word == "-h") {
      options.help = true;
      continue;
    }
    std::string name = word;
    std::optional<std::string> value;
    const size_t equals = word.find('=');
    if (word.rfind("--", 0) == 0 && equals != std::string::npos) {
      name = word.substr(0, equals);
      value = word.substr(equals + 1);
    }
    std::optional<std::string>* slot = option_slot(options, name);
    if (slot == nullptr) {
      throw UsageError("unknown option " + name);
    }
    if (!value) {
      if (at + 1 >= words.size()) {
        throw UsageError("option " + name + " needs a value");
      }
      value = words[++at];
    }
    if (slot->has_value()) {
      throw UsageError("option " + name + " is given twice");
    }
    *slot = *value;
  }
  if (options.tail && !options.arguments.empty()) {
    throw UsageError("option --tail replaces the arguments: give one or the other");
  }
  if (options.tail && options.tail->size() > kCommandTailMax) {
    throw UsageError("option --tail: a DOS command tail holds at most 127 characters, this one " +
                     std::to_string(options.tail->size()));
  }
  if (options.keys) {
    try {
      options.keys = decode_key_escapes(*options.keys);
    } catch (const KeyEscapeError& error) {
      throw UsageError(std::string("option --keys: ") + error.what());
    }
  }
  return options;
}
