#include "packing/unpack_bytes.h"

#include "packing/packing_codes.h"

// A literal piece copies from the packed bytes, the other kinds from the
// bytes already unpacked; one byte at a time, so that a copy can repeat what
// it has just made.
void unpack_bytes(const uint8_t* packed, uint8_t* to, uint16_t size) {
  uint8_t* const end = to + size;
  // Below, not "until equal": pieces that run on past the end stop there.
  while (to < end) {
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
