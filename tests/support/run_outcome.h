// A whole run on a simulated PC and what it leaves to look at: how it ended,
// its standard output (redirected to a file unless the screen is to be read),
// its trace and the screen's page.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "host/runner.h"
#include "platform/sim/pc.h"

struct RunOutcome {
  RunResult result;
  std::string printed;
  std::vector<std::string> trace;
  std::vector<uint8_t> page;
};

inline RunOutcome run_and_read(sim::Pc& pc, const std::vector<std::string>& arguments,
                               bool redirect = true) {
  if (redirect) {
    pc.redirect_output();
  }
  RunOutcome outcome;
  outcome.result = run_program(pc, arguments);
  pc.flush_status_reads();
  outcome.printed = pc.redirected_text();
  outcome.trace = pc.trace().lines();
  outcome.page = pc.screen().page();
  return outcome;
}
