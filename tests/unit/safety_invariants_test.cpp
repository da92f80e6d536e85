// The simulated PC holds every run to what the program may do to the
// controllers. Each test here breaks a rule on purpose, inside a
// ViolationCatcher, and looks at what the PC made of it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "host/runner.h"
#include "parking/drive_state.h"
#include "parking/identify_drive.h"
#include "parking/park_drive.h"
#include "platform/ata_registers.h"
#include "platform/platform.h"
#include "support/safety_violations.h"
#include "support/simulated_pc_test.h"

namespace {

using Lines = std::vector<std::string>;

bool mentions(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class SafetyInvariantsTest : public SimulatedPcTest {};

TEST_F(SafetyInvariantsTest, AccessesOutsideTheNamedTaskFileAreViolations) {
  const struct {
    const char* name;
    uint16_t port_base;
    std::function<void()> access;
    const char* says;
  } cases[] = {
      {"data register written", kPrimaryBase, [] { port_out(0x1F0, 0x12); },
       "out 0x1F0 0x12: the data register is never written"},
      {"data register read", kSecondaryBase, [] { port_in(0x170); },
       "in 0x170: outside base+1 to base+7"},
      {"primary device control", kPrimaryBase, [] { port_out(0x3F6, 0x04); },
       "out 0x3F6 0x04: the device control register is never written"},
      {"secondary device control", kSecondaryBase, [] { port_out(0x376, 0x02); },
       "out 0x376 0x02: the device control register is never written"},
      {"alternate status read", kPrimaryBase, [] { port_in(0x3F6); }, "in 0x3F6: outside"},
      {"serial port", kPrimaryBase, [] { port_in(0x2F8); }, "in 0x2F8: outside"},
      {"the other controller", kSecondaryBase, [] { port_out(0x1F3, 0xAA); },
       "out 0x1F3 0xAA: port_base names the controller at 0x170"},
      {"a base naming no controller", 0x3F0, [] { port_in(0x3F7); },
       "in 0x3F7: port_base holds 0x3F0, which names no controller"},
      {"a command other than SEEK and IDENTIFY", kSecondaryBase, [] { port_out(0x177, 0xEF); },
       "out 0x177 0xEF: the only commands the program may send are SEEK (0x70) and IDENTIFY"},
  };
  for (const auto& c : cases) {
    SetUp();
    drive_state.port_base = c.port_base;
    const ViolationCatcher catcher;
    c.access();
    ASSERT_EQ(catcher.violations().size(), 1U) << c.name;
    EXPECT_TRUE(mentions(catcher.violations()[0], c.says)) << catcher.violations()[0];
  }
}

TEST_F(SafetyInvariantsTest, EachSeekNeedsAProbeOfItsController) {
  const ViolationCatcher catcher;
  select(kPrimaryBase, 0, 100);
  park_drive();
  EXPECT_TRUE(catcher.violations().empty());
  port_out(kPrimaryBase + kRegisterCommand, kCommandSeek);
  ASSERT_EQ(catcher.violations().size(), 1U);
  EXPECT_TRUE(mentions(catcher.violations()[0],
                       "out 0x1F7 0x70: a second command without a new probe of the "
                       "controller at 0x1F0"));

  // A probe of the other controller does not let a command through here.
  drive_state.port_base = kSecondaryBase;
  port_out(kSecondaryBase + kRegisterSectorNumber, 0xAA);
  drive_state.port_base = kPrimaryBase;
  port_out(kPrimaryBase + kRegisterCommand, kCommandSeek);
  EXPECT_EQ(catcher.violations().size(), 2U);

  park_drive();
  park_drive();
  EXPECT_EQ(catcher.violations().size(), 2U) << "every park probes first";

  // Only the first echo byte of a probe starts one: the sector number that
  // the task file loads is no probe.
  port_out(kPrimaryBase + kRegisterSectorNumber, 0x01);
  port_out(kPrimaryBase + kRegisterCommand, kCommandSeek);
  EXPECT_EQ(catcher.violations().size(), 3U);
}

// A command by hand to the primary master: probe, select, read its status.
void command_primary_master(uint8_t command, bool read_status_first = true) {
  drive_state.port_base = kPrimaryBase;
  port_out(kPrimaryBase + kRegisterSectorNumber, 0xAA);
  port_out(kPrimaryBase + kRegisterDriveHead, kDriveHeadFixedBits);
  if (read_status_first) {
    port_in(kPrimaryBase + kRegisterStatus);
  }
  port_out(kPrimaryBase + kRegisterCommand, command);
}

void ask_primary_master(bool read_status_first) {
  command_primary_master(kCommandIdentify, read_status_first);
}

TEST_F(SafetyInvariantsTest, TheDataRegisterIsReadOnlyForTheDescriptionIdentifyOffers) {
  const struct {
    const char* name;
    std::function<void()> access;
    const char* says;  // nullptr: no violation
  } cases[] = {
      {"the 256 words with DRQ shown", [] {
         ask_primary_master(true);
         port_in(0x1F7);
         for (int word = 0; word < 256; ++word) port_in_word(0x1F0);
       }, nullptr},
      {"a word without IDENTIFY", [] {
         drive_state.port_base = kPrimaryBase;
         port_in(0x1F7);
         port_in_word(0x1F0);
       }, "inw 0x1F0: the data register is read only after IDENTIFY DEVICE (0xEC)"},
      {"a word before a status showing DRQ", [] {
         ask_primary_master(true);
         port_in_word(0x1F0);
       }, "inw 0x1F0: the data register is read only while the status shows DRQ"},
      {"a 257th word", [] {
         ask_primary_master(true);
         port_in(0x1F7);
         for (int word = 0; word < 257; ++word) port_in_word(0x1F0);
       }, "inw 0x1F0: more than the 256 words of one IDENTIFY DEVICE"},
      {"a word after a SEEK", [] {
         ask_primary_master(true);
         port_in(0x1F7);
         port_out(0x1F3, 0xAA);
         port_out(0x1F7, kCommandSeek);
         port_in(0x1F7);
         port_in_word(0x1F0);
       }, "inw 0x1F0: the data register is read only after IDENTIFY DEVICE (0xEC)"},
      {"a word of the other controller", [] {
         ask_primary_master(true);
         port_in(0x1F7);
         port_in_word(0x170);
       }, "inw 0x170: port_base names the controller at 0x1F0"},
      {"a word of another register", [] {
         ask_primary_master(true);
         port_in(0x1F7);
         port_in_word(0x1F7);
       }, "inw 0x1F7: a 16-bit read is only of a data register"},
      {"a byte of the data register", [] {
         ask_primary_master(true);
         port_in(0x1F7);
         port_in(0x1F0);
       }, "in 0x1F0: outside base+1 to base+7"},
      {"IDENTIFY with no status read since the select", [] { ask_primary_master(false); },
       "out 0x1F7 0xEC: IDENTIFY DEVICE goes only to a drive whose status showed BSY clear"},
  };
  for (const auto& c : cases) {
    SetUp();
    const ViolationCatcher catcher;
    c.access();
    if (c.says == nullptr) {
      EXPECT_TRUE(catcher.violations().empty()) << c.name << ": " << catcher.violations()[0];
      continue;
    }
    ASSERT_EQ(catcher.violations().size(), 1U) << c.name;
    EXPECT_TRUE(mentions(catcher.violations()[0], c.says)) << catcher.violations()[0];
  }
}

TEST_F(SafetyInvariantsTest, IdentifyGoesOnlyToADriveThatShowedItselfNotBusy) {
  sim::MachineConfig machine = sim::default_machine();
  machine.primary.master.busy_reads_at_power_on = 3;
  boot(machine);
  const ViolationCatcher catcher;
  ask_primary_master(true);
  ASSERT_EQ(catcher.violations().size(), 1U);
  EXPECT_TRUE(mentions(catcher.violations()[0], "BSY clear since it was selected"));
}

TEST_F(SafetyInvariantsTest, ARepeatedStatusReadIsCheckedAgainstTheCurrentPortBase) {
  // The reads after the first of a poll take the PC's short way; a change
  // of port_base between them must still be caught.
  select(kPrimaryBase, 0, 100);
  port_in(0x1F7);
  port_in(0x1F7);
  const ViolationCatcher catcher;
  drive_state.port_base = kSecondaryBase;
  port_in(0x1F7);
  ASSERT_EQ(catcher.violations().size(), 1U);
  EXPECT_TRUE(mentions(catcher.violations()[0], "in 0x1F7: port_base names the controller at 0x170"));
  drive_state.port_base = 0x1F8;
  port_in(0x1FF);
  EXPECT_EQ(catcher.violations().size(), 2U);
}

TEST_F(SafetyInvariantsTest, RepeatedStatusReadsReachTheDriveAndTheTraceInOrder) {
  sim::MachineConfig machine = sim::default_machine();
  machine.primary.master.busy_reads_at_power_on = 3;
  boot(machine);
  select(kPrimaryBase, 0, 100);
  for (int read = 0; read < 5; ++read) port_in(0x1F7);
  EXPECT_EQ(pc().status_reads(), 5U);
  port_in(0x1F5);
  for (int read = 0; read < 2; ++read) port_in(0x1F7);
  pc().flush_status_reads();
  EXPECT_EQ(pc().primary().drive(0).reads_since_command(), 7U);
  const std::vector<sim::TraceEntry> entries = pc().trace().entries();
  ASSERT_EQ(entries.size(), 4U);
  EXPECT_EQ(entries[0], (sim::TraceEntry{sim::Access::In, 0x1F7, 0x80, 0, 3}));
  EXPECT_EQ(entries[1], (sim::TraceEntry{sim::Access::In, 0x1F7, 0x50, 0, 2}));
  EXPECT_EQ(entries[2], (sim::TraceEntry{sim::Access::In, 0x1F5, 0x00, 0, 1}));
  EXPECT_EQ(entries[3], (sim::TraceEntry{sim::Access::In, 0x1F7, 0x50, 0, 2}));
}

// A whole run writes the caches out before its first port access: each of the
// two calls alone lets no access through. A DOS before 3 has no multiplex
// interrupt to commit a cache with, so there DOS's buffers are enough.
TEST_F(SafetyInvariantsTest, AWholeRunTouchesNoPortBeforeTheCachesAreWrittenOut) {
  const struct {
    const char* name;
    uint16_t version;  // the AX that DOS's version call gives, or 0: not asked
    std::function<void()> calls;
    bool permitted;
  } cases[] = {
      {"neither", 0, [] {}, false},
      {"DOS's buffers only", 0, [] { dos_disk_reset(); }, false},
      {"the cache only", 0, [] { dos_multiplex(0x4A10, 0x0001); }, false},
      {"the cache's installation check", 0, [] { dos_disk_reset(); dos_multiplex(0x4A10, 0); },
       false},
      {"both", 0, [] { dos_multiplex(0x4A10, 0x0001); dos_disk_reset(); }, true},
      {"DOS 3.30, DOS's buffers only", 0x1E03, [] { dos_disk_reset(); }, false},
      {"DOS 3.30, both", 0x1E03, [] { dos_disk_reset(); dos_multiplex(0x4A10, 0x0001); }, true},
      {"DOS 2.11, DOS's buffers only", 0x0B02, [] { dos_disk_reset(); }, true},
      {"DOS 2.11, neither", 0x0B02, [] {}, false},
  };
  for (const auto& c : cases) {
    SetUp();
    pc().safety().expect_caches_written_first();
    drive_state.port_base = kPrimaryBase;
    const ViolationCatcher catcher;
    if (c.version != 0) {
      const uint16_t version = c.version;
      pc().interrupt_answer = [version](uint8_t interrupt, sim::CallRegisters in,
                                        sim::CallRegisters modelled) {
        return interrupt == 0x21 && in.ax >> 8 == 0x30 ? sim::CallRegisters{version, 0}
                                                        : modelled;
      };
      dos_version();
    }
    c.calls();
    port_in(kPrimaryBase + kRegisterStatus);
    EXPECT_EQ(catcher.violations().empty(), c.permitted) << c.name;
    if (!c.permitted && !catcher.violations().empty()) {
      EXPECT_EQ(catcher.violations()[0],
                "in 0x1F7: before DOS's buffers and the disk cache were written out")
          << c.name;
    }
  }
}

TEST(SafetyViolation, FailsTheRunningTestWithoutBeingAskedFor) {
  // What every test binary installs: no catcher, and the test fails.
  sim::Pc pc;
  load_program(pc);
  drive_state.port_base = kPrimaryBase;
  EXPECT_NONFATAL_FAILURE(port_out(0x3F6, 0x04),
                          "safety violation: out 0x3F6 0x04: the device control register");
}

// A step of the run that goes wrong on purpose, made where the program asks
// for its first key.
class FaultyRunTest : public ::testing::Test {
 protected:
  RunResult run_with_fault(const std::vector<std::string>& arguments,
                           std::function<void()> fault) {
    pc_.key_source = [fault](uint8_t& code) {
      fault();
      code = '\r';
      return true;
    };
    return run_program(pc_, arguments);
  }

  sim::Pc pc_;
};

TEST_F(FaultyRunTest, AViolationStopsTheRunBeforeTheAccessReachesTheBus) {
  const ViolationCatcher catcher;
  RunResult result = run_with_fault({"p11024"}, [] { port_out(0x3F6, 0x04); });
  EXPECT_EQ(result.ending, sim::Unwind::Violation);
  EXPECT_EQ(result.violation, "out 0x3F6 0x04: the device control register is never written");
  EXPECT_EQ(catcher.violations(), Lines{result.violation});
  const Lines trace = pc_.trace().lines();
  EXPECT_EQ(trace.back(), "in 0x1F4 0x00") << "the park's last read; the write never went out";
  EXPECT_EQ(pc_.screen().cursor_start(), 0x20) << "nothing after the violation ran";
}

TEST_F(FaultyRunTest, TheEndingIsChecked) {
  const struct {
    const char* name;
    std::function<void()> fault;
    sim::Unwind ending;
    const char* violation;
  } cases[] = {
      {"exit status 6", [] { program_exit(6); }, sim::Unwind::ProgramExit,
       "the program ended with exit status 6"},
      {"port_base left naming nothing", [] { drive_state.port_base = 0x3F0; }, sim::Unwind::None,
       "port_base holds 0x3F0 at the end, which names no controller"},
  };
  for (const auto& c : cases) {
    const ViolationCatcher catcher;
    RunResult result = run_with_fault({"p11024"}, c.fault);
    EXPECT_EQ(result.ending, c.ending) << c.name;
    EXPECT_EQ(result.violation, c.violation) << c.name;
    EXPECT_EQ(catcher.violations(), Lines{c.violation}) << c.name;
  }
}

// The reads after the first of a poll are only counted until the next
// access; a run that ends right after them still has them in its trace and
// in the drive's count: the runner hands them over at the end.
TEST_F(FaultyRunTest, StatusReadsJustBeforeTheEndReachTheTraceAndTheDrive) {
  const sim::AtaDrive& drive = pc_.primary().drive(0);
  uint64_t before = 0;
  RunResult result = run_with_fault({"p11024"}, [&] {
    before = drive.reads_since_command();
    for (int read = 0; read < 3; ++read) port_in(kPrimaryBase + kRegisterStatus);
    program_exit(0);
  });
  EXPECT_EQ(result.ending, sim::Unwind::ProgramExit);
  EXPECT_EQ(pc_.trace().entries().back(), (sim::TraceEntry{sim::Access::In, 0x1F7, 0x50, 0, 3}));
  EXPECT_EQ(drive.reads_since_command(), before + 3);
}

TEST_F(FaultyRunTest, AWholeRunNeedsAProbeBeforeItsFirstSeek) {
  const ViolationCatcher catcher;
  RunResult result = run_with_fault({}, [] {
    drive_state.port_base = kPrimaryBase;
    port_out(kPrimaryBase + kRegisterCommand, kCommandSeek);
  });
  EXPECT_EQ(result.ending, sim::Unwind::Violation);
  EXPECT_TRUE(mentions(result.violation, "out 0x1F7 0x70: a second command without a new probe"))
      << result.violation;
}

// The ending checks look at the exit status only of a run that ended: each
// way a good run ends is one, so none of them escapes the checks.
TEST_F(FaultyRunTest, EachWayAGoodRunEndsIsAnEndingTheChecksLookAt) {
  sim::MachineConfig no_secondary = sim::default_machine();
  no_secondary.secondary.bus = sim::Bus::Absent;
  sim::Pc missing(no_secondary);
  const struct {
    const char* name;
    RunResult result;
    sim::Unwind ending;
    int exit_status;
  } cases[] = {
      {"a controller missing", run_program(missing, {"p11024", "s2969"}),
       sim::Unwind::ProgramExit, 3},
      {"four drives parked", run_with_fault({"p1615", "p21024", "s1820", "s2969"}, [] {}),
       sim::Unwind::None, 0},
      {"an invalid argument", run_with_fault({"p20"}, [] {}), sim::Unwind::None, 2},
      {"the usage text", run_with_fault({}, [] {}), sim::Unwind::None, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.result.ending, c.ending);
    EXPECT_EQ(c.result.exit_status, c.exit_status);
  }
}

}  // namespace

namespace {

void select_primary_master() {
  drive_state.port_base = kPrimaryBase;
  drive_state.drive_select = 0;
  drive_state.target_cylinder = 100;
}

// The primary master asked and then parked, as /S does.
void describe_and_park() {
  select_primary_master();
  identify_drive();
  select_primary_master();
  park_drive();
}

// FLUSH CACHE by hand, and the status that shows it through.
void flush_primary_master() {
  command_primary_master(kCommandFlushCache);
  port_in(kPrimaryBase + kRegisterStatus);
}

// Every status read of the primary master gives `status` from now on.
void primary_status_reads(uint8_t status) {
  sim::Pc::current()->register_answer = [status](uint16_t port, uint8_t modelled) {
    return port == kPrimaryBase + kRegisterStatus ? status : modelled;
  };
}

// The primary master's next status reads give `statuses` in turn, then
// what the drive gives: a read that still shows the status from before.
void primary_status_reads_in_turn(std::vector<uint8_t> statuses) {
  auto left = std::make_shared<std::vector<uint8_t>>(std::move(statuses));
  sim::Pc::current()->register_answer = [left](uint16_t port, uint8_t modelled) {
    if (port != kPrimaryBase + kRegisterStatus || left->empty()) return modelled;
    const uint8_t status = left->front();
    left->erase(left->begin());
    return status;
  };
}

// How the checks were started for a case: for procedures driven one at a
// time (the power commands allowed or not), or as for a whole run whose
// command line is typed or is /S alone.
enum class Checks { Procedures, SpinDownProcedures, TypedRun, SpinDownRun };

class PowerCommandInvariantsTest : public SimulatedPcTest {};

TEST_F(PowerCommandInvariantsTest, TheyGoOnlyUnderTheSwitchToAParkedDiskThatOffersThemOnceEach) {
  const auto same = [](sim::DriveConfig&) {};
  const auto no_flush = [](sim::DriveConfig& d) { d.command_sets = 0x4000; };
  const struct {
    const char* name;
    std::function<void(sim::DriveConfig&)> drive;
    Checks checks;
    std::function<void()> accesses;
    const char* says;  // nullptr: no violation
  } cases[] = {
      {"flushed and stopped after the park", same, Checks::SpinDownProcedures,
       [] {
         describe_and_park();
         flush_primary_master();
         command_primary_master(kCommandStandbyImmediate);
       }, nullptr},
      {"without /S", same, Checks::Procedures,
       [] {
         describe_and_park();
         command_primary_master(kCommandStandbyImmediate);
       }, "out 0x1F7 0xE0: the only commands the program may send are SEEK (0x70) and IDENTIFY"},
      {"described but not parked", same, Checks::SpinDownProcedures,
       [] {
         select_primary_master();
         identify_drive();
         command_primary_master(kCommandFlushCache);
       }, "out 0x1F7 0xE7: a power command goes only to a drive whose SEEK since its description"},
      {"parked but not described", same, Checks::SpinDownProcedures,
       [] {
         select_primary_master();
         park_drive();
         command_primary_master(kCommandStandbyImmediate);
       }, "out 0x1F7 0xE0: a power command goes only to a drive that described itself"},
      {"a SEEK that failed", [](sim::DriveConfig& d) { d.fault = sim::Fault::Error; },
       Checks::SpinDownProcedures,
       [] {
         describe_and_park();
         command_primary_master(kCommandFlushCache);
       }, "out 0x1F7 0xE7: a power command goes only to a drive whose SEEK since its description"},
      {"a SEEK whose cylinder read back wrong",
       [](sim::DriveConfig& d) { d.fault = sim::Fault::WrongReadback; d.readback = 99; },
       Checks::SpinDownProcedures,
       [] {
         describe_and_park();
         command_primary_master(kCommandFlushCache);
       }, "out 0x1F7 0xE7: a power command goes only to a drive whose SEEK since its description"},
      {"a description that the program rejects (DRQ stays)",
       [](sim::DriveConfig& d) { d.identify = sim::IdentifyAnswer::DataRequestStays; },
       Checks::SpinDownProcedures,
       [] {
         describe_and_park();
         command_primary_master(kCommandFlushCache);
       }, "out 0x1F7 0xE7: a power command goes only to a drive that described itself"},
      {"a CompactFlash card", [](sim::DriveConfig& d) { d.command_sets = 0x5004; },
       Checks::SpinDownProcedures,
       [] {
         describe_and_park();
         command_primary_master(kCommandFlushCache);
       }, "out 0x1F7 0xE7: a power command goes only to a drive that described itself"},
      {"FLUSH CACHE to a disk whose word 83 lacks bit 12", no_flush, Checks::SpinDownProcedures,
       [] {
         describe_and_park();
         command_primary_master(kCommandFlushCache);
       }, "out 0x1F7 0xE7: FLUSH CACHE (0xE7) goes only to a drive whose description offers it"},
      {"FLUSH CACHE by a word 83 not marked valid",
       [](sim::DriveConfig& d) { d.command_sets = 0x1000; }, Checks::SpinDownProcedures,
       [] {
         describe_and_park();
         command_primary_master(kCommandFlushCache);
       }, "out 0x1F7 0xE7: FLUSH CACHE (0xE7) goes only to a drive whose description offers it"},
      {"STANDBY IMMEDIATE alone where word 83 offers no FLUSH CACHE", no_flush,
       Checks::SpinDownProcedures,
       [] {
         describe_and_park();
         command_primary_master(kCommandStandbyImmediate);
       }, nullptr},
      {"STANDBY IMMEDIATE by ATA/ATAPI-4 and later in word 80",
       [](sim::DriveConfig& d) { d.command_sets = 0x4000; d.feature_sets = 0x4000;
                                 d.major_version = 0x00F0; },
       Checks::SpinDownProcedures,
       [] {
         describe_and_park();
         command_primary_master(kCommandStandbyImmediate);
       }, nullptr},
      {"STANDBY IMMEDIATE with neither word 82 bit 3 nor ATA-4",
       [](sim::DriveConfig& d) { d.command_sets = 0x4000; d.feature_sets = 0x4000;
                                 d.major_version = 0x000E; },
       Checks::SpinDownProcedures,
       [] {
         describe_and_park();
         command_primary_master(kCommandStandbyImmediate);
       }, "out 0x1F7 0xE0: STANDBY IMMEDIATE (0xE0) goes only to a drive whose description offers"},
      {"STANDBY IMMEDIATE by words 80 and 82 that say nothing (FFFFh)",
       [](sim::DriveConfig& d) { d.command_sets = 0x4000; d.feature_sets = 0xFFFF;
                                 d.major_version = 0xFFFF; },
       Checks::SpinDownProcedures,
       [] {
         describe_and_park();
         command_primary_master(kCommandStandbyImmediate);
       }, "out 0x1F7 0xE0: STANDBY IMMEDIATE (0xE0) goes only to a drive whose description offers"},
      {"STANDBY IMMEDIATE without the FLUSH CACHE that the drive offers", same,
       Checks::SpinDownProcedures,
       [] {
         describe_and_park();
         command_primary_master(kCommandStandbyImmediate);
       }, "out 0x1F7 0xE0: STANDBY IMMEDIATE (0xE0) goes only after the FLUSH CACHE (0xE7)"},
      {"STANDBY IMMEDIATE after a FLUSH CACHE that the drive refused",
       [](sim::DriveConfig& d) { d.flush_cache = sim::PowerAnswer::Aborts; },
       Checks::SpinDownProcedures,
       [] {
         describe_and_park();
         flush_primary_master();
         command_primary_master(kCommandStandbyImmediate);
       }, "out 0x1F7 0xE0: STANDBY IMMEDIATE (0xE0) goes only after the FLUSH CACHE (0xE7)"},
      {"STANDBY IMMEDIATE after a refused FLUSH CACHE read first as the status from before",
       [](sim::DriveConfig& d) { d.flush_cache = sim::PowerAnswer::Aborts; },
       Checks::SpinDownProcedures,
       [] {
         describe_and_park();
         command_primary_master(kCommandFlushCache);
         primary_status_reads_in_turn({0x50});
         port_in(kPrimaryBase + kRegisterStatus);
         port_in(kPrimaryBase + kRegisterStatus);
         command_primary_master(kCommandStandbyImmediate);
       }, "out 0x1F7 0xE0: STANDBY IMMEDIATE (0xE0) goes only after the FLUSH CACHE (0xE7)"},
      {"STANDBY IMMEDIATE after a FLUSH CACHE that came through, read first as ERR from before",
       same, Checks::SpinDownProcedures,
       [] {
         describe_and_park();
         command_primary_master(kCommandFlushCache);
         primary_status_reads_in_turn({0x51});
         port_in(kPrimaryBase + kRegisterStatus);
         port_in(kPrimaryBase + kRegisterStatus);
         command_primary_master(kCommandStandbyImmediate);
       }, nullptr},
      {"STANDBY IMMEDIATE while the drive is not ready", same, Checks::SpinDownProcedures,
       [] {
         describe_and_park();
         flush_primary_master();
         primary_status_reads(0x10);
         command_primary_master(kCommandStandbyImmediate);
       }, "out 0x1F7 0xE0: a power command goes only to a drive whose status showed BSY clear "
          "and DRDY set"},
      {"FLUSH CACHE twice", same, Checks::SpinDownProcedures,
       [] {
         describe_and_park();
         flush_primary_master();
         command_primary_master(kCommandFlushCache);
       }, "out 0x1F7 0xE7: FLUSH CACHE (0xE7) goes at most once to a drive"},
      {"a command after STANDBY IMMEDIATE", same, Checks::SpinDownProcedures,
       [] {
         describe_and_park();
         flush_primary_master();
         command_primary_master(kCommandStandbyImmediate);
         command_primary_master(kCommandIdentify);
       }, "out 0x1F3 0xAA: nothing is written to a drive after its STANDBY IMMEDIATE (0xE0)"},
      {"STANDBY IMMEDIATE twice", no_flush, Checks::SpinDownProcedures,
       [] {
         describe_and_park();
         command_primary_master(kCommandStandbyImmediate);
         command_primary_master(kCommandStandbyImmediate);
       }, "out 0x1F3 0xAA: nothing is written to a drive after its STANDBY IMMEDIATE (0xE0)"},
      {"the other drive selected and probed after STANDBY IMMEDIATE", no_flush,
       Checks::SpinDownProcedures,
       [] {
         describe_and_park();
         command_primary_master(kCommandStandbyImmediate);
         port_out(kPrimaryBase + kRegisterDriveHead, kDriveHeadFixedBits | kDriveHeadSlave);
         port_out(kPrimaryBase + kRegisterSectorNumber, 0xAA);
         port_out(kPrimaryBase + kRegisterSectorNumber, 0x55);
       }, nullptr},
      {"a task file for the other drive after STANDBY IMMEDIATE", no_flush,
       Checks::SpinDownProcedures,
       [] {
         describe_and_park();
         command_primary_master(kCommandStandbyImmediate);
         port_out(kPrimaryBase + kRegisterDriveHead, kDriveHeadFixedBits | kDriveHeadSlave);
         port_out(kPrimaryBase + kRegisterCylinderLow, 0x10);
       }, "out 0x1F4 0x10: the drive beside it, spun down by STANDBY IMMEDIATE (0xE0), takes this "
          "write too"},
      {"a SEEK to the other drive after STANDBY IMMEDIATE", no_flush, Checks::SpinDownProcedures,
       [] {
         describe_and_park();
         command_primary_master(kCommandStandbyImmediate);
         port_out(kPrimaryBase + kRegisterDriveHead, kDriveHeadFixedBits | kDriveHeadSlave);
         port_out(kPrimaryBase + kRegisterSectorNumber, 0xAA);
         port_in(kPrimaryBase + kRegisterStatus);
         port_out(kPrimaryBase + kRegisterCommand, kCommandSeek);
       }, "out 0x1F7 0x70: the drive beside it, spun down by STANDBY IMMEDIATE (0xE0), takes this "
          "write too"},
      {"before the drive showed BSY clear", same, Checks::SpinDownProcedures,
       [] {
         describe_and_park();
         command_primary_master(kCommandFlushCache, false);
       }, "out 0x1F7 0xE7: a power command goes only to a drive whose status showed BSY clear"},
      {"to the slave, parked only as the master", same, Checks::SpinDownProcedures,
       [] {
         describe_and_park();
         port_out(kPrimaryBase + kRegisterSectorNumber, 0xAA);
         port_out(kPrimaryBase + kRegisterDriveHead, kDriveHeadFixedBits | kDriveHeadSlave);
         port_in(kPrimaryBase + kRegisterStatus);
         port_out(kPrimaryBase + kRegisterCommand, kCommandStandbyImmediate);
       }, "out 0x1F7 0xE0: a power command goes only to a drive that described itself"},
      // What the program does once for each drive, in a whole run.
      {"IDENTIFY twice to a drive in a run", same, Checks::TypedRun,
       [] {
         select_primary_master();
         identify_drive();
         identify_drive();
       }, "out 0x1F7 0xEC: IDENTIFY DEVICE goes at most once to a drive in a run"},
      {"IDENTIFY twice to a drive in procedures driven one at a time", same, Checks::Procedures,
       [] {
         select_primary_master();
         identify_drive();
         identify_drive();
       }, nullptr},
      {"SEEK twice to a drive under /S", same, Checks::SpinDownRun,
       [] {
         describe_and_park();
         park_drive();
       }, "out 0x1F7 0x70: SEEK goes at most once to a drive under /A and /S"},
      {"SEEK twice to a drive that the typed command line names twice", same, Checks::TypedRun,
       [] {
         select_primary_master();
         park_drive();
         park_drive();
       }, nullptr},
      {"a SEEK to each drive of a controller under /S", same, Checks::SpinDownRun,
       [] {
         describe_and_park();
         drive_state.drive_select = 1;
         park_drive();
       }, nullptr},
  };
  for (const auto& c : cases) {
    sim::MachineConfig machine = sim::default_machine();
    c.drive(machine.primary.master);
    boot(machine);
    if (c.checks == Checks::TypedRun || c.checks == Checks::SpinDownRun) {
      pc().safety().start_program(&drive_state.port_base, false);
    }
    if (c.checks == Checks::SpinDownProcedures || c.checks == Checks::SpinDownRun) {
      pc().safety().allow_power_commands();
    }
    if (c.checks == Checks::SpinDownRun) {
      pc().safety().expect_one_seek_per_drive();
    }
    const ViolationCatcher catcher;
    c.accesses();
    if (c.says == nullptr) {
      EXPECT_TRUE(catcher.violations().empty()) << c.name << ": " << catcher.violations()[0];
      continue;
    }
    // The first access that breaks the rule is named; the PC of these tests
    // lets the accesses after it go on.
    ASSERT_FALSE(catcher.violations().empty()) << c.name;
    EXPECT_TRUE(mentions(catcher.violations()[0], c.says)) << c.name << ": "
                                                           << catcher.violations()[0];
  }
}

}  // namespace
