// How the scan of /I, /A and /S finds the drives when the channels are not
// as a fresh PC leaves them: a drive select left by an earlier program, a
// drive that stays busy, a slave without a master that the BIOS counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/runner.h"
#include "support/run_outcome.h"
#include "support/screen_text.h"

namespace {

using Arguments = std::vector<std::string>;
using Lines = std::vector<std::string>;

using Outcome = RunOutcome;

// Runs the program on `pc`, its standard output to a file unless its
// results are to be read on the screen.
Outcome finish(sim::Pc& pc, const Arguments& arguments, bool redirect = true) {
  return run_and_read(pc, arguments, redirect);
}

// The run with ENTER at its key wait, and the screen as that wait shows it.
Outcome run_past_key_wait(sim::Pc& pc, const Arguments& arguments, sim::Screen* at_wait) {
  pc.key_source = [&pc, at_wait](uint8_t& code) {
    *at_wait = pc.screen();
    code = '\r';
    return true;
  };
  return finish(pc, arguments, false);
}

Outcome run(const sim::MachineConfig& machine, const Arguments& arguments) {
  sim::Pc pc(machine);
  pc.type("\r");
  return finish(pc, arguments);
}

bool wrote(const Outcome& outcome, const std::string& line) {
  for (const std::string& each : outcome.trace) {
    if (each == line) return true;
  }
  return false;
}

// One disk, the primary master; no secondary controller.
sim::MachineConfig one_disk() {
  sim::MachineConfig machine;
  machine.primary.bus = sim::Bus::Normal;
  machine.primary.master = sim::healthy_disk();
  return machine;
}

const char* const kOneDiskListing =
    "p1  hard disk SIMULATED DISK, firmware 1.0\r\n"
    "    2000 cylinders, 16 heads, 63 sectors, 1032 MB\r\n"
    "p2  no drive\r\ns1  no controller\r\ns2  no controller\r\n\r\n"
    "Parks them all:\r\nVELDOR p11999\r\n";

// p280 leaves the absent slave selected, and a channel whose selected drive
// is absent answers no register: a probe made before the select finds no
// controller there. The scan selects each drive first.
TEST(FindingDrivesTest, ADriveSelectLeftByAnEarlierRunHidesNothing) {
  EXPECT_EQ(run(one_disk(), {"/I"}).printed, kOneDiskListing);
  for (const char* command : {"/I", "/A", "/S"}) {
    SCOPED_TRACE(command);
    sim::Pc pc(one_disk());
    pc.type("\r");
    const RunResult earlier = run_program(pc, {"p280"});
    EXPECT_EQ(earlier.exit_status, 1) << "no drive 2 to park";
    const bool listing = std::string(command) == "/I";
    sim::Screen wait = pc.screen();
    const Outcome after = listing ? finish(pc, {command}) : run_past_key_wait(pc, {command}, &wait);
    EXPECT_EQ(after.result.exit_status, 0);
    if (listing) {
      EXPECT_EQ(after.printed, kOneDiskListing);
    } else {
      EXPECT_EQ(text_at(wait, 33, 10, 4), "1999") << "p1 parked";
      EXPECT_EQ(row_text(wait, 25), "") << "no verdict";
    }
  }
}

// The other drive of a controller that stays busy keeps its select and would
// answer in its place, and a park waits for it first: the place is not
// asked, not parked, and counts as not parked; the listing's command line
// leaves it out. Nothing waits for ever.
TEST(FindingDrivesTest, ADriveThatStaysBusyKeepsTheOtherOneOut) {
  const struct {
    const char* name;
    int busy;  // 0: the master, 1: the slave
    const char* listing;
    int column, row;  // where "NOT PARKED!" stands under /A
  } cases[] = {
      {"a master that stays busy", 0,
       "p1  busy, not asked\r\n"
       "p2  not asked\r\n    left out: the other drive stays busy\r\n",
       16, 13},
      {"a slave that stays busy", 1,
       "p1  hard disk SIMULATED DISK, firmware 1.0\r\n"
       "    2000 cylinders, 16 heads, 63 sectors, 1032 MB\r\n"
       "    left out: the other drive stays busy\r\n"
       "p2  busy, not asked\r\n",
       16, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::MachineConfig machine = sim::default_machine();
    sim::DriveConfig& busy = c.busy == 0 ? machine.primary.master : machine.primary.slave;
    busy.busy_reads_at_power_on = sim::kForever;
    const Outcome listed = run(machine, {"/I"});
    EXPECT_EQ(listed.result.exit_status, 0);
    EXPECT_EQ(listed.printed.substr(0, listed.printed.find("s1  ")), c.listing);
    EXPECT_NE(listed.printed.find("\r\nParks the others:\r\nVELDOR s11999 s21999\r\n"),
              std::string::npos)
        << listed.printed;
    for (const char* command : {"/A", "/S"}) {
      SCOPED_TRACE(command);
      sim::Pc pc(machine);
      sim::Screen wait = pc.screen();
      const Outcome parked = run_past_key_wait(pc, {command}, &wait);
      EXPECT_EQ(parked.result.violation, "");
      EXPECT_EQ(parked.result.exit_status, 1);
      EXPECT_EQ(text_at(wait, c.column, c.row, 11), "NOT PARKED!");
      EXPECT_EQ(text_at(wait, 62, 10, 4), "1999") << "the others parked";
      EXPECT_EQ(text_at(wait, 27, 25, 29), "ALL DRIVES WERE NOT PARKED!!!");
      EXPECT_FALSE(wrote(parked, "out 0x1F7 0x70")) << "no SEEK on the primary controller";
    }
  }
}

// The BIOS counts the disks that describe themselves too: a table goes to
// a primary drive without a description only for a disk it counts beyond
// those. QEMU's absent master refuses IDENTIFY, and SeaBIOS gives its first
// table to the slave.
TEST(FindingDrivesTest, ABiosTableGoesOnlyToADriveItCanBe) {
  const struct {
    const char* name;
    bool p1_refuses;  // else p1 is absent and answers as QEMU's does
    bool s2_disk;
    int hard_disks;
    const char* p1_line;
    const char* command;
  } cases[] = {
      {"a slave without a master, one disk counted", false, false, 1,
       "p1  refused IDENTIFY (older drive)", "VELDOR p2614"},
      {"two slaves without masters, two disks counted", false, true, 2,
       "p1  refused IDENTIFY (older drive)", "VELDOR p2614 s2614"},
      {"an older master and a slave, two disks counted", true, false, 2,
       "p1  older drive, by BIOS table", "VELDOR p1663 p2614"},
      {"an older master, a slave and s2, three counted", true, true, 3,
       "p1  older drive, by BIOS table", "VELDOR p1663 p2614 s2614"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::MachineConfig machine;
    machine.primary.bus = sim::Bus::Normal;
    machine.primary.absent_master = sim::AbsentMaster::PhantomMaster;
    machine.primary.slave = sim::healthy_disk(615);
    if (c.p1_refuses) {
      machine.primary.master = sim::healthy_disk(664);
      machine.primary.master.identify = sim::IdentifyAnswer::Aborts;
    }
    machine.secondary.bus = sim::Bus::Normal;
    machine.secondary.absent_master = sim::AbsentMaster::PhantomMaster;
    if (c.s2_disk) {
      machine.secondary.slave = sim::healthy_disk(615);
    }
    machine.bios.hard_disks = c.hard_disks;
    machine.bios.tables[0] = sim::bios_table(615, 4, 17, 663);
    machine.bios.tables[1] = sim::bios_table(615, 4, 17, 663);
    const Outcome listed = run(machine, {"/I"});
    EXPECT_EQ(listed.printed.substr(0, listed.printed.find("\r\n")), c.p1_line);
    EXPECT_NE(listed.printed.find(std::string("\r\nParks them all:\r\n") + c.command + "\r\n"),
              std::string::npos)
        << listed.printed;
    // /A parks what the listing names, and p1 only when it is there.
    sim::Pc pc(machine);
    sim::Screen wait = pc.screen();
    EXPECT_EQ(run_past_key_wait(pc, {"/A"}, &wait).result.exit_status, 0);
    EXPECT_EQ(text_at(wait, 33, 10, 3), c.p1_refuses ? "663" : "0  ");
    EXPECT_EQ(text_at(wait, 33, 12, 3), "614");
  }
}

}  // namespace
