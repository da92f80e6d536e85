#include "host/command_line.h"

#include "host/errorlevel_meanings.h"
#include "host/key_escapes.h"

#include <utility>

namespace {

constexpr size_t kCommandTailMax = 127;  // DOS keeps at most 127 characters

std::optional<std::string>* option_slot(Options& options, const std::string& name) {
  if (name == "--machine") return &options.machine_file;
  if (name == "--keys") return &options.keys;
  if (name == "--type-ahead") return &options.type_ahead;
  if (name == "--type-during-poll") return &options.type_during_poll;
  if (name == "--tail") return &options.tail;
  if (name == "--input") return &options.input_file;
  if (name == "--redirect") return &options.redirect_file;
  if (name == "--dump-output") return &options.output_dump_file;
  if (name == "--dump-screen") return &options.screen_dump_file;
  if (name == "--dump-state") return &options.state_dump_file;
  if (name == "--trace") return &options.trace_file;
  if (name == "--png") return &options.png_file;
  return nullptr;
}

constexpr char kHelpOptions[] =
    "usage: veldor-sim [OPTION ...] [--] [ARG ...]\n"
    "Runs VELDOR on a simulated PC with ARG as its arguments and shows the PC's\n"
    "screen in the terminal, which must be 80x25 or larger: a smaller one is\n"
    "asked to grow, and with --png or --dump-screen it only gives the keys.\n"
    "Without a terminal the final screen is printed as text.\n"
    "\n"
    "Options, each with an example:\n"
    "  --machine FILE      the PC, as a TOML machine file, or the NAME of one of\n"
    "                      those below (default: four healthy 2,000-cylinder\n"
    "                      disks, colour text mode 3)\n"
    "                      its dos_environment key names the system that DOS\n"
    "                      runs under: plain-dos, windows-enhanced,\n"
    "                      windows-standard, windows-nt or os2; its [bios]\n"
    "                      table gives the BIOS's hard disk count and tables\n"
    "                      (disk80, disk81; none by default); a drive's keys\n"
    "                      sectors_total and sectors_total_48 give its capacity,\n"
    "                      compact_flash and rotation_rate (1: solid state) its\n"
    "                      kind\n"
    "                        veldor-sim --machine my-pc.toml p11024\n"
    "                        veldor-sim --machine stuck-busy p11024\n"
    "  --keys KEYS         the keys typed, in place of the terminal's, with\n"
    "                      \\r \\n \\t \\\\ \\xNN escapes; the run ends when they do\n"
    "                        veldor-sim --keys ' \\r' p11024\n"
    "  --type-ahead KEYS   keys typed before the program starts, as --keys: they\n"
    "                      wait in the keyboard buffer, which the program\n"
    "                      empties before its key wait\n"
    "                        veldor-sim --type-ahead '\\r' --keys '\\r' p11024\n"
    "  --type-during-poll KEYS  the same, typed while the program polls a drive\n"
    "                      (they reach the buffer when its first poll ends)\n"
    "                        veldor-sim --machine stuck-busy --type-during-poll '\\r' p21024\n"
    "  --tail TEXT         a DOS command tail of at most 127 characters, split\n"
    "                      by the program itself, in place of ARG\n"
    "                        veldor-sim --tail 'p11024 \"s2969\"'\n"
    "  --input FILE        the program's standard input from FILE, as '< FILE', in\n"
    "                      place of the keys: at its end a key wait ends as\n"
    "                      ENTER would\n"
    "                        veldor-sim --input keys.txt p11024\n"
    "  --redirect FILE     the program's standard output to FILE, as '> FILE'\n"
    "                        veldor-sim --redirect out.txt p11024\n"
    "  --dump-output FILE  every byte the program wrote to standard output, to the\n"
    "                      screen or, with --redirect, to the file\n"
    "                        veldor-sim --keys '\\r' --dump-output out.txt p11024\n"
    "  --dump-screen FILE  the 4000 bytes of the final displayed page\n"
    "                        veldor-sim --keys '\\r' --dump-screen screen.bin p11024\n"
    "  --dump-state FILE   exit status, ending, cursor, video and counts as JSON\n"
    "                        veldor-sim --dump-state state.json p11024\n"
    "  --trace FILE        every port access, BIOS pause and DOS call, one a line\n"
    "                        veldor-sim --trace ports.txt p11024\n"
    "  --png FILE          a 640x400 picture of the final screen\n"
    "                        veldor-sim --keys '' --png screen.png p11024\n"
    "  --help              this text                  veldor-sim --help\n"
    "  --version           the version                veldor-sim --version\n"
    "  --                  the rest are ARG           veldor-sim -- -h\n"
    "\n"
    "Keys, from the terminal:\n"
    "  ENTER               ends the program's wait after the reports\n"
    "  SPACE               the first blanks the screen, the second ends the wait\n"
    "  any key             ends the wait after the usage text\n"
    "  Ctrl-]              stops veldor-sim at once, also while the program polls\n"
    "                      a drive that stays busy, with status 130: a script\n"
    "                      that ran it goes on. The program never gets it (Ctrl-C\n"
    "                      is a key for the program, code 3). With --keys the\n"
    "                      terminal keeps its own Ctrl-C, a SIGINT (below).\n"
    "Without a terminal and without --keys, each byte of standard input is a key\n"
    "and a line feed is ENTER, so that  echo | veldor-sim p11024  ends.\n";

constexpr char kHelpSimStatuses[] =
    "veldor-sim's own when the program did not end:\n"
    "  64   a bad command line\n"
    "  65   a bad machine file\n"
    "  66   a machine file that cannot be opened\n"
    "  70   the program broke a rule of the PC\n"
    "  74   the terminal is too small, or an output file cannot be written\n"
    "  75   the keys ran out while the program waited for one\n"
    "  130  stopped by Ctrl-]\n"
    "Stopped by SIGINT, SIGTERM, SIGHUP or SIGQUIT, veldor-sim puts the terminal\n"
    "back, writes its files and ends by the signal itself: the shell shows 128 +\n"
    "its number (130 for SIGINT, 143 for SIGTERM). A script that ran it stops too\n"
    "only when the signal reaches it as well, as the terminal's Ctrl-C does.\n";

constexpr size_t kHelpWidth = 78;

}  // namespace

