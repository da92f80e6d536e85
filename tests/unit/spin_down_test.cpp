// /S, whole runs from load to exit: every disk that /A parks writes out its
// cache and spins down, as far as its description offers FLUSH CACHE and
// STANDBY IMMEDIATE, and says so below the pictures.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/runner.h"
#include "parking/identify_drive.h"
#include "parking/spin_down.h"
#include "platform/ata_registers.h"
#include "support/screen_text.h"

namespace {

using Lines = std::vector<std::string>;

// The trace as lines, each run of repeats as one: a drive that never
// finishes leaves millions of status reads.
Lines condensed_trace(const sim::Trace& trace) {
  Lines lines;
  for (const sim::TraceEntry& entry : trace.entries()) {
    lines.push_back(sim::Trace::line(entry));
  }
  return lines;
}

struct Outcome {
  RunResult result;
  Lines trace;
  std::vector<uint8_t> page;
  bool spun_down[4];
};

Outcome run(const std::vector<std::string>& arguments, const sim::MachineConfig& machine) {
  sim::Pc pc(machine);
  pc.type("\r");
  Outcome outcome;
  outcome.result = run_program(pc, arguments);
  pc.flush_status_reads();
  outcome.trace = condensed_trace(pc.trace());
  outcome.page = pc.screen().page();
  for (int place = 0; place < 4; ++place) {
    sim::AtaChannel& channel = place < 2 ? pc.primary() : pc.secondary();
    outcome.spun_down[place] = channel.drive(place & 1).spun_down();
  }
  return outcome;
}

// The rows below the pictures, as the key wait shows them.
struct StatusRows {
  std::string drive1;
  std::string drive2;
};

StatusRows rows_at_key_wait(const sim::MachineConfig& machine) {
  sim::Pc pc(machine);
  StatusRows rows;
  pc.key_source = [&pc, &rows](uint8_t& code) {
    rows.drive1 = row_text(pc.screen(), 21);
    rows.drive2 = row_text(pc.screen(), 22);
    code = '\r';
    return true;
  };
  run_program(pc, {"/S"});
  return rows;
}

// The commands written to the controller at `base`, in order.
Lines commands(const Lines& trace, uint16_t base) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "out 0x%03X ", base + kRegisterCommand);
  Lines found;
  for (const std::string& line : trace) {
    if (line.rfind(prefix, 0) == 0) found.push_back(line.substr(sizeof "out 0x1F7 " - 1));
  }
  return found;
}

sim::MachineConfig with_primary_master(const std::function<void(sim::DriveConfig&)>& change) {
  sim::MachineConfig machine = sim::default_machine();
  change(machine.primary.master);
  return machine;
}

TEST(SpinDownTest, OnTheFourDiskPcEachDiskIsParkedThenSpunDownOnceAndLeftAlone) {
  const Outcome got = run({"/S"}, sim::default_machine());
  EXPECT_TRUE(got.result.violation.empty()) << got.result.violation;
  EXPECT_EQ(got.result.exit_status, 0);
  // Each place is asked, then parked, then flushed and stopped: SEEK, E7h
  // and E0h once each, and no command after the E0h of each drive.
  const Lines each = {"0xEC", "0xEC", "0x70", "0x70", "0xE7", "0xE0", "0xE7", "0xE0"};
  EXPECT_EQ(commands(got.trace, kPrimaryBase), each);
  EXPECT_EQ(commands(got.trace, kSecondaryBase), each);
  for (int place = 0; place < 4; ++place) {
    EXPECT_TRUE(got.spun_down[place]) << place;
  }
  const StatusRows rows = rows_at_key_wait(sim::default_machine());
  EXPECT_EQ(rows.drive1, std::string(16, ' ') + "p1 spun down" + std::string(17, ' ') +
                             "s1 spun down");
  EXPECT_EQ(rows.drive2, std::string(16, ' ') + "p2 spun down" + std::string(17, ' ') +
                             "s2 spun down");
}

