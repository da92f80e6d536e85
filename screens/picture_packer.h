// Packs a painted picture at compile time, in the pieces of
// packing/packing_codes.h, alone or as the changes it makes to another
// picture.
#pragma once

#include <stdint.h>

#include "packing/pack_bytes.h"
#include "screens/screen_images.h"

constexpr uint16_t kPackedCapacity = packed_capacity(kScreenImageSize);

struct PackedPicture {
  uint8_t bytes[kPackedCapacity];
  uint16_t size;
};

// The order the packer and show_image agree on: the characters of every cell,
// then the attributes of every cell.
constexpr uint16_t kCellCount = kScreenColumns * kScreenRows;

constexpr ScreenImage split_characters_from_attributes(const ScreenImage& image) {
  ScreenImage planes{};
  for (uint16_t cell = 0; cell < kCellCount; ++cell) {
    planes.bytes[cell] = image.bytes[cell * 2];
    planes.bytes[kCellCount + cell] = image.bytes[cell * 2 + 1];
  }
  return planes;
}

constexpr PackedPicture pack_picture(const ScreenImage& image,
                                     const ScreenImage* drawn_over = nullptr) {
  const ScreenImage planes = split_characters_from_attributes(image);
  const ScreenImage old_planes =
      drawn_over != nullptr ? split_characters_from_attributes(*drawn_over) : ScreenImage{};
  const PackingSource in{planes.bytes, drawn_over != nullptr ? old_planes.bytes : nullptr,
                         kScreenImageSize};
  PackedPicture packed{};
  uint16_t previous[kScreenImageSize]{};
  packed.size = pack_bytes(in, previous, packed.bytes);
  return packed;
}