std::string help_text(const std::string& machines_folder, const std::vector<std::string>& machines) {
  std::string text = kHelpOptions;
  text += "\nMachine files in " + machines_folder + "/ (NAME.toml):\n";
  if (machines.empty()) {
    text += "  none found\n";
  }
  std::string line = " ";
  for (const std::string& name : machines) {
    if (line.size() + 1 + name.size() > kHelpWidth) {
      text += line + "\n";
      line = " ";
    }
    line += " " + name;
  }
  if (line.size() > 1) text += line + "\n";
  text += "\nExit status: the program's own when it ends (its DOS errorlevel):\n";
  for (size_t at = 0; at < kErrorlevelMeaningCount; ++at) {
    std::string status = std::to_string(kErrorlevelMeanings[at].status);
    status.resize(5, ' ');
    text += "  " + status + kErrorlevelMeanings[at].meaning + "\n";
  }
  return text + kHelpSimStatuses;
}

std::string version_text() { return std::string("veldor-sim ") + VELDOR_VERSION + "\n"; }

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
    if (word == "--version") {
      options.version = true;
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
  const std::pair<const char*, std::optional<std::string>*> key_options[] = {
      {"--keys", &options.keys},
      {"--type-ahead", &options.type_ahead},
      {"--type-during-poll", &options.type_during_poll},
  };
  for (const auto& [name, keys] : key_options) {
    if (!*keys) continue;
    try {
      *keys = decode_key_escapes(**keys);
    } catch (const KeyEscapeError& error) {
      throw UsageError(std::string("option ") + name + ": " + error.what());
    }
  }
  return options;
}
