// The bounded waits on the status register, one poll and one wait at a time.
#include <gtest/gtest.h>

#include "parking/error_codes.h"
#include "parking/bios_wait.h"
#include "parking/status_wait.h"
#include "parking/task_file.h"
#include "platform/ata_registers.h"
#include "platform/platform.h"
#include "support/simulated_pc_test.h"

namespace {

constexpr uint32_t kLargestCount = 0xFFFFFFFFU;

class StatusWaitTest : public SimulatedPcTest {
 protected:
  // Loads the task file and sends SEEK to a primary master configured by
  // `configure`, then forgets the trace: what follows counts from the command.
  template <typename Configure>
  void boot_after_seek(Configure configure) {
    sim::MachineConfig machine = sim::default_machine();
    configure(machine.primary.master);
    boot(machine);
    select(kPrimaryBase, 0, 1024);
    write_task_file();
    port_out(kPrimaryBase + kRegisterCommand, kCommandSeek);
    drive_state.last_status = 0;
    pc().flush_status_reads();
    pc().trace().clear();
  }
};

TEST_F(StatusWaitTest, PollStopsAtTheFirstByteWithoutBusy) {
  boot_with_busy_primary_master(3);
  poll_status(1);
  EXPECT_EQ(pc().status_reads(), 4U);
  EXPECT_EQ(drive_state.last_status, 0x50);
  EXPECT_EQ(drive_state.error_code, kErrorNone);
}

TEST_F(StatusWaitTest, PollWithCountZeroReadsOnce) {
  boot_with_busy_primary_master(sim::kForever);
  poll_status(0);
  EXPECT_EQ(pc().status_reads(), 1U);
  EXPECT_EQ(drive_state.error_code, kErrorBusyTimeout);
  EXPECT_EQ(drive_state.last_status, 0x80) << "a busy byte is never stored";
}

TEST_F(StatusWaitTest, PollWithTheLargestCountReadsAtMostTwice) {
  boot_with_busy_primary_master(sim::kForever);
  poll_status(kLargestCount);
  EXPECT_EQ(pc().status_reads(), 2U);
  EXPECT_EQ(drive_state.error_code, kErrorBusyTimeout);

  boot_with_busy_primary_master(1);
  poll_status(kLargestCount);
  EXPECT_EQ(pc().status_reads(), 2U);
  EXPECT_EQ(drive_state.error_code, kErrorNone) << "BSY clear on the last allowed read";
  EXPECT_EQ(drive_state.last_status, 0x50);
}

// Each pass of wait_for_status polls at most 1,025 reads, then pauses once.
TEST_F(StatusWaitTest, AWaitsPassReadsAtMost1025TimesBeforeItsPause) {
  const struct {
    uint64_t busy;  // reads with BSY before it clears
    uint16_t passes;
    bool came;
    uint64_t reads;
    uint64_t pauses;
  } cases[] = {
      {1024, 1, true, 1025, 0},  // clear on the pass's last read
      {1025, 1, false, 1025, 1},
      {1025, 2, true, 1026, 1},
      {sim::kForever, 2, false, 2050, 2},
  };
  for (const auto& c : cases) {
    boot_with_busy_primary_master(c.busy);
    EXPECT_EQ(wait_for_status(c.passes, 0, 0), c.came) << c.busy;
    EXPECT_EQ(pc().status_reads(), c.reads) << c.busy;
    EXPECT_EQ(pc().bios_waits(), c.pauses) << c.busy;
  }
}

TEST_F(StatusWaitTest, BiosWaitMakesNPausesOf819Microseconds) {
  const struct {
    int16_t pauses;
    uint64_t made;
  } cases[] = {{0, 0}, {-1, 0}, {-32768, 0}, {1, 1}, {3, 3}};
  for (const auto& c : cases) {
    boot(sim::default_machine());
    bios_wait(c.pauses);
    EXPECT_EQ(pc().bios_waits(), c.made) << c.pauses;
    EXPECT_EQ(pc().bios_wait_microseconds(), c.made * 819) << c.pauses;
  }
}

TEST_F(StatusWaitTest, SeekWaitOnAnIdleDriveReadsTwiceWithoutPause) {
  boot_after_seek([](sim::DriveConfig&) {});
  EXPECT_EQ(wait_seek_complete(), 0);
  EXPECT_EQ(trace(), (std::vector<std::string>{"in 0x1F7 0x50", "in 0x1F7 0x50"}));
}

TEST_F(StatusWaitTest, SeekWaitPassesAndPausesCountedFromItsFirstRead) {
  const struct {
    uint64_t dsc_from;
    uint16_t result;
    uint64_t pauses;
    uint64_t reads;
  } cases[] = {
      {2, 0, 0, 2},         // seen right after the first wait
      {2000, 0, 0, 2000},   // pass 1,998: still back to back
      {2003, 0, 1, 2003},   // pass 2,001: the first pass with a pause
      {3000, 0, 998, 3000}, // pass 2,998: the last byte examined
      {3001, 1, 999, 3001}, // pass 2,999 reads it but never looks
      {sim::kForever, 1, 999, 3001},
  };
  for (const auto& c : cases) {
    boot_after_seek([&](sim::DriveConfig& drive) { drive.dsc_from = c.dsc_from; });
    EXPECT_EQ(wait_seek_complete(), c.result) << c.dsc_from;
    EXPECT_EQ(pc().bios_waits(), c.pauses) << c.dsc_from;
    EXPECT_EQ(pc().status_reads(), c.reads) << c.dsc_from;
    EXPECT_EQ(drive_state.error_code, c.result == 0 ? kErrorNone : kErrorSeekTimeout)
        << c.dsc_from;
  }
}

TEST_F(StatusWaitTest, SeekWaitGoesOnAfterABusyDriveClears) {
  // BSY for 10 reads after the command: the first poll of the wait sees it
  // clear and the wait ends at the next examined byte.
  boot_after_seek([](sim::DriveConfig& drive) { drive.busy_reads = 10; });
  EXPECT_EQ(wait_seek_complete(), 0);
  EXPECT_EQ(pc().status_reads(), 12U);
  EXPECT_EQ(drive_state.error_code, kErrorNone);
}

}  // namespace
