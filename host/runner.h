// Loads VELDOR onto a simulated PC and runs it: the program's static records
// go back to their load values, the platform takes the console state, and
// the entry runs with the argument vector until it returns or exits.
#pragma once

#include <string>
#include <vector>

#include "platform/sim/pc.h"

struct RunResult {
  sim::Unwind ending = sim::Unwind::None;  // None: the entry returned
  int exit_status = -1;
};

// Static records back to their load values, the PC made current, the
// console state taken: what happens before the program's first instruction.
void load_program(sim::Pc& pc);

// `arguments` are the program's arguments, already split.
RunResult run_program(sim::Pc& pc, const std::vector<std::string>& arguments);
// `tail` is a DOS command tail, split by the program's own rules.
RunResult run_program_with_tail(sim::Pc& pc, const std::string& tail);
