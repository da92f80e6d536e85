// Whole runs on PCs with each kind of drive: older drives that give no
// description, parked by their BIOS tables; CompactFlash cards and
// solid-state drives, named and left alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/runner.h"
#include "support/run_outcome.h"
#include "support/screen_text.h"

namespace {

using Arguments = std::vector<std::string>;

using Ran = RunOutcome;

Ran run(const sim::MachineConfig& machine, const Arguments& arguments, bool redirect = true) {
  sim::Pc pc(machine);
  pc.type("\r");
  return run_and_read(pc, arguments, redirect);
}

bool has_line(const Ran& outcome, const std::string& line) {
  for (const std::string& each : outcome.trace) {
    if (each == line) return true;
  }
  return false;
}

using sim::bios_table;

// Two drives from before IDENTIFY on the primary controller, with the BIOS
// tables their setup filled; nothing on the secondary.
sim::MachineConfig mfm_machine() {
  sim::MachineConfig machine;
  machine.primary.bus = sim::Bus::Normal;
  // Their landing zones lie beyond the cylinders the BIOS type gives.
  machine.primary.master = sim::healthy_disk(670);
  machine.primary.master.identify = sim::IdentifyAnswer::Aborts;
  machine.primary.slave = sim::healthy_disk(821);
  machine.primary.slave.identify = sim::IdentifyAnswer::NoDataRequest;
  machine.bios.tables[0] = bios_table(615, 4, 17, 663);
  machine.bios.tables[1] = bios_table(820, 6, 17, 820);
  return machine;
}

TEST(KindsOfDriveTest, OlderDrivesAreParkedAtTheirBiosLandingZones) {
  const sim::MachineConfig machine = mfm_machine();
  EXPECT_EQ(run(machine, {"/I"}).printed,
            "p1  older drive, by BIOS table\r\np2  older drive, by BIOS table\r\n"
            "s1  no controller\r\ns2  no controller\r\n"
            "BIOS disk 80h: 615 cylinders, 4 heads, 17 sectors, landing zone 663\r\n"
            "BIOS disk 81h: 820 cylinders, 6 heads, 17 sectors, landing zone 820\r\n"
            "\r\nParks them all:\r\nVELDOR p1663 p2820\r\n");
  const Ran parked = run(machine, {"/A"}, false);
  const Ran typed = run(machine, {"p1663", "p2820"}, false);
  EXPECT_EQ(parked.result.exit_status, 0);
  EXPECT_TRUE(parked.page == typed.page) << "the screen of the typed command line";
  sim::Pc pc(machine);
  run_program(pc, {"/A"});  // the keys run out at the key wait
  EXPECT_EQ(text_at(pc.screen(), 33, 10, 4), "663 ");
  EXPECT_EQ(text_at(pc.screen(), 33, 12, 4), "820 ");
}

TEST(KindsOfDriveTest, ATableIsTakenOnlyWhereTheBiosNumbersThatDrive) {
  const struct {
    const char* name;
    void (*change)(sim::MachineConfig&);
    const char* command_line;  // "" when there is nothing to park
  } cases[] = {
      {"both tables", [](sim::MachineConfig&) {}, "VELDOR p1663 p2820"},
      {"no table for 81h",
       [](sim::MachineConfig& m) { m.bios.tables[1] = sim::BiosDiskTable{}; }, "VELDOR p1663"},
      {"an absurd table for 80h",
       [](sim::MachineConfig& m) { m.bios.tables[0] = bios_table(615, 4, 99, 663); }, "VELDOR p2820"},
      {"no drive at p1: p2 is then 80h, not 81h",
       [](sim::MachineConfig& m) { m.primary.master = sim::DriveConfig{}; }, ""},
      {"a CD-ROM at p1",
       [](sim::MachineConfig& m) { m.primary.master.type = sim::DeviceType::Cdrom; }, ""},
      {"a hard disk that answers at p1: it keeps its own geometry",
       [](sim::MachineConfig& m) { m.primary.master.identify = sim::IdentifyAnswer::Description; },
       "VELDOR p1669 p2820"},
      {"the same drives on the secondary controller",
       [](sim::MachineConfig& m) {
         m.secondary = m.primary;
         m.primary = sim::ControllerConfig{};
       },
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::MachineConfig machine = mfm_machine();
    c.change(machine);
    const std::string printed = run(machine, {"/I"}).printed;
    const std::string wanted = *c.command_line != 0 ? std::string("\r\n") + c.command_line + "\r\n"
                                                    : "\r\nNo hard disk found.\r\n";
    ASSERT_GE(printed.size(), wanted.size()) << printed;
    EXPECT_EQ(printed.substr(printed.size() - wanted.size()), wanted) << printed;
  }
}

sim::DriveConfig card(sim::CompactFlash mark) {
  sim::DriveConfig drive = sim::healthy_disk(7936);
  drive.model = "SDCFH-004G";
  drive.compact_flash = mark;
  return drive;
}

TEST(KindsOfDriveTest, DrivesWithoutHeadsAreNamedAndLeftOut) {
  sim::MachineConfig machine;
  machine.primary.bus = sim::Bus::Normal;
  machine.primary.master = card(sim::CompactFlash::Configuration);
  machine.primary.slave = card(sim::CompactFlash::FeatureSet);
  machine.secondary.bus = sim::Bus::Normal;
  machine.secondary.master = sim::healthy_disk(1024);
  machine.secondary.slave = sim::healthy_disk(2000);
  machine.secondary.slave.model = "SSD";
  machine.secondary.slave.rotation_rate = 1;
  const Ran listed = run(machine, {"/I"});
  EXPECT_EQ(listed.result.exit_status, 0);
  EXPECT_EQ(listed.printed,
            "p1  CompactFlash card SDCFH-004G, firmware 1.0\r\n"
            "    7936 cylinders, 16 heads, 63 sectors, 4095 MB, no heads to park\r\n"
            "p2  CompactFlash card SDCFH-004G, firmware 1.0\r\n"
            "    7936 cylinders, 16 heads, 63 sectors, 4095 MB, no heads to park\r\n"
            "s1  hard disk SIMULATED DISK, firmware 1.0\r\n"
            "    1024 cylinders, 16 heads, 63 sectors, 528 MB\r\n"
            "s2  solid-state drive SSD, firmware 1.0\r\n"
            "    2000 cylinders, 16 heads, 63 sectors, 1032 MB, no heads to park\r\n"
            "\r\nParks them all:\r\nVELDOR s11023\r\n");
  // Not counted as not parked: all that has heads is parked.
  const Ran parked = run(machine, {"/A"}, false);
  EXPECT_EQ(parked.result.exit_status, 0);
  const Ran typed = run(machine, {"s11023"}, false);
  EXPECT_TRUE(parked.page == typed.page);
}

TEST(KindsOfDriveTest, WhenNoDriveHasHeadsThereIsNothingToPark) {
  sim::MachineConfig machine;
  machine.primary.bus = sim::Bus::Normal;
  machine.primary.master = card(sim::CompactFlash::Configuration);
  for (const char* command : {"/I", "/A"}) {
    SCOPED_TRACE(command);
    const Ran outcome = run(machine, {command});
    EXPECT_EQ(outcome.result.exit_status, 1) << "nothing parked, as with no drive at all";
    const std::string last = "Nothing to park.\r\n";
    ASSERT_GE(outcome.printed.size(), last.size());
    EXPECT_EQ(outcome.printed.substr(outcome.printed.size() - last.size()), last);
    EXPECT_EQ(outcome.page, sim::Pc(machine).screen().page()) << "no picture";
  }
}

TEST(KindsOfDriveTest, ATypedCylinderStillGoesToACard) {
  sim::MachineConfig machine;
  machine.primary.bus = sim::Bus::Normal;
  machine.primary.master = card(sim::CompactFlash::Configuration);
  const Ran outcome = run(machine, {"p1100"}, false);
  EXPECT_EQ(outcome.result.exit_status, 0);
  EXPECT_TRUE(has_line(outcome, "out 0x1F4 0x64"));
  EXPECT_TRUE(has_line(outcome, "out 0x1F7 0x70"));
}

}  // namespace

namespace {

// The lines /I gives for the BIOS's tables, between the places and the
// command line.
std::string bios_lines(const sim::MachineConfig& machine) {
  const std::string printed = run(machine, {"/I"}).printed;
  const size_t first = printed.find("BIOS disk");
  if (first == std::string::npos) return "";
  return printed.substr(first, printed.find("\r\n\r\n", first) + 2 - first);
}

TEST(KindsOfDriveTest, TheListingShowsTheTablesOfTheDisksTheBiosCounts) {
  sim::BiosDiskTable translated = bios_table(16383, 16, 63, 16383);
  translated.translated = true;
  translated.logical = {1024, 255, 63};
  const struct {
    const char* name;
    int hard_disks;
    sim::BiosDiskTable tables[2];
    const char* lines;
  } cases[] = {
      {"two tables", 2, {bios_table(615, 4, 17, 663), bios_table(820, 6, 17, 820)},
       "BIOS disk 80h: 615 cylinders, 4 heads, 17 sectors, landing zone 663\r\n"
       "BIOS disk 81h: 820 cylinders, 6 heads, 17 sectors, landing zone 820\r\n"},
      {"one disk counted", 1, {bios_table(615, 4, 17, 663), bios_table(820, 6, 17, 820)},
       "BIOS disk 80h: 615 cylinders, 4 heads, 17 sectors, landing zone 663\r\n"},
      {"none counted", 0, {bios_table(615, 4, 17, 663), {}}, ""},
      {"more counted than listed", 4, {bios_table(615, 4, 17, 663), {}},
       "BIOS disk 80h: 615 cylinders, 4 heads, 17 sectors, landing zone 663\r\n"},
      // Only 80h and 81h have a table: INT 4Bh, where 82h's would follow,
      // is a vector like any other.
      {"three counted", 3, {bios_table(615, 4, 17, 663), bios_table(820, 6, 17, 820)},
       "BIOS disk 80h: 615 cylinders, 4 heads, 17 sectors, landing zone 663\r\n"
       "BIOS disk 81h: 820 cylinders, 6 heads, 17 sectors, landing zone 820\r\n"},
      {"a translated table: the drive's own geometry", 1, {translated, {}},
       "BIOS disk 80h: 16383 cylinders, 16 heads, 63 sectors, landing zone 16383\r\n"},
      // A table of zeros describes no drive: it has no line. A table with
      // any geometry at all is shown as it stands.
      {"a table of zeros, then absurd values", 2,
       {bios_table(0, 0, 0, 0), bios_table(65535, 255, 255, 65535)},
       "BIOS disk 81h: 65535 cylinders, 255 heads, 255 sectors, landing zone 65535\r\n"},
      {"no cylinders, no heads or no sectors: no drive", 2,
       {bios_table(0, 4, 17, 663), bios_table(820, 0, 17, 820)}, ""},
      {"no sectors, and a table of one cylinder", 2,
       {bios_table(615, 4, 0, 663), bios_table(1, 1, 1, 0)},
       "BIOS disk 81h: 1 cylinders, 1 heads, 1 sectors, landing zone 0\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::MachineConfig machine;
    machine.primary.bus = sim::Bus::Normal;
    machine.primary.master = sim::healthy_disk(1024);
    machine.bios.hard_disks = c.hard_disks;
    machine.bios.tables[0] = c.tables[0];
    machine.bios.tables[1] = c.tables[1];
    EXPECT_EQ(bios_lines(machine), c.lines);
  }
}

}  // namespace

namespace {

TEST(KindsOfDriveTest, ADiskOver8GigabytesIsToldWhereItsLastCylinderLies) {
  const char* const kNote = "; parks itself at power off and /S\r\n";
  const struct {
    const char* name;
    uint32_t cylinders;
    uint16_t heads;
    uint64_t sectors_48;  // 0: words 60-61 by the geometry
    uint16_t rotation_rate;
    const char* last_cylinder;  // nullptr: no such line
  } cases[] = {
      {"160 GB", 16383, 16, 312581808, 0, "8455 MB"},
      {"8.4 GB, all within its cylinders", 16383, 16, 0, 0, nullptr},
      {"a cylinder more, still 8455 MB", 16383, 16, 16514064 + 1008, 0, nullptr},
      {"8456 MB", 16383, 16, 16515625, 0, "8455 MB"},
      {"16 GB within 32,768 cylinders", 32768, 16, 0, 0, nullptr},
      // 16,384 x 16 x 63 reaches 00FC 0000h sectors: past what a description's
      // geometry gives, so not a place that the note can name.
      {"a geometry past 16,383 cylinders", 16384, 16, 312581808, 0, nullptr},
      {"a disk whose geometry was cut to 2 GB", 4092, 16, 78165360, 0, "2111 MB"},
      {"a solid-state drive has no heads", 16383, 16, 312581808, 1, nullptr},
      {"left out: no command line to park it", 40000, 16, 312581808, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::MachineConfig machine;
    machine.primary.bus = sim::Bus::Normal;
    machine.primary.master = sim::healthy_disk(c.cylinders);
    machine.primary.master.heads = c.heads;
    // After it, an older drive parked by its BIOS table, which has no
    // description of its own: no line for it.
    machine.primary.slave = sim::healthy_disk(821);
    machine.primary.slave.identify = sim::IdentifyAnswer::Aborts;
    machine.bios.tables[1] = bios_table(820, 6, 17, 820);
    machine.bios.hard_disks = 2;
    machine.primary.master.rotation_rate = c.rotation_rate;
    if (c.sectors_48 != 0) {
      machine.primary.master.has_sectors_total_48 = true;
      machine.primary.master.sectors_total_48 = c.sectors_48;
    }
    const std::string printed = run(machine, {"/I"}).printed;
    if (c.last_cylinder != nullptr) {
      EXPECT_NE(printed.find(std::string("\r\n    last cylinder ") + c.last_cylinder + " in" + kNote +
                             "p2  older drive, by BIOS table\r\ns1"),
                std::string::npos)
          << printed;
    } else {
      EXPECT_EQ(printed.find("last cylinder"), std::string::npos) << printed;
    }
  }
}

}  // namespace

namespace {

// A drive that leaves its firmware revision all blanks, as Bochs's disks
// do: its line names no firmware at all.
TEST(KindsOfDriveTest, ABlankFirmwareRevisionIsLeftOutOfTheLine) {
  for (const char* firmware : {"", "        "}) {
    sim::MachineConfig machine;
    machine.primary.bus = sim::Bus::Normal;
    machine.primary.master = sim::healthy_disk();
    machine.primary.master.firmware = firmware;
    const std::string line = "p1  hard disk SIMULATED DISK\r\n    2000 cylinders, ";
    EXPECT_EQ(run(machine, {"/I"}).printed.substr(0, line.size()), line);
  }
}

}  // namespace
