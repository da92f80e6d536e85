// The signals that end veldor-sim from outside: SIGINT (also sent by the
// terminal for the escape key, Ctrl-]), SIGTERM, SIGHUP and SIGQUIT. The
// first one asks the run to stop, so that the terminal is put back and the
// files are written as on any other ending; a second one ends veldor-sim at
// once, putting the terminal back first.
//
// A signal ends veldor-sim by the signal itself, as shells expect of a
// program that a signal interrupted: a script that ran it stops too. The
// escape key is the user's way to stop veldor-sim alone: it ends with status
// 130 of its own, and the script goes on.
#pragma once

#include <signal.h>

namespace ending_signals {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The status for the escape key: what the shell shows for SIGINT.
constexpr int kEscapeKeyStatus = 128 + SIGINT;

// Installs the handlers. `stop` runs inside the first one and must be
// async-signal-safe.
void catch_them(void (*stop)());

// The signal that came, or 0.
int caught();

// Whether the signal that came was the terminal's for the escape key.
bool by_escape_key();

// What stopped the run, as "Ctrl-]" or "SIGTERM".
const char* caught_name();

// The default actions back, and the caught signal raised again with its
// default action, so that the caller sees veldor-sim end by it (the shell's
// status 128 + its number: 143 for SIGTERM). Returns when none came, or when
// it was the escape key.
void end_by_caught();

}  // namespace ending_signals
