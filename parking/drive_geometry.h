// The geometry a drive seeks by, as its description (identify_words) gives
// it: its current translation when it reports one valid (word 53 bit 0,
// words 54 to 56), else its default geometry (words 1, 3 and 6).
#pragma once

#include <stdint.h>

struct DriveGeometry {
  uint16_t cylinders;
  uint16_t heads;
  uint16_t sectors;
};

DriveGeometry described_geometry();
