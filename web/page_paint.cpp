// The screen drawn for the page's canvas, with the font, colours and cell
// size of veldor-sim's PNG pictures (host/screen_pixels.h).
#include <emscripten.h>

#include <memory>

#include "host/cell_look.h"
#include "host/code_page_437.h"
#include "host/screen_pixels.h"
#include "web/page_font.h"

namespace {

constexpr uint8_t kMonochromeMode = 7;

const PsfFont& font() {
  static const PsfFont loaded =
      PsfFont::parse(std::vector<uint8_t>(kPageFont, kPageFont + kPageFontSize), kPageFontName);
  return loaded;
}

// A screen that holds the page given: the page's own mode decides which
// adapter's memory it is in.
const sim::Screen& screen_of(const uint8_t* page, int mode) {
  static std::unique_ptr<sim::Screen> screen;
  sim::VideoConfig video;
  video.mode = static_cast<uint8_t>(mode);
  screen = std::make_unique<sim::Screen>(video);
  const uint16_t segment = mode == kMonochromeMode ? sim::kMonochromeSegment : sim::kColourSegment;
  for (uint16_t at = 0; at < sim::kPageBytes; ++at) screen->store(segment, at, page[at]);
  return *screen;
}

std::vector<uint8_t> pixels;
uint8_t palette[16 * 3];

}  // namespace

extern "C" {

// The page's 640x400 palette indices, row by row; `hidden`: blinking cells
// in their dark phase.
EMSCRIPTEN_KEEPALIVE const uint8_t* page_paint(const uint8_t* page, int mode, int hidden) {
  pixels = screen_pixels(screen_of(page, mode), font(),
                         hidden != 0 ? BlinkPhase::Hidden : BlinkPhase::Shown);
  return pixels.data();
}

EMSCRIPTEN_KEEPALIVE int page_blinks(const uint8_t* page, int mode) {
  return screen_blinks(screen_of(page, mode)) ? 1 : 0;
}

// The 16 colours as red, green, blue bytes.
EMSCRIPTEN_KEEPALIVE const uint8_t* page_palette() {
  for (int index = 0; index < 16; ++index) {
    palette[index * 3] = kPcPalette[index].red;
    palette[index * 3 + 1] = kPcPalette[index].green;
    palette[index * 3 + 2] = kPcPalette[index].blue;
  }
  return palette;
}

EMSCRIPTEN_KEEPALIVE int page_width() { return kScreenPixelsWide; }
EMSCRIPTEN_KEEPALIVE int page_height() { return kScreenPixelsHigh; }

}  // extern "C"

extern "C" {

// The character of code page 437 that the byte `code` stands for, as a
// Unicode code point: standard output in the PC's own characters.
EMSCRIPTEN_KEEPALIVE int page_code_point(int code) {
  return static_cast<int>(code_page_437_to_unicode(static_cast<uint8_t>(code)));
}

}  // extern "C"
