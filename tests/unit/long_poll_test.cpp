// The bounds of a poll run for real: every test here makes 2^32 status reads
// or more, a few seconds each on the simulated port path.
#include <gtest/gtest.h>

#include "parking/error_codes.h"
#include "parking/park_drive.h"
#include "parking/status_wait.h"
#include "platform/ata_registers.h"
#include "support/screen_text.h"
#include "support/simulated_pc_test.h"

namespace {

constexpr uint64_t kTwoToThe32 = uint64_t{1} << 32;
constexpr uint32_t kLargestCount = 0xFFFFFFFFU;

class LongPollTest : public SimulatedPcTest {};

TEST_F(LongPollTest, BusyClearingOnTheLastAllowedReadIsASuccess) {
  boot_with_busy_primary_master(kTwoToThe32 - 1);
  poll_status(1);
  EXPECT_EQ(pc().status_reads(), kTwoToThe32);
  EXPECT_EQ(drive_state.error_code, kErrorNone);
  EXPECT_EQ(drive_state.last_status, 0x50);
}

TEST_F(LongPollTest, TimeOutWithLastStatusFreeOfBusyMakesOnePoll) {
  boot_with_busy_primary_master(kTwoToThe32);
  drive_state.last_status = 0x50;
  wait_not_busy(1);
  EXPECT_EQ(pc().status_reads(), kTwoToThe32);
  EXPECT_EQ(drive_state.error_code, kErrorBusyTimeout);
  EXPECT_EQ(drive_state.last_status, 0x50);
}

TEST_F(LongPollTest, TimeOutsWhileLastStatusHoldsItsLoadValueMakeEveryRetry) {
  // The first poll (count 1) reads 2^32 times; each of the 32,767 retries
  // with the largest count reads twice.
  boot_with_busy_primary_master(sim::kForever);
  ASSERT_EQ(drive_state.last_status, 0x80);
  wait_not_busy(kLargestCount);
  EXPECT_EQ(pc().status_reads(), kTwoToThe32 + 2 * 32767);
  EXPECT_EQ(drive_state.error_code, kErrorBusyTimeout);
  EXPECT_EQ(drive_state.last_status, 0x80);
}

TEST_F(LongPollTest, ABusyTimeOutDuringTheSeekFailsThePark) {
  // BSY for 2^32 reads after SEEK: the seek wait's first poll times out, the
  // next read shows seek complete, and the busy time-out still fails it.
  sim::MachineConfig machine = sim::default_machine();
  machine.primary.master.busy_reads = kTwoToThe32;
  boot(machine);
  select(kPrimaryBase, 0, 1024);
  EXPECT_TRUE(park_drive());
  EXPECT_EQ(drive_state.error_code, kErrorBusyTimeout);
  EXPECT_EQ(failure_count, 1);
  EXPECT_EQ(text_at(screen(), 16, 11, 23), "SEEK ERROR! NOT PARKED!");
  EXPECT_EQ(row_text(screen(), 25), "");
  EXPECT_EQ(pc().bios_waits(), 0U);
  // Probe, task file (2), seek wait: 2^32 in its first poll and 1 more.
  EXPECT_EQ(pc().status_reads(), 2 + kTwoToThe32 + 1);
}

}  // namespace
