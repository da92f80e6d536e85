// The simulated PC's safety violations in tests. Every test binary fails the
// running test on each violation (see unit/violations_fail_the_test.cpp); a
// test that breaks a rule on purpose says so with a ViolationCatcher, which
// keeps the violations of its scope for the test to look at instead.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/safety_invariants.h"

inline void fail_the_running_test(const std::string& text) {
  ADD_FAILURE() << "safety violation: " << text;
}

class ViolationCatcher {
 public:
  ViolationCatcher() : previous_(sim::set_violation_reporter(&keep)) { caught().clear(); }
  ~ViolationCatcher() { sim::set_violation_reporter(previous_); }
  ViolationCatcher(const ViolationCatcher&) = delete;
  ViolationCatcher& operator=(const ViolationCatcher&) = delete;

  const std::vector<std::string>& violations() const { return caught(); }

 private:
  static std::vector<std::string>& caught() {
    static std::vector<std::string> texts;
    return texts;
  }
  static void keep(const std::string& text) { caught().push_back(text); }

  sim::ViolationReporter previous_;
};
