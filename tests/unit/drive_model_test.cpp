// The simulated disk as the parks meet it: each command starts afresh, and a
// drive that gives back the wrong cylinder gives back the one it was set to.
#include <gtest/gtest.h>

#include "parking/error_codes.h"
#include "parking/park_drive.h"
#include "platform/ata_registers.h"
#include "platform/sim/ata_drive.h"
#include "support/screen_text.h"
#include "support/simulated_pc_test.h"

namespace {

// Puts the simulated disk under park_drive() and, further down, under bare commands, to pin what
// it shows after an error, a wrong read-back or a power command. The fixture's tests select a
// cylinder on the primary master and let park_drive() send the seek, then look at drive_state,
// failure_count, the screen and the trace. The later tests own an AtaDrive and write commands to
// it directly, so its status and error registers are read with no parking code between.
class DriveModelTest : public SimulatedPcTest {
 protected:
  bool park_primary_master(int16_t cylinder) {
    select(kPrimaryBase, 0, cylinder);
    return park_drive();
  }
};

TEST_F(DriveModelTest, AFailedSeekLeavesNothingForTheNextCommand) {
  // The default disk has 2,000 cylinders.
  park_primary_master(3000);
  // Cylinder 3000 lies beyond the last one, 1999, so the drive answers with 0x10 in its error
  // register. The park at 1024 must start with that cleared, while failure_count keeps its 1.
  ASSERT_EQ(failure_count, 1);
  ASSERT_EQ(drive_state.error_code, 0x10);
  park_primary_master(1024);
  EXPECT_EQ(drive_state.error_code, kErrorNone);
  EXPECT_EQ(failure_count, 1);
  EXPECT_EQ(text_at(screen(), 33, 10, 4), "1024");
}

TEST_F(DriveModelTest, AWrongReadBackGivesTheCylinderItWasSetTo) {
  sim::MachineConfig machine = sim::default_machine();
  machine.primary.master.fault = sim::Fault::WrongReadback;
  machine.primary.master.readback = 1443;  // 0x05A3: every bit of both bytes counts
  boot(machine);
  park_primary_master(1024);
  EXPECT_EQ(failure_count, 1);
  const std::vector<std::string> lines = trace();
  EXPECT_EQ(lines[lines.size() - 2], "in 0x1F5 0x05");
  EXPECT_EQ(lines.back(), "in 0x1F4 0xA3");
  // The fault is still on, but the read-back now equals the cylinder asked for, so the park
  // succeeds and the count stays at 1.
  park_primary_master(1443);
  EXPECT_EQ(failure_count, 1) << "1443 is parked";
  EXPECT_EQ(text_at(screen(), 33, 10, 4), "1443");
}

}  // namespace

namespace {

// The drive model alone, commands written straight to it.
TEST(DriveModelPowerTest, StandbyStopsThePlattersUntilTheNextCommand) {
  sim::AtaDrive drive(sim::healthy_disk());
  drive.command(kCommandFlushCache);
  EXPECT_FALSE(drive.spun_down()) << "a flush leaves the platters turning";
  EXPECT_EQ(drive.read(kRegisterStatus), kStatusReady | kStatusSeekComplete);
  drive.command(kCommandStandbyImmediate);
  EXPECT_TRUE(drive.spun_down());
  EXPECT_EQ(drive.read(kRegisterStatus), kStatusReady | kStatusSeekComplete);
  drive.command(kCommandSeek);
  EXPECT_FALSE(drive.spun_down()) << "any command spins it up again";
}

TEST(DriveModelPowerTest, AnAbortedOrUnfinishedCommandStopsNothing) {
  sim::DriveConfig config = sim::healthy_disk();
  config.standby_immediate = sim::PowerAnswer::Aborts;
  config.flush_cache = sim::PowerAnswer::NeverFinishes;
  sim::AtaDrive drive(config);
  drive.command(kCommandStandbyImmediate);
  EXPECT_FALSE(drive.spun_down());
  EXPECT_EQ(drive.read(kRegisterStatus), kStatusReady | kStatusSeekComplete | kStatusError);
  EXPECT_EQ(drive.read(kRegisterError), kErrorBitAborted);
  drive.command(kCommandFlushCache);
  // This read uses up one of the busy reads, which is why one less than kForever is left.
  EXPECT_EQ(drive.read(kRegisterStatus), kStatusBusy);
  EXPECT_EQ(drive.same_status_reads_ahead(), sim::kForever - 1) << "busy for ever";
}

TEST(DriveModelPowerTest, ACdRomAbortsThePowerCommands) {
  sim::DriveConfig config;
  config.type = sim::DeviceType::Cdrom;
  sim::AtaDrive drive(config);
  drive.command(kCommandStandbyImmediate);
  EXPECT_FALSE(drive.spun_down());
  EXPECT_EQ(drive.read(kRegisterError), kErrorBitAborted);
}

}  // namespace

namespace {

// A drive showing BSY ignores a drive/head write: it stays selected, and the
// status read after the select is its own, until it is done.
TEST_F(DriveModelTest, ABusyDriveKeepsItsSelect) {
  boot_with_busy_primary_master(3);
  sim::Pc& pc = this->pc();
  const uint16_t head = kPrimaryBase + kRegisterDriveHead;
  const uint16_t status = kPrimaryBase + kRegisterStatus;
  pc.port_out(head, 0xB0);
  EXPECT_EQ(pc.primary().selected(), 0) << "the select is lost while the master is busy";
  EXPECT_EQ(pc.port_in(status) & kStatusBusy, kStatusBusy);
  pc.port_in(status);
  pc.port_in(status);
  EXPECT_EQ(pc.port_in(status) & kStatusBusy, 0) << "the master is done after 3 reads";
  pc.port_out(head, 0xB0);
  EXPECT_EQ(pc.primary().selected(), 1) << "now the slave is selected";
}

}  // namespace
