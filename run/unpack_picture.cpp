#include "run/unpack_picture.h"

#include "screens/packing_codes.h"
#include "screens/screen_images.h"

namespace {

// Uninitialised, so it takes no room in the program file. A copy reads back
// bytes already unpacked, which video memory cannot give: it is written only.
uint8_t unpacked[kScreenImageSize];

}  // namespace

// A literal piece copies from the packed bytes, the other kinds from the
// bytes already unpacked; one byte at a time, so that a copy can repeat what
// it has just made.
void unpack_bytes(const uint8_t* packed, uint8_t* to, uint16_t size) {
  uint8_t* const end = to + size;
  while (to != end) {
    const uint8_t code = *packed++;
    uint16_t count = (code & kPieceCountMask) + 1;
    const uint8_t* from = packed;
    if (code < kRunCode) {
      packed += count;
    } else {
      ++count;
      uint16_t distance = 1;
      if (code >= kNearCopyCode) {
        distance = *packed++;
        if (code >= kFarCopyCode) {
          distance |= *packed++ << 8;
        }
      }
      from = to - distance;
    }
    do {
      *to++ = *from++;
    } while (--count != 0);
  }
}

const uint8_t* unpack_picture(const uint8_t* packed) {
  unpack_bytes(packed, unpacked, kScreenImageSize);
  return unpacked;
}