TEST(SpinDownTest, ItsScreensKeysAndErrorlevelAreThoseOfParkingAllButForTheRowsBelow) {
  sim::MachineConfig machine = sim::default_machine();
  machine.secondary.slave.fault = sim::Fault::Error;  // a park that fails
  const Outcome all = run({"/A"}, machine);
  const Outcome spun = run({"/S"}, machine);
  EXPECT_EQ(spun.result.exit_status, 1) << "the failed park counts, the spin-downs do not";
  EXPECT_EQ(spun.result.exit_status, all.result.exit_status);
  EXPECT_TRUE(spun.page == all.page) << "the closing screens differ";
  EXPECT_EQ(commands(spun.trace, kSecondaryBase),
            (Lines{"0xEC", "0xEC", "0x70", "0x70", "0xE7", "0xE0"}))
      << "nothing goes to the disk whose park failed";
  const StatusRows rows = rows_at_key_wait(machine);
  EXPECT_EQ(rows.drive2, std::string(16, ' ') + "p2 spun down") << "no line for s2";
}

TEST(SpinDownTest, EachDiskTellsWhatBecameOfIt) {
  using sim::PowerAnswer;
  const struct {
    const char* name;
    std::function<void(sim::DriveConfig&)> change;
    Lines commands;  // to p1, after its SEEK
    const char* line;
    bool spun_down;
    bool holds_p2 = false;  // p1 stays busy: p2 is not selected, and gets nothing
  } cases[] = {
      {"both commands carried out", [](sim::DriveConfig&) {}, {"0xE7", "0xE0"},
       "p1 spun down", true},
      {"FLUSH CACHE refused: no STANDBY after it",
       [](sim::DriveConfig& d) { d.flush_cache = PowerAnswer::Aborts; }, {"0xE7"},
       "p1 FLUSH refused: 51h 4h", false},
      {"STANDBY IMMEDIATE refused",
       [](sim::DriveConfig& d) { d.standby_immediate = PowerAnswer::Aborts; }, {"0xE7", "0xE0"},
       "p1 STANDBY refused: 51h 4h", false},
      {"FLUSH CACHE never finishes",
       [](sim::DriveConfig& d) { d.flush_cache = PowerAnswer::NeverFinishes; }, {"0xE7"},
       "p1 FLUSH: no answer", false, true},
      {"STANDBY IMMEDIATE never finishes",
       [](sim::DriveConfig& d) { d.standby_immediate = PowerAnswer::NeverFinishes; },
       {"0xE7", "0xE0"}, "p1 STANDBY: no answer", false, true},
      {"no power management: flushed, not stopped",
       [](sim::DriveConfig& d) { d.feature_sets = 0x4000; }, {"0xE7"},
       "p1: no standby command", false},
      {"neither command offered",
       [](sim::DriveConfig& d) { d.feature_sets = 0; d.command_sets = 0; }, {},
       "p1: no standby command", false},
      {"no FLUSH CACHE: stopped at once",
       [](sim::DriveConfig& d) { d.command_sets = 0x4000; }, {"0xE0"}, "p1 spun down", true},
      {"ATA/ATAPI-4 in word 80 names STANDBY IMMEDIATE",
       [](sim::DriveConfig& d) { d.feature_sets = 0x4000; d.major_version = 0x00F0; },
       {"0xE7", "0xE0"}, "p1 spun down", true},
  };
  for (const auto& c : cases) {
    const sim::MachineConfig machine = with_primary_master(c.change);
    const Outcome got = run({"/S"}, machine);
    EXPECT_TRUE(got.result.violation.empty()) << c.name << ": " << got.result.violation;
    EXPECT_EQ(got.result.exit_status, 0) << c.name << ": every disk was parked";
    // The primary's commands: two IDENTIFY, two SEEK, then p1's, then p2's.
    Lines primary = {"0xEC", "0xEC", "0x70", "0x70"};
    primary.insert(primary.end(), c.commands.begin(), c.commands.end());
    if (!c.holds_p2) {
      primary.insert(primary.end(), {"0xE7", "0xE0"});
    }
    EXPECT_EQ(commands(got.trace, kPrimaryBase), primary) << c.name;
    EXPECT_EQ(got.spun_down[0], c.spun_down) << c.name;
    EXPECT_EQ(got.spun_down[1], !c.holds_p2) << c.name << ": p2 goes on as usual";
    const StatusRows rows = rows_at_key_wait(machine);
    EXPECT_EQ(rows.drive1.rfind(std::string(16, ' ') + c.line + " ", 0), 0U)
        << c.name << ": " << rows.drive1;
    const std::string p2_line = c.holds_p2 ? "p2: other drive stays busy" : "p2 spun down";
    EXPECT_EQ(rows.drive2.rfind(std::string(16, ' ') + p2_line + " ", 0), 0U)
        << c.name << ": " << rows.drive2;
  }
}

