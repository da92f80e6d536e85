/*
 * Splits a PSF1 font into glyph rows and a map from character to glyph number. Parsing checks the
 * header, the size and the table flag before it reads the table; lookups then go through the map.
 */
#include "host/psf_font.h"

namespace {

constexpr uint8_t kMagic0 = 0x36;
constexpr uint8_t kMagic1 = 0x04;
constexpr uint8_t kMode512 = 0x01;     // 512 glyphs instead of 256
constexpr uint8_t kModeHasTable = 0x02;  // a Unicode table follows the glyphs
constexpr size_t kHeaderSize = 4;
constexpr uint16_t kTableSequenceStart = 0xFFFE;  // a sequence of combining characters
constexpr uint16_t kTableEntryEnd = 0xFFFF;

}  // namespace

PsfFont PsfFont::parse(const std::vector<uint8_t>& bytes, const std::string& path) {
  if (bytes.size() < kHeaderSize || bytes[0] != kMagic0 || bytes[1] != kMagic1) {
    throw FontError(path + ": not a PSF1 font");
  }
  PsfFont font;
  const uint8_t mode = bytes[2];
  font.height_ = bytes[3];
  const size_t count = (mode & kMode512) != 0 ? 512 : 256;
  // A glyph row is one byte: 256 glyphs of height 16 take 4096 bytes, so the table starts at
  // offset 4100.
  const size_t glyph_bytes = count * static_cast<size_t>(font.height_);
  if (font.height_ == 0 || bytes.size() < kHeaderSize + glyph_bytes) {
    throw FontError(path + ": the font is cut short");
  }
  font.glyphs_.assign(bytes.begin() + kHeaderSize, bytes.begin() + kHeaderSize + glyph_bytes);
  if ((mode & kModeHasTable) == 0) {
    // Without a table the glyphs stand in the order of code page 437 only
    // if the font was made so; nothing can be assumed.
    throw FontError(path + ": the font has no Unicode table");
  }
  size_t at = kHeaderSize + glyph_bytes;
  for (size_t glyph = 0; glyph < count && at + 1 < bytes.size(); ++glyph) {
    bool in_sequence = false;
    while (at + 1 < bytes.size()) {
      // Low byte first: 0x41 0x00 gives 0x0041, the letter A.
      const uint16_t value = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
      at += 2;
      if (value == kTableEntryEnd) break;
      if (value == kTableSequenceStart) in_sequence = true;
      // The first glyph listed for a character wins, as emplace leaves an existing key alone.
      // Values after a sequence start are skipped up to the entry's end.
      if (!in_sequence) font.index_.emplace(value, glyph);
    }
  }
  const auto replacement = font.index_.find(U'?');
  font.replacement_ = replacement != font.index_.end() ? replacement->second : 0;
  return font;
}

const uint8_t* PsfFont::glyph(char32_t character) const {
  const auto found = index_.find(character);
  const size_t number = found != index_.end() ? found->second : replacement_;
  // Points into glyphs_, so it must not outlive the font; height_ bytes can be read from it.
  return &glyphs_[number * static_cast<size_t>(height_)];
}
