// Installed before any test runs, so that no test has to remember to look:
// a safety violation on the simulated PC fails the test during which it
// happened, naming the offending access.
#include "support/safety_violations.h"

namespace {

const sim::ViolationReporter kInstalled = (sim::set_violation_reporter(&fail_the_running_test), nullptr);

}  // namespace
