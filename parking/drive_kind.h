// What kind of drive a description (identify_words) tells of: one with heads
// that a SEEK moves, a CompactFlash card, or a drive without rotating media.
#pragma once

#include <stdint.h>

constexpr uint8_t kDescribedRotating = 0;
constexpr uint8_t kDescribedCompactFlash = 1;
constexpr uint8_t kDescribedSolidState = 2;

// A card says so in word 0 (848Ah) or in the CompactFlash feature set bit of
// word 83; a drive without rotating media gives word 217 = 0001h.
uint8_t described_kind();

// A CompactFlash card or a solid-state drive: nothing there to park.
bool described_without_heads();
