// What every fuzzer holds a run of VELDOR to, on top of the sanitizers and
// the simulated PC's own safety checks.
#pragma once

#include <string>

#include "host/runner.h"

// Ends the process with `what` and `detail` on standard error when
// `condition` is false, so that libFuzzer keeps the input as a crash.
void require(bool condition, const char* what, const std::string& detail = "");

// A PC whose keyboard gives ENTER whenever the program asks, so that every
// run ends.
void answer_every_key_with_enter(sim::Pc& pc);

// A run ended cleanly: no violation, ended by the program itself (returned
// or exited), and when it returned, on the closing screen with the cursor
// shape the machine started with.
void require_clean_ending(const sim::Pc& pc, const sim::MachineConfig& machine,
                          const RunResult& result);
