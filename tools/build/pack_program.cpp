// A build tool of the host: packs the linked image of a .COM program, from its
// start-up on, in the program's format (packing/program_codes.h), for the
// unpacker at the head of the program file (platform/dos/unpack_program.S).
//
//   pack_program IMAGE PACKED.S          writes the packed bytes as assembly
//   pack_program --unpack FILE OFFSET SIZE
//                                        writes to standard output the SIZE
//                                        bytes that the pieces at OFFSET of
//                                        FILE unpack to
//
// The second form reads a built program file with the program's own decoder,
// for the tests.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "packing/unpack_program_bytes.h"
#include "tools/build/program_packer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// An image this large would leave a .COM no room for its stack.
constexpr size_t kLargestImage = 0xF000;

bool read_file(const char* path, Bytes& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

// The packed bytes and their unpacked size, as the unpacker's assembly reads
// them.
std::string as_assembly(const Bytes& packed, size_t unpacked_size) {
  std::string text =
      "// Made by pack_program from the linked program image: do not edit.\n"
      "        .section .rodata.packed_program, \"a\"\n"
      "        .globl  packed_program, unpacked_program_size\n"
      "        unpacked_program_size = " + std::to_string(unpacked_size) + "\n"
      "packed_program:\n";
  for (size_t at = 0; at < packed.size(); ++at) {
    text += at % 16 == 0 ? "        .byte   " : ",";
    text += std::to_string(packed[at]);
    if (at % 16 == 15 || at + 1 == packed.size()) {
      text += "\n";
    }
  }
  return text + "        .section .note.GNU-stack, \"\", @progbits\n";
}

int pack_image(const char* image_path, const char* output_path) {
  Bytes image;
  if (!read_file(image_path, image) || image.empty() || image.size() > kLargestImage) {
    fprintf(stderr, "pack_program: %s: no image, or one larger than %zu bytes\n", image_path,
            kLargestImage);
    return 1;
  }
  const Bytes packed = pack_program_bytes(image);
  // What the program's decoder makes of the pieces must be the image.
  Bytes unpacked(image.size());
  if (!unpack_program_bytes(packed.data(), packed.size(), unpacked.data(), unpacked.size()) ||
      unpacked != image) {
    fprintf(stderr, "pack_program: the packed image does not unpack to %s\n", image_path);
    return 1;
  }
  std::ofstream output(output_path, std::ios::binary);
  output << as_assembly(packed, image.size());
  if (!output.flush()) {
    fprintf(stderr, "pack_program: cannot write %s\n", output_path);
    return 1;
  }
  printf("pack_program: %zu bytes of program packed into %zu\n", image.size(), packed.size());
  return 0;
}

int unpack_from_file(const char* path, const char* offset_text, const char* size_text) {
  Bytes file;
  const unsigned long offset = strtoul(offset_text, nullptr, 0);
  const unsigned long size = strtoul(size_text, nullptr, 0);
  if (!read_file(path, file) || offset >= file.size() || size == 0 || size > kLargestImage) {
    fprintf(stderr, "pack_program: %s: no pieces at %s for %s bytes\n", path, offset_text,
            size_text);
    return 1;
  }
  // A damaged or cut file is a wrong image, not a fault of this tool: the
  // decoder stays inside the file and the image whatever the pieces, and
  // what it makes of them is written all the same.
  Bytes image(size);
  unpack_program_bytes(file.data() + offset, file.size() - offset, image.data(), image.size());
  fwrite(image.data(), 1, size, stdout);
  return ferror(stdout) ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3) {
    return pack_image(argv[1], argv[2]);
  }
  if (argc == 5 && strcmp(argv[1], "--unpack") == 0) {
    return unpack_from_file(argv[2], argv[3], argv[4]);
  }
  fprintf(stderr, "usage: pack_program IMAGE PACKED.S\n"
                  "       pack_program --unpack FILE OFFSET SIZE\n");
  return 2;
}
