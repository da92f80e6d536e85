// The program's packed format on arbitrary bytes: read as packed bytes, for
// an image of a size the first two bytes give, the decoder stays inside the
// packed bytes and the image; packed by the build's packer, they unpack to
// themselves.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <vector>

#include "packing/unpack_program_bytes.h"
#include "tools/build/program_packer.h"

namespace {

// Images larger than a few pieces' worth add nothing but time.
constexpr size_t kLargestImage = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) {
    return 0;
  }
  const size_t image_size = (data[0] | data[1] << 8) % (kLargestImage + 1);
  // Exactly as large as they say, so that any step outside shows.
  const std::vector<uint8_t> packed(data + 2, data + size);
  std::vector<uint8_t> image(image_size);
  unpack_program_bytes(packed.data(), packed.size(), image.data(), image.size());

  const std::vector<uint8_t> repacked = pack_program_bytes(packed);
  std::vector<uint8_t> again(packed.size());
  if (!unpack_program_bytes(repacked.data(), repacked.size(), again.data(), again.size()) ||
      again != packed) {
    abort();
  }
  return 0;
}
