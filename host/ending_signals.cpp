#include "host/ending_signals.h"

#include <string.h>
#include <unistd.h>

#include "host/terminal_session.h"

namespace ending_signals {

namespace {

void (*stop_run)() = nullptr;
volatile sig_atomic_t caught_signal = 0;
volatile sig_atomic_t caught_escape_key = 0;

// The terminal sends its signals as the kernel (SI_KERNEL); kill(), from a
// shell or another program, as a user (SI_USER).
bool is_escape_key(int signal_number, const siginfo_t* info) {
  return signal_number == SIGINT && info != nullptr && info->si_code == SI_KERNEL &&
         terminal_session::escape_key_interrupts();
}

void on_signal(int signal_number, siginfo_t* info, void*) {
  const bool escape_key = is_escape_key(signal_number, info);
  if (caught_signal == 0) {
    caught_escape_key = escape_key;
    caught_signal = signal_number;
    if (stop_run != nullptr) stop_run();
    return;
  }
  // The run did not stop on the first one: end now.
  terminal_session::put_back_from_signal();
  if (escape_key) _exit(kEscapeKeyStatus);
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

}  // namespace

void catch_them(void (*stop)()) {
  stop_run = stop;
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_sigaction = on_signal;
  sigemptyset(&action.sa_mask);
  for (int other : kSignals) sigaddset(&action.sa_mask, other);
  // No SA_RESTART: a key wait wakes up to see that the run should stop.
  action.sa_flags = SA_SIGINFO;
  for (int signal_number : kSignals) sigaction(signal_number, &action, nullptr);
}

int caught() { return caught_signal; }

bool by_escape_key() { return caught_escape_key != 0; }

const char* caught_name() {
  if (caught_escape_key) return terminal_session::kEscapeKeyName;
  switch (caught_signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGQUIT: return "SIGQUIT";
  }
  return "a signal";
}

void end_by_caught() {
  for (int signal_number : kSignals) ::signal(signal_number, SIG_DFL);
  const int signal_number = caught_signal;
  if (signal_number == 0 || caught_escape_key) return;
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal_number);
}

}  // namespace ending_signals
