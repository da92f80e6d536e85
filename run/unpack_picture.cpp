#include "run/unpack_picture.h"

#include "packing/unpack_bytes.h"
#include "screens/screen_images.h"

namespace {

// Uninitialised, so it takes no room in the program file. A copy reads back
// bytes already unpacked, which video memory cannot give: it is written only.
uint8_t unpacked[kScreenImageSize];

}  // namespace

const uint8_t* unpack_picture(const uint8_t* packed) {
  unpack_bytes(packed, unpacked, kScreenImageSize);
  return unpacked;
}
