// The command lines of one switch, whole runs from load to exit: /? and its
// spellings show the usage, /I lists the drives on standard output, /A parks
// every hard disk found at its last cylinder as the typed command line would.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/runner.h"
#include "platform/ata_registers.h"
#include "screens/screen_images.h"
#include "support/screen_text.h"

namespace {

using Arguments = std::vector<std::string>;
using Lines = std::vector<std::string>;

// What one run left behind, for comparing two runs.
struct Outcome {
  RunResult result;
  std::vector<uint8_t> page;
  int cursor_column;
  int cursor_row;
  uint8_t cursor_start;
  Lines trace;
  std::string printed;  // standard output, when redirected
};

Outcome run(const Arguments& arguments, const std::string& keys,
            const sim::MachineConfig& machine = sim::default_machine(), bool redirect = false) {
  sim::Pc pc(machine);
  pc.type(keys);
  if (redirect) {
    pc.redirect_output();
  }
  Outcome outcome;
  outcome.result = run_program(pc, arguments);
  pc.flush_status_reads();
  outcome.page = pc.screen().page();
  outcome.cursor_column = pc.screen().cursor_column();
  outcome.cursor_row = pc.screen().cursor_row();
  outcome.cursor_start = pc.screen().cursor_start();
  outcome.trace = pc.trace().lines();
  outcome.printed = pc.redirected_text();
  return outcome;
}

std::string listing(const sim::MachineConfig& machine = sim::default_machine()) {
  return run({"/I"}, "", machine, true).printed;
}

// The calls into DOS the program makes at its start, before any port access.
Lines start_up_calls(const Lines& trace) {
  Lines calls;
  for (const std::string& line : trace) {
    if (line.rfind("int ", 0) != 0) break;
    calls.push_back(line);
  }
  return calls;
}

bool asks(const Outcome& outcome) {
  for (const std::string& line : outcome.trace) {
    if (line == "out 0x1F7 0xEC" || line == "out 0x177 0xEC") return true;
  }
  return false;
}

void expect_same_screens(const Outcome& got, const Outcome& want) {
  EXPECT_EQ(got.result.ending, want.result.ending);
  EXPECT_EQ(got.result.exit_status, want.result.exit_status);
  EXPECT_TRUE(got.page == want.page) << "the screens differ";
  EXPECT_EQ(got.cursor_column, want.cursor_column);
  EXPECT_EQ(got.cursor_row, want.cursor_row);
  EXPECT_EQ(got.cursor_start, want.cursor_start);
}

// A machine with a kind of place at each place.
sim::MachineConfig mixed_machine() {
  sim::MachineConfig machine = sim::default_machine();
  machine.primary.master.cylinders = 1024;
  machine.primary.master.model = "FIRST DISK";
  machine.primary.master.firmware = "A1";
  machine.primary.slave = sim::DriveConfig{};
  machine.secondary.master.type = sim::DeviceType::Cdrom;
  machine.secondary.slave.cylinders = 615;
  machine.secondary.slave.heads = 4;
  machine.secondary.slave.sectors = 17;
  return machine;
}

TEST(SwitchesTest, HelpIsTheUsageOfAnEmptyCommandLine) {
  for (const char* keys : {"", "\r"}) {
    const Outcome usage = run({}, keys);
    for (const char* help : {"/?", "/h", "/H", "-?", "-h"}) {
      SCOPED_TRACE(std::string(help) + " keys " + std::to_string(std::string(keys).size()));
      const Outcome got = run({help}, keys);
      expect_same_screens(got, usage);
      // The start-up questions to DOS and nothing else: no port is touched.
      EXPECT_EQ(got.trace, usage.trace);
      EXPECT_FALSE(got.trace.empty());
      EXPECT_EQ(start_up_calls(got.trace), got.trace);
    }
  }
}

TEST(SwitchesTest, AnythingElseStaysAnArgumentToPark) {
  // Each is refused as before: the status screen with "invalid argument",
  // the key wait, errorlevel 2, and no drive asked.
  const struct {
    Arguments arguments;
    const char* printed;
  } cases[] = {
      {{"/A", "p11024"}, "invalid argument /A"},
      {{"/I", "p11024"}, "invalid argument /I"},
      {{"/?", "/?"}, "invalid argument /?"},
      {{"p11024", "/A"}, "invalid argument /A"},
      {{"-H"}, "invalid argument -H"},
      {{"/X"}, "invalid argument /X"},
      {{"/AA"}, "invalid argument /AA"},
      {{"A"}, "invalid argument A"},
      {{"\\A"}, "invalid argument \\A"},
      {{"/\x1f"}, "invalid argument /\x1f"},  // folded to lower case it reads "/?"
      {{"/\x01"}, "invalid argument /\x01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printed);
    const Outcome got = run(c.arguments, "");
    EXPECT_FALSE(asks(got));
    sim::Pc pc;
    pc.redirect_output();
    pc.type("\r");
    run_program(pc, c.arguments);
    EXPECT_NE(pc.redirected_text().find(std::string(c.printed) + " \r\n"), std::string::npos);
    const Outcome ended = run(c.arguments, "\r");
    EXPECT_EQ(ended.result.exit_status, 2);
    EXPECT_TRUE(ended.page == std::vector<uint8_t>(kPaintedClosingScreen.bytes,
                                                   kPaintedClosingScreen.bytes + 4000));
  }
}

TEST(SwitchesTest, TheListingNamesEachPlaceAndTheCommandLineThatParksThem) {
  EXPECT_EQ(listing(mixed_machine()),
            "p1  hard disk FIRST DISK, firmware A1\r\n"
            "    1024 cylinders, 16 heads, 63 sectors\r\n"
            "p2  no drive\r\n"
            "s1  ATAPI device (CD-ROM)\r\n"
            "s2  hard disk SIMULATED DISK, firmware 1.0\r\n"
            "    615 cylinders, 4 heads, 17 sectors\r\n"
            "\r\n"
            "Parks them all:\r\n"
            "VELDOR p11023 s2614\r\n");
  EXPECT_EQ(listing(),
            "p1  hard disk SIMULATED DISK, firmware 1.0\r\n    2000 cylinders, 16 heads, 63 sectors\r\n"
            "p2  hard disk SIMULATED DISK, firmware 1.0\r\n    2000 cylinders, 16 heads, 63 sectors\r\n"
            "s1  hard disk SIMULATED DISK, firmware 1.0\r\n    2000 cylinders, 16 heads, 63 sectors\r\n"
            "s2  hard disk SIMULATED DISK, firmware 1.0\r\n    2000 cylinders, 16 heads, 63 sectors\r\n"
            "\r\nParks them all:\r\nVELDOR p11999 p21999 s11999 s21999\r\n");
}

TEST(SwitchesTest, TheListingIsTextOnly) {
  // No picture, no key, the cursor as found; on the console the text goes
  // where the cursor stood.
  const Outcome got = run({"/i"}, "", mixed_machine());
  EXPECT_EQ(got.result.ending, sim::Unwind::None);
  EXPECT_EQ(got.result.exit_status, 0);
  EXPECT_EQ(got.cursor_start, 6);
  sim::Pc pc(mixed_machine());
  run_program(pc, {"/i"});
  EXPECT_EQ(row_text(pc.screen(), 1), "p1  hard disk FIRST DISK, firmware A1");
  EXPECT_EQ(row_text(pc.screen(), 9), "VELDOR p11023 s2614");
  EXPECT_EQ(pc.screen().cursor_row(), 10);
}

TEST(SwitchesTest, ACylinderCountTheArgumentCannotTakeIsNoArgument) {
  const char* const kTooMany = "    left out: over 32768 cylinders, park it by hand\r\n";
  const char* const kTooFew = "    left out: under 2 cylinders, park it by hand\r\n";
  const struct {
    uint32_t cylinders;
    const char* left_out;  // the listing's line, nullptr when it gets an argument
    const char* command;
  } cases[] = {
      {2, nullptr, "VELDOR p11"},
      {32768, nullptr, "VELDOR p132767"},
      {32769, kTooMany, nullptr},
      {65535, kTooMany, nullptr},
      {1, kTooFew, nullptr},
      {0, kTooFew, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cylinders);
    sim::MachineConfig machine;
    machine.primary.bus = sim::Bus::Normal;
    machine.primary.master = sim::healthy_disk(c.cylinders);
    const Outcome got = run({"/I"}, "", machine, true);
    const std::string geometry = std::to_string(c.cylinders) + " cylinders, 16 heads, 63 sectors\r\n";
    EXPECT_NE(got.printed.find("p1  hard disk SIMULATED DISK, firmware 1.0\r\n    " + geometry +
                               (c.left_out != nullptr ? c.left_out : "") + "p2  "),
              std::string::npos)
        << got.printed;
    // A hard disk listed is never followed by "No hard disk found.".
    EXPECT_EQ(got.printed.find("No hard disk found."), std::string::npos) << got.printed;
    if (c.command != nullptr) {
      EXPECT_NE(got.printed.find("\r\nParks them all:\r\n" + std::string(c.command) + "\r\n"),
                std::string::npos);
      EXPECT_EQ(got.result.exit_status, 0);
    } else {
      EXPECT_EQ(got.printed.find("Parks"), std::string::npos) << "no command line to offer";
      EXPECT_EQ(got.result.exit_status, 1);
    }
  }
}

TEST(SwitchesTest, ADiskLeftOutCountsAsNotParked) {
  // The disk that /A cannot name is shown as not parked where a failed
  // park would be, and the verdict and errorlevel 1 follow; it gets no
  // command. The others are parked as before.
  const struct {
    const char* name;
    uint32_t p1_cylinders;
    uint32_t s2_cylinders;
  } cases[] = {
      {"a disk with too many cylinders beside one that parks", 40000, 615},
      {"a disk with no geometry beside one that parks", 0, 615},
      {"the only disk has no geometry", 0, 0},
      {"both disks have too many cylinders", 32769, 65535},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::MachineConfig machine;
    machine.primary.bus = sim::Bus::Normal;
    machine.primary.master = sim::healthy_disk(c.p1_cylinders);
    machine.secondary.bus = sim::Bus::Normal;
    if (c.s2_cylinders != 0) {
      machine.secondary.slave = sim::healthy_disk(c.s2_cylinders);
    }
    const Outcome ended = run({"/A"}, "\r", machine);
    EXPECT_EQ(ended.result.exit_status, 1);
    sim::Pc pc(machine);
    run_program(pc, {"/A"});
    EXPECT_EQ(text_at(pc.screen(), 16, 11, 12), "NOT PARKED! ");
    EXPECT_EQ(row_text(pc.screen(), 25).substr(26), "ALL DRIVES WERE NOT PARKED!!!");
    const bool s2_parks = c.s2_cylinders >= 2 && c.s2_cylinders <= 32768;
    const bool s2_left_out = c.s2_cylinders != 0 && !s2_parks;
    EXPECT_EQ(text_at(pc.screen(), 62, 12, 3), s2_parks ? std::to_string(c.s2_cylinders - 1) : "0  ");
    EXPECT_EQ(text_at(pc.screen(), 45, 13, 11), s2_left_out ? "NOT PARKED!" : "           ");
    pc.flush_status_reads();
    for (const std::string& line : pc.trace().lines()) {
      EXPECT_NE(line, "out 0x1F7 0x70") << "no SEEK to the disk left out";
    }
  }
}

TEST(SwitchesTest, TheErrorlevelSaysWhetherADiskWasFound) {
  sim::MachineConfig no_disk = mixed_machine();
  no_disk.primary.master.identify = sim::IdentifyAnswer::Aborts;
  no_disk.secondary.slave.busy_reads_at_power_on = sim::kForever;
  sim::MachineConfig no_controllers;
  sim::MachineConfig secondary_only;
  secondary_only.secondary = sim::default_machine().secondary;
  const struct {
    const char* name;
    const sim::MachineConfig& machine;
    int exit_status;
  } cases[] = {
      {"disks", mixed_machine(), 0},
      {"a disk on the secondary controller only", secondary_only, 0},
      {"controllers but no disk", no_disk, 1},
      {"no controller", no_controllers, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run({"/I"}, "", c.machine, true).result.exit_status, c.exit_status);
    const Outcome parked = run({"/A"}, "\r", c.machine, true);
    EXPECT_EQ(parked.result.exit_status, c.exit_status);
    if (c.exit_status != 0) {
      EXPECT_EQ(parked.printed, "No hard disk found.\r\n");
      EXPECT_EQ(parked.cursor_start, 6) << "no picture, the cursor untouched";
      EXPECT_EQ(parked.page, sim::Pc(c.machine).screen().page());
    }
  }
  EXPECT_EQ(listing(no_disk),
            "p1  refused IDENTIFY (older drive)\r\np2  no drive\r\n"
            "s1  ATAPI device (CD-ROM)\r\ns2  busy, not asked\r\n\r\nNo hard disk found.\r\n");
  EXPECT_EQ(listing(no_controllers),
            "p1  no controller\r\np2  no controller\r\ns1  no controller\r\n"
            "s2  no controller\r\n\r\nNo hard disk found.\r\n");
}

// Drives that answer IDENTIFY with words that describe no hard disk: one
// that goes on asking for reads after the 256 words, and a packet device's
// description (word 0 bit 15 set). Neither is parked, and no more than the
// 256 words are read from either.
TEST(SwitchesTest, DescriptionsOfNoHardDiskAreNotParked) {
  sim::MachineConfig machine;
  machine.primary.bus = sim::Bus::Normal;
  machine.primary.master = sim::healthy_disk();
  machine.primary.master.identify = sim::IdentifyAnswer::DataRequestStays;
  machine.primary.slave = sim::healthy_disk();
  machine.primary.slave.identify = sim::IdentifyAnswer::NotAta;
  EXPECT_EQ(listing(machine),
            "p1  gave no description\r\n"
            "p2  ATAPI device (CD-ROM)\r\n"
            "s1  no controller\r\ns2  no controller\r\n\r\nNo hard disk found.\r\n");
  const Outcome parked = run({"/A"}, "\r", machine, true);
  EXPECT_EQ(parked.result.exit_status, 1);
  EXPECT_EQ(parked.result.violation, "");
  EXPECT_EQ(parked.printed, "No hard disk found.\r\n");
  for (const std::string& line : parked.trace) {
    EXPECT_NE(line, "out 0x1F7 0x70") << "no SEEK";
  }
}

// The scan selects each drive with head 0 (A0h master, B0h slave), and the
// master again after each slave; /A then parks with the same bytes.
TEST(SwitchesTest, TheScanSelectsEachDriveWithHeadZero) {
  const Lines scan = {"out 0x1F6 0xA0", "out 0x1F6 0xB0", "out 0x1F6 0xA0",
                      "out 0x176 0xA0", "out 0x176 0xB0", "out 0x176 0xA0"};
  Lines scan_and_parks = scan;
  for (const char* select : {"out 0x1F6 0xA0", "out 0x1F6 0xB0", "out 0x176 0xA0",
                             "out 0x176 0xB0"}) {
    scan_and_parks.push_back(select);
  }
  const struct {
    const char* command;
    const Lines& selects;
  } cases[] = {{"/I", scan}, {"/A", scan_and_parks}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    Lines selects;
    for (const std::string& line : run({c.command}, "\r").trace) {
      if (line.rfind("out 0x1F6 ", 0) == 0 || line.rfind("out 0x176 ", 0) == 0) {
        selects.push_back(line);
      }
    }
    EXPECT_EQ(selects, c.selects);
  }
}

Lines without_status_values(Lines lines) {
  for (std::string& line : lines) {
    if (line.rfind("in 0x1F7 ", 0) == 0 || line.rfind("in 0x177 ", 0) == 0) {
      line.resize(8);
    }
  }
  return lines;
}

// The command line the listing offers, as arguments.
Arguments offered(const sim::MachineConfig& machine) {
  const std::string text = listing(machine);
  const size_t at = text.find("VELDOR ");
  Arguments arguments;
  std::string rest = text.substr(at + 7, text.size() - at - 9);
  for (size_t space; (space = rest.find(' ')) != std::string::npos; rest = rest.substr(space + 1)) {
    arguments.push_back(rest.substr(0, space));
  }
  arguments.push_back(rest);
  return arguments;
}

TEST(SwitchesTest, ParkingAllIsTheOfferedCommandLineTyped) {
  sim::MachineConfig failing = mixed_machine();
  failing.secondary.slave.fault = sim::Fault::Error;
  sim::MachineConfig slave_only;
  slave_only.primary.bus = sim::Bus::Normal;
  slave_only.primary.slave = sim::healthy_disk(969);
  const struct {
    const char* name;
    const sim::MachineConfig& machine;
    Arguments typed;
  } cases[] = {
      {"four disks", sim::default_machine(), {"p11999", "p21999", "s11999", "s21999"}},
      {"a place of each kind", mixed_machine(), {"p11023", "s2614"}},
      {"a disk that fails its SEEK", failing, {"p11023", "s2614"}},
      {"a slave without a master", slave_only, {"p2968"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(offered(c.machine), c.typed);
    for (const char* keys : {"", "\r", " \r", "  "}) {
      const Outcome typed = run(c.typed, keys, c.machine);
      const Outcome parked = run({"/a"}, keys, c.machine);
      expect_same_screens(parked, typed);
      // Both start with the same calls into DOS. After the questions to the
      // drives the ports see what the typed command line gives them; only a
      // status read before a select may find another drive selected than on
      // a fresh PC.
      const Lines calls = start_up_calls(typed.trace);
      ASSERT_FALSE(calls.empty());
      EXPECT_EQ(start_up_calls(parked.trace), calls);
      const Lines typed_ports(typed.trace.begin() + static_cast<long>(calls.size()),
                              typed.trace.end());
      const Lines parked_ports(parked.trace.begin() + static_cast<long>(calls.size()),
                               parked.trace.end());
      ASSERT_GE(parked_ports.size(), typed_ports.size());
      EXPECT_EQ(without_status_values(Lines(
                    parked_ports.end() - static_cast<long>(typed_ports.size()), parked_ports.end())),
                without_status_values(typed_ports));
    }
  }
}

TEST(SwitchesTest, ParkingAllOnTheFourDiskPcParksEachAtItsLastCylinder) {
  sim::Pc pc;
  run_program(pc, {"/A"});
  for (const auto& [column, row] : {std::pair{33, 10}, {33, 12}, {62, 10}, {62, 12}}) {
    EXPECT_EQ(text_at(pc.screen(), column, row, 5), "1999 ") << column << "," << row;
  }
  EXPECT_EQ(row_text(pc.screen(), 25), "") << "no verdict";
}

}  // namespace
