#include "parking/identify_drive.h"

#include "parking/drive_state.h"
#include "parking/probe_controller.h"
#include "parking/status_wait.h"
#include "parking/task_file.h"
#include "platform/ata_registers.h"
#include "platform/platform.h"

uint16_t identify_words[kIdentifyWords];

namespace {

// One poll reads the status at most 1 + (2^32 - kPollStart) = 1,025 times.
constexpr uint32_t kPollStart = 0xFFFFFC00;
// Passes of one poll and one BIOS pause (819 us) each: a second or two for
// a drive to clear BSY before it is asked, ten to twenty for it to answer
// (a drive may spin up first).
constexpr uint16_t kReadyPasses = 1220;
constexpr uint16_t kAnswerPasses = 12200;

constexpr uint8_t kSettleReads = 4;

// Waits for a status with BSY clear, none of the `unwanted` bits and, unless
// `wanted` is 0, one of the `wanted` bits. Gives whether it came;
// last_status holds it then.
bool wait_for_status(uint16_t passes, uint8_t wanted, uint8_t unwanted) {
  for (uint16_t pass = 0; pass < passes; ++pass) {
    drive_state.last_status = kStatusBusy;
    poll_status(kPollStart);
    const uint8_t status = drive_state.last_status;
    if ((status & (kStatusBusy | unwanted)) == 0 && (wanted == 0 || (status & wanted) != 0)) {
      return true;
    }
    bios_wait(1);
  }
  return false;
}

uint8_t read_register(uint16_t offset) { return port_in(drive_state.port_base + offset); }

// A drive may take 400 ns to show the status of a new selection or command;
// the first reads may still give the one before. Four reads take longer.
void settle() {
  for (uint8_t read = 0; read < kSettleReads; ++read) {
    read_register(kRegisterStatus);
  }
}

}  // namespace

uint8_t identify_drive() {
  if (probe_controller() == 0) {
    return kPlaceNoController;
  }
  write_drive_select();
  settle();
  if (!wait_for_status(kReadyPasses, 0, 0)) {
    return kPlaceBusy;
  }
  if ((drive_state.last_status & kStatusReady) == 0) {
    return kPlaceNoDrive;
  }
  port_out(drive_state.port_base + kRegisterCommand, kCommandIdentify);
  settle();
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
  uint16_t* const words = identify_words;
  // A CompactFlash card's word 0 has bit 15 set too.
  if ((words[kIdentifyConfiguration] & kConfigurationNotAta) != 0 &&
      words[kIdentifyConfiguration] != kConfigurationCompactFlash) {
    return kPlaceAtapi;
  }
  if ((words[kIdentifyValidity] & kValidityCurrentGeometry) == 0) {
    words[kIdentifyCurrentCylinders] = words[kIdentifyCylinders];
    words[kIdentifyCurrentHeads] = words[kIdentifyHeads];
    words[kIdentifyCurrentSectors] = words[kIdentifySectors];
  }
  return kPlaceHardDisk;
}
