#include "parking/identify_drive.h"

#include "parking/drive_command.h"
#include "parking/drive_state.h"
#include "parking/status_wait.h"
#include "platform/ata_registers.h"
#include "platform/platform.h"

uint16_t identify_words[kIdentifyWords];

namespace {

uint8_t read_register(uint16_t offset) { return port_in(drive_state.port_base + offset); }

}  // namespace

uint8_t identify_drive() {
  const uint8_t sent = send_command(kCommandIdentify);
  if (sent != kCommandSent) {
    return sent;
  }
  if (!wait_for_status(kAnswerPasses, kStatusDataRequest | kStatusError, 0)) {
    return kPlaceNoDescription;
  }
  if ((drive_state.last_status & kStatusError) != 0) {
    const bool atapi = read_register(kRegisterCylinderLow) == kAtapiSignatureLow &&
                       read_register(kRegisterCylinderHigh) == kAtapiSignatureHigh;
    return atapi ? kPlaceAtapi : kPlaceRefused;
  }
  for (uint16_t word = 0; word < kIdentifyWords; ++word) {
    identify_words[word] = port_in_word(drive_state.port_base + kRegisterData);
  }
  // A drive that goes on asking for reads gave something other than its
  // description.
  settle();
  if (!wait_for_status(kReadyPasses, 0, kStatusDataRequest)) {
    return kPlaceNoDescription;
  }
  const uint16_t configuration = identify_words[kIdentifyConfiguration];
  // A CompactFlash card's word 0 has bit 15 set too.
  if ((configuration & kConfigurationNotAta) != 0 && configuration != kConfigurationCompactFlash) {
    return kPlaceAtapi;
  }
  return kPlaceHardDisk;
}
