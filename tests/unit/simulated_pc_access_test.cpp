// The simulated PC counts a run of identical status reads without handing
// each to its drive and trace; every other way in hands them on before it
// does anything, so that the trace stays in the order of the accesses.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/ata_registers.h"
#include "platform/platform.h"
#include "platform/standard_output.h"
#include "support/safety_violations.h"
#include "support/simulated_pc_test.h"

namespace {

class SimulatedPcAccessTest : public SimulatedPcTest {};

TEST_F(SimulatedPcAccessTest, EveryAccessHandsOnThePendingStatusReadsFirst) {
  struct Case {
    const char* name;
    std::function<void()> access;
    bool traced;  // whether the access has an entry of its own in the trace
  };
  const Case cases[] = {
      {"port read", [] { port_in(kPrimaryBase + kRegisterError); }, true},
      {"port write", [] { port_out(kPrimaryBase + kRegisterSectorNumber, 0xAA); }, true},
      {"word read",
       [] {
         ViolationCatcher not_after_identify;
         port_in_word(kPrimaryBase + kRegisterData);
       },
       true},
      {"BIOS pause", [] { bios_wait_us(819); }, true},
      {"DOS call", [] { dos_version(); }, true},
      {"multiplex call", [] { dos_multiplex(0x1600, 0); }, true},
      {"key read",
       [this] {
         pc().type("x");
         console_read_key();
       },
       false},
      {"standard output", [] { handle1_write("x", 1); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boot(sim::default_machine());
    select(kPrimaryBase, 0, 1);
    for (int read = 0; read < 3; ++read) {
      port_in(kPrimaryBase + kRegisterStatus);
    }
    c.access();
    const std::vector<sim::TraceEntry> entries = pc().trace().entries();
    ASSERT_EQ(entries.size(), c.traced ? 2u : 1u);
    EXPECT_EQ(entries[0].port, kPrimaryBase + kRegisterStatus);
    EXPECT_EQ(entries[0].repeat, 3u);
  }
}

}  // namespace
