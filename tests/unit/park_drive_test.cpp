// Parking one drive: the port sequence, the reports and where they land.
#include <gtest/gtest.h>

#include <functional>

#include "parking/error_codes.h"
#include "parking/park_drive.h"
#include "platform/ata_registers.h"
#include "platform/platform.h"
#include "run/video_target.h"
#include "screens/screen_images.h"
#include "support/screen_text.h"
#include "support/simulated_pc_test.h"

namespace {

using Lines = std::vector<std::string>;
using Configure = std::function<void(sim::MachineConfig&)>;

// Parks single drives on a simulated PC and checks the port sequence, the texts and where they
// land, and the counts left behind. boot_with() brings up a machine with the status screen, park()
// selects a place and calls park_drive(), and the results come back through drive_state,
// failure_count, the trace and the screen. A missing controller ends the park after the probe. A
// failed seek is told in the drive's panel and on the message line, and a seek that completes is
// judged by the cylinder read back.
constexpr const char* kSeekError = "SEEK ERROR! NOT PARKED!";

class ParkDriveTest : public SimulatedPcTest {
 protected:
  void SetUp() override { boot_with([](sim::MachineConfig&) {}); }

  // A machine with the status screen up and the cursor on the message line,
  // as the run flow leaves it before the first park.
  void boot_with(const Configure& configure) {
    // Each call starts a new machine with failure_count, trace and screen fresh, which the loops
    // over cases rely on when they expect a count of 1 every time.
    sim::MachineConfig machine = sim::default_machine();
    configure(machine);
    boot(machine);
    choose_video_target();
    show_image(kStatusScreenPicture);
    console_goto(1, 25);
  }

  // False means that no controller answered the probe, and failure_count is left alone then; a
  // drive that fails to park is counted there instead.
  bool park(uint16_t base, uint8_t drive_select, int16_t cylinder) {
    select(base, drive_select, cylinder);
    return park_drive();
  }

