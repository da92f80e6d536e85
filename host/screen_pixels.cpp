#include "host/screen_pixels.h"

#include "host/cell_look.h"
#include "host/code_page_437.h"

namespace {

constexpr uint8_t kMonochromeMode = 7;
constexpr int kUnderlineRow = 14;  // the scan line a monochrome underline takes

bool monochrome(const sim::Screen& screen) { return screen.mode() == kMonochromeMode; }

}  // namespace

std::vector<uint8_t> screen_pixels(const sim::Screen& screen, const PsfFont& font,
                                   BlinkPhase phase) {
  const bool mono = monochrome(screen);
  std::vector<uint8_t> pixels(static_cast<size_t>(kScreenPixelsWide * kScreenPixelsHigh));
  for (int row = 1; row <= sim::kWindowRows; ++row) {
    for (int column = 1; column <= sim::kColumns; ++column) {
      const CellLook look = cell_look(screen.attribute(column, row), mono);
      const bool hidden = look.blink && phase == BlinkPhase::Hidden;
      const uint8_t* glyph = font.glyph(code_page_437_to_unicode(screen.character(column, row)));
      for (int line = 0; line < kCellHeight; ++line) {
        // A font shorter than the cell leaves its lower lines blank.
        const uint8_t bits = line < font.height() && !hidden ? glyph[line] : 0;
        const bool underline = look.underline && !hidden && line == kUnderlineRow;
        uint8_t* out = &pixels[static_cast<size_t>(((row - 1) * kCellHeight + line) *
                                                       kScreenPixelsWide +
                                                   (column - 1) * kCellWidth)];
        for (int x = 0; x < kCellWidth; ++x) {
          const bool lit = underline || (bits & (0x80 >> x)) != 0;
          out[x] = lit ? look.foreground : look.background;
        }
      }
    }
  }
  return pixels;
}

bool screen_blinks(const sim::Screen& screen) {
  const bool mono = monochrome(screen);
  for (int row = 1; row <= sim::kWindowRows; ++row) {
    for (int column = 1; column <= sim::kColumns; ++column) {
      const CellLook look = cell_look(screen.attribute(column, row), mono);
      if (look.blink && look.foreground != look.background) return true;
    }
  }
  return false;
}
