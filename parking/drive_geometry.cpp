#include "parking/drive_geometry.h"

#include "parking/identify_drive.h"
#include "platform/ata_registers.h"

DriveGeometry described_geometry() {
  const uint16_t* const words = identify_words;
  if ((words[kIdentifyValidity] & kValidityCurrentGeometry) != 0) {
    return {words[kIdentifyCurrentCylinders], words[kIdentifyCurrentHeads],
            words[kIdentifyCurrentSectors]};
  }
  return {words[kIdentifyCylinders], words[kIdentifyHeads], words[kIdentifySectors]};
}
