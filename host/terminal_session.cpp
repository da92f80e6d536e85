#include "host/terminal_session.h"

#include <errno.h>
#include <signal.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include "host/ending_signals.h"
#include "host/terminal_size.h"

namespace terminal_session {

namespace {

// Set up before the handlers are installed and only read by them.
int keyboard = -1;
int screen = -1;
bool keyboard_raw = false;
struct termios keyboard_as_found;
struct termios keyboard_in_raw_mode;
char farewell_bytes[256];
size_t farewell_length = 0;  // the farewell and the size given back
size_t stop_length = 0;      // the farewell alone
volatile sig_atomic_t escape_key_is_interrupt = 0;

volatile sig_atomic_t resized = 0;
volatile sig_atomic_t ended = 1;

struct sigaction stop_as_found;
struct sigaction continue_as_found;
bool job_control_caught = false;

// The rest only async-signal-safe calls: they also run from the handlers.
// The first `length` bytes of the farewell, and the keyboard as found.
void hand_terminal_over(size_t length) {
  if (screen >= 0) {
    write_to_terminal(screen, farewell_bytes, length);
  }
  if (keyboard_raw) {
    tcsetattr(keyboard, TCSANOW, &keyboard_as_found);
  }
}

void put_back() {
  if (ended) return;
  ended = 1;
  escape_key_is_interrupt = 0;
  hand_terminal_over(farewell_length);
}

// While stopped the shell has the terminal: as found, but for its size.
void step_aside() {
  if (ended) return;
  hand_terminal_over(stop_length);
}

// Raw mode back, and the whole screen drawn again at the next drawing.
void take_back() {
  if (ended) return;
  if (keyboard_raw) {
    tcsetattr(keyboard, TCSANOW, &keyboard_in_raw_mode);
  }
  resized = 1;
}

void on_window_change(int) { resized = 1; }

// The handlers go without SA_RESTART: a key wait wakes up to redraw.
void install(int signal_number, void (*handler)(int), struct sigaction* as_found) {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int other : ending_signals::kSignals) sigaddset(&action.sa_mask, other);
  action.sa_flags = 0;
  sigaction(signal_number, &action, as_found);
}

void on_stop(int) {
  const int saved_errno = errno;
  step_aside();
  // Stopped by the default action; the handler back once continued.
  struct sigaction stop;
  memset(&stop, 0, sizeof stop);
  stop.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &stop, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  // The kernel drops the stop when no shell could continue this process
  // (an orphaned process group): then it goes on at once.
  ::raise(SIGTSTP);
  sigprocmask(SIG_BLOCK, &set, nullptr);
  install(SIGTSTP, on_stop, nullptr);
  take_back();
  errno = saved_errno;
}

// Also after SIGSTOP, which cannot be caught: the shell may have changed
// the terminal's mode and written over the picture.
void on_continue(int) {
  const int saved_errno = errno;
  take_back();
  errno = saved_errno;
}

void catch_job_control() {
  struct sigaction found;
  sigaction(SIGTSTP, nullptr, &found);
  // A stop key that the caller chose to ignore stays ignored.
  job_control_caught = found.sa_handler != SIG_IGN;
  if (!job_control_caught) return;
  install(SIGTSTP, on_stop, &stop_as_found);
  install(SIGCONT, on_continue, &continue_as_found);
}

// An ending signal or a stop in the middle of a write would put its
// farewell between the bytes of an escape sequence.
sigset_t blocked_while_writing() {
  sigset_t set;
  sigemptyset(&set);
  for (int other : ending_signals::kSignals) sigaddset(&set, other);
  sigaddset(&set, SIGTSTP);
  return set;
}

}  // namespace

void begin(int keyboard_fd, int screen_fd, const std::string& farewell,
           const std::string& size_back) {
  keyboard = keyboard_fd;
  screen = screen_fd;
  const std::string bytes = (farewell + size_back).substr(0, sizeof farewell_bytes);
  farewell_length = bytes.size();
  stop_length = farewell.size() < farewell_length ? farewell.size() : farewell_length;
  memcpy(farewell_bytes, bytes.data(), farewell_length);
  keyboard_raw = false;
  if (keyboard >= 0 && tcgetattr(keyboard, &keyboard_as_found) == 0) {
    struct termios raw = keyboard_as_found;
    // Every key as its code at once: no line editing, no echo, no flow
    // control, CR kept as CR (ENTER is 13). Of the keys that make signals
    // only the escape key is left, as the interrupt key: the terminal
    // sends SIGINT for it at once, even while the program polls a drive
    // and reads no key. Ctrl-C, Ctrl-\ and Ctrl-Z are keys for the program.
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    raw.c_lflag |= ISIG;
    raw.c_cc[VINTR] = kEscapeKey;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    keyboard_in_raw_mode = raw;
    keyboard_raw = tcsetattr(keyboard, TCSADRAIN, &raw) == 0;
  }
  // The terminal sends its signals to the foreground of its own session only.
  escape_key_is_interrupt = keyboard_raw && tcgetsid(keyboard) == getsid(0);
  ended = 0;
  if (screen >= 0) install(SIGWINCH, on_window_change, nullptr);
  catch_job_control();
}

void set_farewell(const std::string& farewell) {
  const sigset_t set = blocked_while_writing();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &set, &before);
  const std::string size_back(farewell_bytes + stop_length, farewell_length - stop_length);
  const std::string bytes = (farewell + size_back).substr(0, sizeof farewell_bytes);
  farewell_length = bytes.size();
  stop_length = farewell.size() < farewell_length ? farewell.size() : farewell_length;
  memcpy(farewell_bytes, bytes.data(), farewell_length);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

void write_screen(const std::string& bytes) {
  if (screen < 0 || ended) return;
  const sigset_t set = blocked_while_writing();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &set, &before);
  write_to_terminal(screen, bytes.data(), bytes.size());
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

void end() {
  const sigset_t set = blocked_while_writing();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &set, &before);
  // The caller's handlers first, so that whoever sees the terminal put back
  // finds them in place too. A stop meanwhile waits, blocked, until the
  // terminal is back.
  if (screen >= 0) ::signal(SIGWINCH, SIG_DFL);
  if (job_control_caught) {
    sigaction(SIGTSTP, &stop_as_found, nullptr);
    sigaction(SIGCONT, &continue_as_found, nullptr);
    job_control_caught = false;
  }
  put_back();
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

void put_back_from_signal() { put_back(); }

bool window_resized() {
  if (!resized) return false;
  resized = 0;
  return true;
}

bool escape_key_interrupts() { return escape_key_is_interrupt != 0; }

}  // namespace terminal_session
