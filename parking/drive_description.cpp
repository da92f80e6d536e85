#include "parking/drive_description.h"

#include "parking/identify_drive.h"
#include "platform/ata_registers.h"

namespace {

constexpr char kBlank = ' ';
constexpr char kUnprintable = '?';

}  // namespace

void described_text(uint16_t first, uint16_t words, char* text) {
  char* end = text;
  for (uint16_t word = first; word < first + words; ++word) {
    const uint16_t characters = identify_words[word];
    end[0] = static_cast<char>(characters >> 8);
    end[1] = static_cast<char>(characters);
    end += 2;
  }
  *end = 0;
  for (char* at = text; at != end; ++at) {
    // Some drives pad with zero bytes instead of blanks.
    if (static_cast<uint8_t>(*at) < kBlank) {
      *at = *at == 0 ? kBlank : kUnprintable;
    }
  }
  while (end != text && end[-1] == kBlank) {
    *--end = 0;
  }
}
