// Loading the task file and classifying the final status.
#include <gtest/gtest.h>

#include "parking/check_result.h"
#include "parking/error_codes.h"
#include "parking/task_file.h"
#include "platform/ata_registers.h"
#include "support/simulated_pc_test.h"

namespace {

using Lines = std::vector<std::string>;

class TaskFileTest : public SimulatedPcTest {};

TEST_F(TaskFileTest, WritesRegistersOneToSixBetweenTwoBusyWaits) {
  select(kPrimaryBase, 1, 1024);
  drive_state.precomp_cylinder = -1;
  write_task_file();
  EXPECT_EQ(trace(), (Lines{"in 0x1F7 0x50", "out 0x1F1 0x00", "out 0x1F2 0x01",
                            "out 0x1F3 0x01", "out 0x1F4 0x00", "out 0x1F5 0x04",
                            "out 0x1F6 0xB0", "in 0x1F7 0x50"}));
}

TEST_F(TaskFileTest, RegisterValuesFollowTheDriveState) {
  const struct {
    int16_t cylinder;
    uint8_t drive_select;
    uint8_t head;
    int16_t precomp;
    const char* features;
    const char* low;
    const char* high;
    const char* drive_head;
  } cases[] = {
      {615, 0, 0, -1, "0x00", "0x67", "0x02", "0xA0"},
      {1024, 1, 0, 1, "0x00", "0x00", "0x04", "0xB0"},
      {32767, 2, 0, 400, "0x64", "0xFF", "0x7F", "0xA0"},  // only bit 0 selects
      {-5, 3, 0x1F, -7, "0xFF", "0xFB", "0xFF", "0xBF"},   // head: low four bits
  };
  for (const auto& c : cases) {
    boot(sim::default_machine());
    select(kSecondaryBase, c.drive_select, c.cylinder);
    drive_state.head_number = c.head;
    drive_state.precomp_cylinder = c.precomp;
    write_task_file();
    const Lines lines = trace();
    ASSERT_EQ(lines.size(), 8U);
    EXPECT_EQ(lines[1], std::string("out 0x171 ") + c.features) << c.cylinder;
    EXPECT_EQ(lines[4], std::string("out 0x174 ") + c.low) << c.cylinder;
    EXPECT_EQ(lines[5], std::string("out 0x175 ") + c.high) << c.cylinder;
    EXPECT_EQ(lines[6], std::string("out 0x176 ") + c.drive_head) << c.cylinder;
  }
}

TEST_F(TaskFileTest, CheckResultClassifiesTheLastStatus) {
  const struct {
    uint8_t status;
    uint16_t error_before;
    uint8_t error_register;
    bool seek_done;
    uint16_t error_after;
    const char* error_read;  // the trace's line for the error register, if read
  } cases[] = {
      {0x50, 0, 0x10, true, kErrorNone, nullptr},
      {0x90, 0, 0x10, true, kErrorNone, nullptr},  // BSY and DSC: BSY is not looked at
      {0x71, 0, 0x10, false, kErrorDriveFault, nullptr},  // DF before ERR
      {0x41, 0, 0x10, false, kErrorNoSeekComplete, nullptr},  // no DSC before ERR
      {0x40, 0, 0x10, false, kErrorNoSeekComplete, nullptr},
      {0x51, 0, 0x10, false, 0x10, "in 0x171 0x10"},
      {0x51, 0, 0x00, false, 0, "in 0x171 0x00"},  // ERR with an error register of 0 still fails
      {0x50, kErrorBusyTimeout, 0x10, false, kErrorBusyTimeout, nullptr},
      {0x51, kErrorSeekTimeout, 0x10, false, kErrorSeekTimeout, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "status " << int{c.status} << ", error "
                                    << c.error_before << ", register " << int{c.error_register});
    sim::MachineConfig machine = sim::default_machine();
    machine.secondary.master.fault = sim::Fault::Error;
    machine.secondary.master.error = c.error_register;
    boot(machine);
    select(kSecondaryBase, 0, 100);
    pc().port_out(kSecondaryBase + kRegisterCommand, kCommandSeek);
    pc().flush_status_reads();
    pc().trace().clear();
    drive_state.last_status = c.status;
    drive_state.error_code = c.error_before;
    EXPECT_EQ(check_result(), c.seek_done);
    EXPECT_EQ(drive_state.error_code, c.error_after);
    EXPECT_EQ(trace(), c.error_read != nullptr ? Lines{c.error_read} : Lines{});
  }
}

}  // namespace
