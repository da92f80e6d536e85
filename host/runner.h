// Loads VELDOR onto a simulated PC and runs it: the program's static records
// go back to their load values, the platform takes the console state, and
// the entry runs with the argument vector until it returns or exits.
//
// Every run is held to the PC's safety invariants (see
// platform/sim/safety_invariants.h): an access that breaks one stops the
// run, and at its end the exit status must be one of the program's own (0 up
// to kExitStatusHighest, run/exit_status.h) and port_base must name one of the
// two controllers. Each violation goes
// to the violation reporter as it happens and the first one comes back in
// RunResult.
#pragma once

#include <string>
#include <vector>

#include "platform/sim/pc.h"

struct RunResult {
  sim::Unwind ending = sim::Unwind::None;  // None: the entry returned
  int exit_status = -1;
  std::string violation;  // the first safety violation, "" when none
};

// Static records back to their load values, the PC made current, the
// console state taken: what happens before the program's first instruction.
// The PC checks the program's accesses against its port_base from here on;
// as tests drive single procedures after this, one command may go out
// before the first probe.
void load_program(sim::Pc& pc);

// `arguments` are the program's arguments, already split.
RunResult run_program(sim::Pc& pc, const std::vector<std::string>& arguments);
// `tail` is a DOS command tail, split by the program's own rules.
RunResult run_program_with_tail(sim::Pc& pc, const std::string& tail);

// What veldor-sim says (after "veldor-sim: ") of a run that a safety
// violation stopped.
std::string violation_message(const RunResult& result);
