#include "parking/task_file.h"

#include "parking/drive_state.h"
#include "parking/status_wait.h"
#include "platform/ata_registers.h"
#include "platform/platform.h"

namespace {

void write_register(uint16_t offset, uint8_t value) {
  port_out(drive_state.port_base + offset, value);
}

uint8_t drive_head_byte() {
  uint8_t value = kDriveHeadFixedBits;
  if ((drive_state.drive_select & 1) != 0) {
    value |= kDriveHeadSlave;
  }
  return value | (drive_state.head_number & kDriveHeadHeadMask);
}

}  // namespace

void write_drive_select() { write_register(kRegisterDriveHead, drive_head_byte()); }

void write_task_file() {
  wait_not_busy(1);
  // The features register takes the precompensation cylinder divided by 4,
  // the quotient truncated toward zero.
  const int16_t precompensation =
      static_cast<int16_t>(drive_state.precomp_cylinder / 4);
  const uint16_t cylinder = static_cast<uint16_t>(drive_state.target_cylinder);
  write_register(kRegisterFeatures, static_cast<uint8_t>(precompensation & 0xFF));
  write_register(kRegisterSectorCount, drive_state.sector_count);
  write_register(kRegisterSectorNumber, drive_state.sector_number);
  write_register(kRegisterCylinderLow, static_cast<uint8_t>(cylinder & 0xFF));
  write_register(kRegisterCylinderHigh, static_cast<uint8_t>(cylinder >> 8));
  write_drive_select();
  wait_not_busy(1);
}