// A drive still busy once its wait is over holds its controller: a select
// written then is lost, and a command would go to that drive again. Here
// p1's STANDBY IMMEDIATE outlasts the wait for it and ends while p2 waits
// its turn: p2 is selected only then, and p1 gets nothing more.
TEST(SpinDownTest, TheNextDriveIsSelectedOnlyOnceTheOneBeforeIsFree) {
  const sim::MachineConfig machine = with_primary_master([](sim::DriveConfig& d) {
    // The wait for STANDBY reads the status 4 + 36,600 x 1,025 times; half
    // a million reads more and p1 is done.
    d.standby_busy_reads = 38000000;
  });
  const Outcome got = run({"/S"}, machine);
  EXPECT_TRUE(got.result.violation.empty()) << got.result.violation;
  EXPECT_EQ(commands(got.trace, kPrimaryBase),
            (Lines{"0xEC", "0xEC", "0x70", "0x70", "0xE7", "0xE0", "0xE7", "0xE0"}));
  EXPECT_TRUE(got.spun_down[0]) << "p1 was not woken by p2's commands";
  EXPECT_TRUE(got.spun_down[1]) << "p2 got its own commands";
  const StatusRows rows = rows_at_key_wait(machine);
  EXPECT_EQ(rows.drive1.rfind(std::string(16, ' ') + "p1 STANDBY: no answer ", 0), 0U)
      << rows.drive1;
  EXPECT_EQ(rows.drive2.rfind(std::string(16, ' ') + "p2 spun down ", 0), 0U) << rows.drive2;
}

TEST(SpinDownTest, TheDescriptionSaysWhichCommandsTheDriveHas) {
  const struct {
    uint16_t word80, word82, word83, word0, word217;
    uint8_t offered;
  } cases[] = {
      {0x0000, 0x4008, 0x5000, 0x0040, 0, kOffersFlushCache | kOffersStandby},
      {0x0000, 0x0008, 0x1000, 0x0040, 0, kOffersStandby},  // word 83 not valid (bits 15-14 00b)
      {0x0000, 0x0000, 0x9000, 0x0040, 0, 0},               // bits 15-14 10b: not valid either
      {0x0000, 0xFFFF, 0xFFFF, 0x0040, 0, 0},               // FFFFh says nothing
      {0x00F0, 0x0000, 0x0000, 0x0040, 0, kOffersStandby},  // QEMU: ATA/ATAPI-4 to -7
      {0x0010, 0x0000, 0x0000, 0x0040, 0, kOffersStandby},  // ATA/ATAPI-4 alone
      {0x000E, 0x0000, 0x0000, 0x0040, 0, 0},               // ATA-1 to ATA-3 only
      {0xFFFF, 0x0000, 0x0000, 0x0040, 0, 0},
      {0x00F0, 0x4008, 0x5000, 0x848A, 0, 0},  // a CompactFlash card
      {0x00F0, 0x4008, 0x5004, 0x0040, 0, 0},  // a CompactFlash card by word 83
      {0x00F0, 0x4008, 0x5000, 0x0040, 1, 0},  // solid state
  };
  for (const auto& c : cases) {
    for (uint16_t& word : identify_words) word = 0;
    identify_words[kIdentifyConfiguration] = c.word0;
    identify_words[kIdentifyMajorVersion] = c.word80;
    identify_words[kIdentifyFeatureSets] = c.word82;
    identify_words[kIdentifyCommandSets] = c.word83;
    identify_words[kIdentifyRotationRate] = c.word217;
    EXPECT_EQ(offered_power_commands(), c.offered)
        << std::hex << c.word80 << " " << c.word82 << " " << c.word83 << " " << c.word0;
  }
}

TEST(SpinDownTest, OnlyTheSwitchAloneSpinsDown) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"/A"}, {"/S", "p11024"}, {"p11999"}, {"/I"}}) {
    const Outcome got = run(arguments, sim::default_machine());
    for (const std::string& line : got.trace) {
      EXPECT_TRUE(line != "out 0x1F7 0xE7" && line != "out 0x1F7 0xE0") << arguments[0];
    }
  }
  EXPECT_EQ(commands(run({"/s"}, sim::default_machine()).trace, kPrimaryBase).size(), 8U)
      << "either case";
}

}  // namespace
