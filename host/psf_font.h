// A PC console font in the PSF1 format (gzip-compressed or not), with the
// Unicode table that tells which glyph draws which character.
#pragma once

#include <stdint.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

class FontError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PsfFont {
 public:
  // A font file, gzip-compressed or not (psf_font_file.cpp).
  static PsfFont load(const std::string& path);
  // The bytes of a PSF1 font as they stand; `name` goes into the errors.
  static PsfFont parse(const std::vector<uint8_t>& bytes, const std::string& name);

  int width() const { return 8; }  // PSF1 glyphs are always 8 pixels wide
  int height() const { return height_; }
  // The rows of the glyph for `character`, one byte each, leftmost pixel in
  // bit 7; a character the font lacks draws as its replacement glyph.
  const uint8_t* glyph(char32_t character) const;

 private:
  int height_ = 0;
  std::vector<uint8_t> glyphs_;
  std::map<char32_t, size_t> index_;  // character to glyph number
  size_t replacement_ = 0;
};