  bool message_line_is_untouched() {
    // The picture leaves this line blank in attribute 0x8E, and a seek failure clears it to 0x07,
    // so the attribute tells an untouched line from a cleared one.
    for (int column = 1; column <= 80; ++column) {
      if (screen().character(column, 25) != ' ' || screen().attribute(column, 25) != 0x8E)
        return false;
    }
    return true;
  }
};

TEST_F(ParkDriveTest, AnIdleHealthyDriveTakesSeventeenPortAccesses) {
  EXPECT_TRUE(park(kPrimaryBase, 1, 1024));
  // In order: four accesses of the probe, a status read, six task file writes, a status read, the
  // command, two status reads and the cylinder read back, high byte first. 1024 is 0x0400, so the
  // low register gets 0x00 and the high one 0x04.
  EXPECT_EQ(trace(), (Lines{
      "out 0x1F3 0xAA", "in 0x1F3 0xAA", "out 0x1F3 0x55", "in 0x1F3 0x55",
      "in 0x1F7 0x50",  "out 0x1F1 0x00", "out 0x1F2 0x01", "out 0x1F3 0x01",
      "out 0x1F4 0x00", "out 0x1F5 0x04", "out 0x1F6 0xB0", "in 0x1F7 0x50",
      "out 0x1F7 0x70", "in 0x1F7 0x50",  "in 0x1F7 0x50",  "in 0x1F5 0x04",
      "in 0x1F4 0x00"}));
  EXPECT_EQ(text_at(screen(), 33, 12, 7), "1024   ");
  EXPECT_EQ(failure_count, 0);
  EXPECT_EQ(pc().bios_waits(), 0U);
}

TEST_F(ParkDriveTest, EveryParkSetsTheRequestFields) {
  // The fields start with values other than the expected ones, so each passes only if the park
  // sets it.
  drive_state.error_code = 0x10;
  drive_state.head_number = 5;
  drive_state.precomp_cylinder = 400;
  drive_state.sector_number = 9;
  drive_state.sector_count = 9;
  park(kSecondaryBase, 0, 820);
  EXPECT_EQ(drive_state.error_code, kErrorNone);
  EXPECT_EQ(drive_state.head_number, 0);
  EXPECT_EQ(drive_state.precomp_cylinder, -1);
  EXPECT_EQ(drive_state.sector_number, 1);
  EXPECT_EQ(drive_state.sector_count, 1);
  EXPECT_EQ(drive_state.last_status, 0x50);
}

TEST_F(ParkDriveTest, TheCylinderLandsInTheDrivesNumberField) {
  const struct {
    uint16_t base;
    uint8_t drive_select;
    int16_t cylinder;
    int column;
    int row;
    const char* field;
  } cases[] = {
      {kPrimaryBase, 0, 1024, 33, 10, "1024   "},
      {kPrimaryBase, 1, 615, 33, 12, "615    "},
      {kSecondaryBase, 0, 820, 62, 10, "820    "},
      {kSecondaryBase, 1, 969, 62, 12, "969    "},
      {kSecondaryBase, 1, 1, 62, 12, "1      "},
  };
  for (const auto& c : cases) {
    // Two cases share the field at column 62, row 12; without a fresh screen the 1 would land on
    // 969 and read 169.
    SetUp();
    park(c.base, c.drive_select, c.cylinder);
    EXPECT_EQ(text_at(screen(), c.column, c.row, 7), c.field) << c.cylinder;
    for (int column = c.column; column < c.column + 7; ++column) {
      EXPECT_EQ(screen().attribute(column, c.row), 0x0A) << column;
    }
    EXPECT_EQ(row_text(screen(), c.row + 1), row_text(screen(), 7)) << "failure line stays blank";
    EXPECT_TRUE(message_line_is_untouched());
    EXPECT_EQ(failure_count, 0);
    // find(' ') counts the digits, so the cursor must stand right after them: column 37 for 1024
    // written from column 33.
    EXPECT_EQ(screen().cursor_column(), c.column + static_cast<int>(std::string(c.field).find(' ')));
    EXPECT_EQ(screen().cursor_row(), c.row);
  }
}

// The number is written without blanking the field first: 20 over 615 leaves the 5 standing.
TEST_F(ParkDriveTest, ASecondShorterNumberLeavesTheTailOfTheFirst) {
  park(kPrimaryBase, 0, 615);
  park(kPrimaryBase, 0, 20);
  EXPECT_EQ(text_at(screen(), 33, 10, 7), "205    ");
}

TEST_F(ParkDriveTest, ANegativeCylinderReadBackInAllSixteenBitsIsParked) {
  // -5 is 0xFFFB, cylinder 65531 to the drive, so the disk needs 65,536 cylinders to hold it. The
  // bytes 0xFF and 0xFB must be compared as the same 16 bits; 65531 held against -5 would count as
  // a mismatch.
  boot_with([](sim::MachineConfig& machine) { machine.primary.master.cylinders = 65536; });
  park(kPrimaryBase, 0, -5);
  EXPECT_EQ(text_at(screen(), 33, 10, 7), "-5     ");
  EXPECT_EQ(failure_count, 0);
  const Lines lines = trace();
  EXPECT_EQ(lines[lines.size() - 2], "in 0x1F5 0xFF");
  EXPECT_EQ(lines.back(), "in 0x1F4 0xFB");
}

TEST_F(ParkDriveTest, AWrongReadBackIsReportedAcrossThePanels) {
  const struct {
    uint16_t base;
    uint8_t drive_select;
    int column;
    int row;
    const char* message;
    std::vector<uint8_t> attributes;  // per character
  } cases[] = {
      {kPrimaryBase, 0, 16, 11, "Seek ERROR! Drive 1 NOT PARKED!",
       [] {
         // 24 + 3 + 4 makes the 31 characters of the message. The three in 0x18 are the PAR of
         // PARKED, at columns 40 to 42 for the primary and 69 to 71 for the secondary.
         std::vector<uint8_t> a(24, 0x0F);
         a.insert(a.end(), 3, 0x18);
         a.insert(a.end(), 4, 0x0F);
         return a;
       }()},
      {kSecondaryBase, 1, 45, 13, "Seek ERROR! Drive 2 NOT PARKED!",
       [] {
         std::vector<uint8_t> a(24, 0x0F);
         a.insert(a.end(), 3, 0x18);
         a.insert(a.end(), 4, 0x0F);
         return a;
       }()},
  };
  for (const auto& c : cases) {
    boot_with([](sim::MachineConfig& machine) {
      for (sim::DriveConfig* drive : {&machine.primary.master, &machine.secondary.slave}) {
        drive->fault = sim::Fault::WrongReadback;
        drive->readback = 0;
      }
    });
    park(c.base, c.drive_select, 1024);
    EXPECT_EQ(text_at(screen(), c.column, c.row, 31), c.message);
    for (int at = 0; at < 31; ++at) {
      EXPECT_EQ(screen().attribute(c.column + at, c.row), c.attributes[at]) << at;
    }
    EXPECT_EQ(failure_count, 1);
    EXPECT_TRUE(message_line_is_untouched());
    EXPECT_EQ(screen().cursor_column(), c.column + 31);
  }
}

TEST_F(ParkDriveTest, ASeekFailureClearsTheMessageLineAndMayExplain) {
  // The detail goes by the whole value of the error register: 0x02, 0x04 and 0x10 have a text
  // each, while 0x14, two of those bits together, has none, nor has 0. A drive fault or a seek
  // that never completes brings no detail either. With 1000 cylinders a park at 1024 gives the
  // text for 0x10, even when seek complete never shows.
  const struct {
    const char* name;
    Configure configure;
    int column;  // of the detail message; 0 for none
    const char* detail;
  } cases[] = {
      {"aborted", [](sim::MachineConfig& m) {
         m.secondary.master.fault = sim::Fault::Error;
         m.secondary.master.error = 0x04; }, 19,
       "Aborted command - check port or drive info."},
      {"id not found", [](sim::MachineConfig& m) {
         m.secondary.master.fault = sim::Fault::Error;
         m.secondary.master.error = 0x10; }, 16,
       "Invalid Cylinder try a lower cylinder number"},
      {"track 0", [](sim::MachineConfig& m) {
         m.secondary.master.fault = sim::Fault::Error;
         m.secondary.master.error = 0x02; }, 33, "No Seek Complete"},
      {"two bits", [](sim::MachineConfig& m) {
         m.secondary.master.fault = sim::Fault::Error;
         m.secondary.master.error = 0x14; }, 0, ""},
      {"error register 0", [](sim::MachineConfig& m) {
         m.secondary.master.fault = sim::Fault::Error;
         m.secondary.master.error = 0x00; }, 0, ""},
      {"drive fault", [](sim::MachineConfig& m) {
         m.secondary.master.fault = sim::Fault::DriveFault; }, 0, ""},
      {"no seek complete", [](sim::MachineConfig& m) {
         m.secondary.master.dsc_from = sim::kForever; }, 0, ""},
      {"beyond the last cylinder", [](sim::MachineConfig& m) {
         m.secondary.master.cylinders = 1000; }, 16,
       "Invalid Cylinder try a lower cylinder number"},
      {"beyond the last cylinder, without seek complete", [](sim::MachineConfig& m) {
         m.secondary.master.cylinders = 1000;
         m.secondary.master.dsc_from = sim::kForever; }, 16,
       "Invalid Cylinder try a lower cylinder number"},
      {"cd-rom", [](sim::MachineConfig& m) {
         m.secondary.master.type = sim::DeviceType::Cdrom; }, 0, ""},
  };
  for (const auto& c : cases) {
    boot_with(c.configure);
    park(kSecondaryBase, 0, 1024);
    EXPECT_EQ(text_at(screen(), 45, 11, 23), kSeekError) << c.name;
    EXPECT_EQ(failure_count, 1) << c.name;
    EXPECT_EQ(text_at(screen(), 62, 10, 1), "0") << c.name << ": number field untouched";
    std::string expected(80, ' ');
    // Columns count from 1 and the string from 0. As many blanks are taken out as characters put
    // in, so the line stays 80 long.
    if (c.column != 0) expected.replace(c.column - 1, std::string(c.detail).size(), c.detail);
    EXPECT_EQ(text_at(screen(), 1, 25, 80), expected) << c.name;
    for (int column = 1; column <= 80; ++column) {
      EXPECT_EQ(screen().attribute(column, 25), 0x07) << c.name << " column " << column;
    }
    const int cursor = c.column == 0 ? 1 : c.column + static_cast<int>(std::string(c.detail).size());
    EXPECT_EQ(screen().cursor_column(), cursor) << c.name;
    EXPECT_EQ(screen().cursor_row(), 25) << c.name;
  }
}

// The wait makes 999 pauses of 819 microseconds, about 0.82 s in all. Two of the status reads come
// before the seek, as in the trace of an idle drive, and 3,001 belong to the wait. A missing slave
// takes this long way too, because the master's controller passes the probe.
TEST_F(ParkDriveTest, DevicesThatNeverShowSeekCompleteRunTheWholeWait) {
  const struct {
    const char* name;
    Configure configure;
    uint16_t base;
    uint8_t drive_select;
  } cases[] = {
      {"cd-rom", [](sim::MachineConfig& m) { m.secondary.master.type = sim::DeviceType::Cdrom; },
       kSecondaryBase, 0},
      {"missing slave", [](sim::MachineConfig& m) { m.primary.slave = sim::DriveConfig{}; },
       kPrimaryBase, 1},
  };
  for (const auto& c : cases) {
    boot_with(c.configure);
    park(c.base, c.drive_select, 1024);
    EXPECT_EQ(drive_state.error_code, kErrorSeekTimeout) << c.name;
    EXPECT_EQ(pc().bios_waits(), 999U) << c.name;
    EXPECT_EQ(pc().bios_wait_microseconds(), 999U * 819) << c.name;
    EXPECT_EQ(pc().status_reads(), 2U + 3001U) << c.name;
    EXPECT_EQ(failure_count, 1) << c.name;
  }
}

// A seek failure clears the message line even when it has no detail to put there, so the text for
// the first drive cannot be taken for the second one's.
TEST_F(ParkDriveTest, ALaterFailureWithoutDetailBlanksAnEarlierDetail) {
  boot_with([](sim::MachineConfig& m) {
    m.primary.master.fault = sim::Fault::Error;
    m.primary.master.error = 0x04;
    m.primary.slave.fault = sim::Fault::DriveFault;
  });
  park(kPrimaryBase, 0, 100);
  ASSERT_EQ(text_at(screen(), 19, 25, 7), "Aborted");
  park(kPrimaryBase, 1, 100);
  EXPECT_EQ(row_text(screen(), 25), "");
  EXPECT_EQ(failure_count, 2);
}

// A success and a wrong read-back both leave the message line alone. The count of 2 is the first
// park and the mismatch on the secondary; the park between them succeeds.
TEST_F(ParkDriveTest, ALaterSuccessOrMismatchLeavesAnEarlierDetail) {
  boot_with([](sim::MachineConfig& m) {
    m.primary.master.fault = sim::Fault::Error;
    m.primary.master.error = 0x10;
    m.secondary.master.fault = sim::Fault::WrongReadback;
  });
  park(kPrimaryBase, 0, 100);
  const std::string detail = row_text(screen(), 25);
  ASSERT_EQ(detail.substr(15), "Invalid Cylinder try a lower cylinder number");
  park(kPrimaryBase, 1, 100);
  park(kSecondaryBase, 0, 100);
  EXPECT_EQ(row_text(screen(), 25), detail);
  EXPECT_EQ(failure_count, 2);
}

// The probe needs both patterns: a floating or empty bus already fails at 0xAA, but one stuck at
// 0xAA passes that and is caught by 0x55. The trace ends at the read that fails, so no command
// goes out. The report stands on row 14 of the controller's panel and is not counted as a failure.
TEST_F(ParkDriveTest, AMissingControllerIsReportedAfterTheProbeAlone) {
  const struct {
    const char* name;
    sim::Bus bus;
    Lines probe;
  } cases[] = {
      {"floating bus", sim::Bus::Absent, {"out 0x173 0xAA", "in 0x173 0xFF"}},
      {"no drive on it", sim::Bus::Zero, {"out 0x173 0xAA", "in 0x173 0x00"}},
      {"echo stuck at 0xAA", sim::Bus::EchoStuck,
       {"out 0x173 0xAA", "in 0x173 0xAA", "out 0x173 0x55", "in 0x173 0xAA"}},
  };
  for (const auto& c : cases) {
    boot_with([&](sim::MachineConfig& m) { m.secondary.bus = c.bus; });
    EXPECT_FALSE(park(kSecondaryBase, 1, 969)) << c.name;
    EXPECT_EQ(trace(), c.probe) << c.name;
    EXPECT_EQ(text_at(screen(), 45, 14, 21), "Controller not found!") << c.name;
    EXPECT_EQ(screen().cursor_column(), 66) << c.name;
    EXPECT_EQ(screen().cursor_row(), 14) << c.name;
    EXPECT_EQ(failure_count, 0) << c.name;
  }
  boot_with([](sim::MachineConfig& m) { m.primary.bus = sim::Bus::Absent; });
  EXPECT_FALSE(park(kPrimaryBase, 0, 615));
  EXPECT_EQ(text_at(screen(), 17, 14, 21), "Controller not found!");
}

TEST_F(ParkDriveTest, TheProbeRunsOnEveryPark) {
  park(kPrimaryBase, 0, 100);
  // Flushed before the clearing, so that status reads of the first park still pending cannot turn
  // up ahead of the second park's probe.
  pc().flush_status_reads();
  pc().trace().clear();
  park(kPrimaryBase, 1, 100);
  const Lines lines = trace();
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 4),
            (Lines{"out 0x1F3 0xAA", "in 0x1F3 0xAA", "out 0x1F3 0x55", "in 0x1F3 0x55"}));
}

}  // namespace
