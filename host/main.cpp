// veldor-sim: VELDOR on a simulated PC, its screen shown in the terminal.
#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "host/command_line.h"
#include "host/dumps.h"
#include "host/ending_signals.h"
#include "host/machine_file.h"
#include "host/png_picture.h"
#include "host/psf_font.h"
#include "host/runner.h"
#include "host/terminal_keys.h"
#include "host/terminal_screen.h"
#include "host/terminal_session.h"
#include "host/terminal_size.h"
#include "host/word_wrap.h"
#include "run/exit_status.h"

namespace {

// veldor-sim ends with the program's own status (run/exit_status.h, as the
// DOS errorlevel) when the program ends; its own failures take the sysexits
// values above that range.
constexpr int kStatusBadUsage = 64;          // a bad command line
static_assert(kExitStatusHighest < kStatusBadUsage, "the program's statuses stay below ours");
constexpr int kStatusBadMachineFile = 65;    // a machine file that says something wrong
constexpr int kStatusMachineFileUnreadable = 66;  // a machine file that cannot be opened
constexpr int kStatusRuleBroken = 70;        // the program did what the PC does not allow
constexpr int kStatusHostFailure = 74;       // the terminal or an output file let us down
constexpr int kStatusKeysRanOut = 75;        // the program waited for a key that never came
// Stopped by the escape key. A signal ends veldor-sim by the signal itself,
// which the shell shows as 128 + its number (130 for SIGINT, 143 for SIGTERM).
constexpr int kStatusInterrupted = ending_signals::kEscapeKeyStatus;

constexpr TerminalSize kScreenSize{TerminalScreen::kColumnsNeeded, TerminalScreen::kRowsNeeded};

// On a terminal the message is broken into lines between its words.
void complain(const std::string& message) {
  std::string text = "veldor-sim: " + message;
  TerminalSize size;
  if (isatty(STDERR_FILENO) == 1 && read_terminal_size(STDERR_FILENO, size)) {
    text = wrap_words(text, size.columns, "\n");
  }
  std::fprintf(stderr, "%s\n", text.c_str());
}

// Where the keys come from and where the screen goes.
struct Console {
  bool drawing = false;     // standard output is a terminal: draw live
  bool raw_keyboard = false;  // standard input is a terminal that gives the keys
  std::string size_back;    // puts back the size of a terminal that grew when asked
  std::unique_ptr<TerminalScreen> screen;
  std::unique_ptr<TerminalKeys> keys;
};

bool stop_asked() { return ending_signals::caught() != 0; }

// Said when the screen is not drawn while the keys come from the terminal.
void tell_where_the_keys_go() {
  complain(std::string("the keys still reach the program: ENTER ends its wait after the "
                       "reports, any key after the usage text; ") +
           terminal_session::kEscapeKeyName + " stops veldor-sim.");
}

// Makes room for the PC's screen on the terminal at `fd`: one that is too
// small is asked to grow. False when it is still too small; then it has its
// size as found.
bool make_room(int fd, const Options& options, Console& console) {
  TerminalSize found;
  if (!read_terminal_size(fd, found) || found.holds(kScreenSize)) {
    return true;  // large enough, or it does not tell: taken to be
  }
  const TerminalSize now = ask_for_size(fd, found, kScreenSize, stop_asked);
  if (now != found) {
    console.size_back = resize_request(found, true, true);
  }
  if (now.holds(kScreenSize)) {
    return true;
  }
  if (!console.size_back.empty()) {
    write_to_terminal(fd, console.size_back);
    console.size_back.clear();
  }
  if (stop_asked()) {
    return false;  // the wait was cut short: nothing to tell about the size
  }
  const std::string sizes = "this terminal is " + now.text() +
                            " and did not grow when asked; the PC's screen needs " +
                            kScreenSize.text();
  if (options.png_file || options.screen_dump_file) {
    complain(sizes + ". It is not drawn here: it goes to the file of " +
             (options.png_file ? "--png" : "--dump-screen") + ".");
    if (!options.keys && isatty(STDIN_FILENO) == 1) {
      tell_where_the_keys_go();
    }
  } else {
    complain(sizes + ". Make the window larger, or give --png FILE or --dump-screen FILE "
             "to have the screen in a file.");
  }
  return false;
}

// Sets up keys and drawing; false when the terminal is too small.
bool connect_console(sim::Pc& pc, const Options& options, Console& console) {
  console.drawing = isatty(STDOUT_FILENO) == 1;
  console.raw_keyboard = !options.keys && !options.input_file && isatty(STDIN_FILENO) == 1;
  if (console.drawing && !make_room(STDOUT_FILENO, options, console)) {
    if (!options.png_file && !options.screen_dump_file) {
      return false;
    }
    console.drawing = false;
  } else if (!console.drawing && console.raw_keyboard) {
    // As in "veldor-sim | less": nothing shows until the program ends.
    complain("standard output is not a terminal: the PC's screen is not drawn, it is written "
             "there as text when the program ends.");
    tell_where_the_keys_go();
  }
  if (console.drawing) {
    console.screen = std::make_unique<TerminalScreen>(pc.screen(), STDOUT_FILENO);
  }
  if (options.input_file) {
    // The keys come from the redirected input alone.
  } else if (options.keys) {
    pc.type(*options.keys);  // and nothing after them
  } else if (console.raw_keyboard) {
    TerminalScreen* screen = console.screen.get();
    console.keys = std::make_unique<TerminalKeys>(STDIN_FILENO, [screen] {
      if (screen != nullptr) screen->draw();
    });
    TerminalKeys* keys = console.keys.get();
    pc.key_source = [keys](uint8_t& code) { return keys->next(code); };
  } else {
    pc.key_source = [](uint8_t& code) { return next_byte_key(STDIN_FILENO, code); };
  }
  if (console.drawing || console.raw_keyboard) {
    terminal_session::begin(console.raw_keyboard ? STDIN_FILENO : -1,
                            console.drawing ? STDOUT_FILENO : -1,
                            console.drawing ? TerminalScreen::farewell() : std::string(),
                            console.size_back);
  }
  if (console.screen) {
    TerminalScreen* screen = console.screen.get();
    screen->draw();
    pc.screen().on_change = [screen] { screen->draw(); };
  }
  return true;
}

void disconnect_console(sim::Pc& pc, Console& console) {
  pc.screen().on_change = nullptr;
  if (console.screen) {
    console.screen->draw();
    // A terminal that grew when asked shrinks again after the farewell.
    if (console.size_back.empty()) {
      terminal_session::set_farewell(console.screen->farewell_at_end());
    }
  }
  if (console.drawing || console.raw_keyboard) terminal_session::end();
}

// Writes every file asked for; returns false when one could not be written.
bool leave_results(sim::Pc& pc, const RunResult& result, const Options& options,
                   const std::optional<PsfFont>& font) {
  bool written = true;
  auto attempt = [&written](auto&& write) {
    try {
      write();
    } catch (const std::exception& error) {
      complain(error.what());
      written = false;
    }
  };
  if (options.redirect_file) {
    attempt([&] { write_bytes(pc.redirected_text(), *options.redirect_file); });
  }
  if (options.output_dump_file) {
    attempt([&] { write_bytes(pc.handle1_text(), *options.output_dump_file); });
  }
  if (options.screen_dump_file) {
    attempt([&] { write_screen_dump(pc.screen(), *options.screen_dump_file); });
  }
  if (options.state_dump_file) {
    attempt([&] { write_state_dump(pc, result, *options.state_dump_file); });
  }
  if (options.trace_file) {
    attempt([&] { write_trace(pc.trace(), *options.trace_file); });
  }
  if (options.png_file) {
    attempt([&] { write_png_picture(pc.screen(), *font, *options.png_file); });
  }
  return written;
}

// The files asked for, each with its option.
std::vector<OutputFile> output_files(const Options& options) {
  std::vector<OutputFile> files;
  const std::pair<const char*, const std::optional<std::string>*> asked[] = {
      {"--redirect", &options.redirect_file},   {"--dump-output", &options.output_dump_file},
      {"--dump-screen", &options.screen_dump_file},
      {"--dump-state", &options.state_dump_file}, {"--trace", &options.trace_file},
      {"--png", &options.png_file}};
  for (const auto& [option, path] : asked) {
    if (*path) files.emplace_back(option, **path);
  }
  return files;
}

bool is_folder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

// The machine file that --machine names: a path as given, or a name without
// a slash or ".toml" that is no file here, such as "healthy", for one of
// the machine files that come with veldor-sim.
std::string machine_file_path(const std::string& given) {
  std::error_code error;
  const bool bare_name = given.find('/') == std::string::npos &&
                         (given.size() < 5 || given.compare(given.size() - 5, 5, ".toml") != 0);
  if (!bare_name || (std::filesystem::exists(given, error) && !is_folder(given))) return given;
  const std::string bundled = std::string(VELDOR_SIM_MACHINES) + "/" + given + ".toml";
  if (std::filesystem::exists(bundled, error)) return bundled;
  throw MachineFileUnreadable(given + ": " + std::strerror(is_folder(given) ? EISDIR : ENOENT) +
                              "; nor is it a machine of veldor-sim's: " + bundled + ": " +
                              std::strerror(ENOENT));
}

// The bytes of the file given to --input.
std::string read_input_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw DumpError("--input " + path + ": " + std::strerror(errno));
  }
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The final screen as text on standard output: all of it, or on a terminal
// (one too small for the picture) what leaves its first row in sight.
void print_final_text(const sim::Screen& screen) {
  TerminalSize size;
  const bool on_terminal = isatty(STDOUT_FILENO) == 1 && read_terminal_size(STDOUT_FILENO, size);
  const std::string text = on_terminal ? screen_text_within(screen, size.columns, size.rows)
                                       : screen_text(screen);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// Ends veldor-sim by the signal that came, if one did; else `status`, or
// the escape key's own status when that stopped it.
int status_unless_signalled(int status) {
  ending_signals::end_by_caught();
  return ending_signals::by_escape_key() ? kStatusInterrupted : status;
}

int run(const Options& options) {
  const sim::MachineConfig machine = options.machine_file
                                         ? load_machine_file(machine_file_path(*options.machine_file))
                                         : sim::default_machine();
  std::optional<PsfFont> font;
  if (options.png_file) {
    // Loaded first, so that a missing font does not cost a whole run.
    font = PsfFont::load(VELDOR_SIM_FONT);
  }
  check_output_files(output_files(options));
  auto pc = std::make_unique<sim::Pc>(machine);
  // A violation stops the run, and the line for it comes below from the
  // run's result: the PC's own report of it would say it twice.
  sim::set_violation_reporter([](const std::string&) {});
  // From here on an ending signal stops the run where it stands.
  pc->make_current();
  ending_signals::catch_them([] {
    if (sim::Pc* current = sim::Pc::current()) current->interrupt();
  });
  if (options.redirect_file) {
    pc->redirect_output();
  }
  if (options.input_file) {
    pc->redirect_input(read_input_file(*options.input_file));
  }
  if (options.type_ahead) pc->type_ahead(*options.type_ahead);
  if (options.type_during_poll) pc->type_during_poll(*options.type_during_poll);
  Console console;
  if (!connect_console(*pc, options, console)) {
    return status_unless_signalled(kStatusHostFailure);
  }
  const RunResult result = options.tail ? run_program_with_tail(*pc, *options.tail)
                                        : run_program(*pc, options.arguments);
  disconnect_console(*pc, console);
  // A window made too small for the picture while the program ran gets its
  // text, as one that was too small from the start.
  if (!console.drawing || !console.screen->fitted()) print_final_text(pc->screen());
  const bool written = leave_results(*pc, result, options, font);
  switch (result.ending) {
    case sim::Unwind::KeysExhausted:
      complain("the keys ran out while the program waited for one; give more with --keys "
               "or on standard input");
      return kStatusKeysRanOut;
    case sim::Unwind::Violation:
      complain(violation_message(result));
      return kStatusRuleBroken;
    case sim::Unwind::Interrupted:
      complain(std::string("stopped by ") + ending_signals::caught_name() +
               " before the program ended");
      return status_unless_signalled(kStatusInterrupted);
    case sim::Unwind::None:
    case sim::Unwind::ProgramExit:
      break;
  }
  // A signal that came after the program ended still ends veldor-sim.
  return status_unless_signalled(written ? result.exit_status : kStatusHostFailure);
}

std::vector<std::string> machine_names(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".toml") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  try {
    options = parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& error) {
    complain(error.what());
    std::fputs("Try 'veldor-sim --help'.\n", stderr);
    return kStatusBadUsage;
  }
  if (options.help) {
    std::fputs(help_text(VELDOR_SIM_MACHINES, machine_names(VELDOR_SIM_MACHINES)).c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::fputs(version_text().c_str(), stdout);
    return 0;
  }
  try {
    return run(options);
  } catch (const MachineFileUnreadable& error) {
    complain(error.what());
    return kStatusMachineFileUnreadable;
  } catch (const MachineFileError& error) {
    complain(error.what());
    return kStatusBadMachineFile;
  } catch (const DumpError& error) {
    complain(error.what());
    return kStatusHostFailure;
  } catch (const FontError& error) {
    complain(std::string(error.what()) + " (the font for --png comes with Debian's console-data)");
    return kStatusHostFailure;
  }
}
