#include "parking/probe_controller.h"

#include "parking/drive_state.h"
#include "platform/ata_registers.h"
#include "platform/platform.h"

namespace {

constexpr uint8_t kEchoFirst = 0xAA;
constexpr uint8_t kEchoSecond = 0x55;

bool echoes(uint8_t value) {
  const uint16_t port = drive_state.port_base + kRegisterSectorNumber;
  port_out(port, value);
  return port_in(port) == value;
}

}  // namespace

bool probe_controller() {
  return echoes(kEchoFirst) && echoes(kEchoSecond);
}
