// What every fuzzer holds a run of VELDOR to, on top of the sanitizers and
// the simulated PC's own safety checks.
#pragma once

#include <string>

#include "host/runner.h"

// Ends the process with `what` and `detail` on standard error when
// `condition` is false, so that libFuzzer keeps the input as a crash.
void require(bool condition, const char* what, const std::string& detail = "");

// Runs the program on `pc` (built from `machine`) with the DOS command tail
// `tail`, every key it asks for answered with ENTER so that the run ends, and
// requires a clean ending: no violation, ended by the program itself, and
// - when it returned: the closing screen, the cursor on the prompt row with
//   the shape the machine started with, and the exit status the run earned
//   (0 usage or every drive parked, 1 the verdict was shown, 2 an argument
//   was invalid);
// - when it exited: "Controller not found!" on the status screen, status 3;
// - /I, and /A or /S with no disk to park, as text alone; for the latter
//   "Nothing to park." (drives without heads) with status 0, or "No hard
//   disk found." with status 1 or 3.
void run_and_require_clean_ending(sim::Pc& pc, const sim::MachineConfig& machine,
                                  const std::string& tail);
