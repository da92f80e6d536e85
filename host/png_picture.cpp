#include "host/png_picture.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "host/cell_look.h"
#include "host/code_page_437.h"

namespace {

constexpr uint8_t kMonochromeMode = 7;
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr int kUnderlineRow = 14;  // the scan line a monochrome underline takes

// One palette index per pixel.
std::vector<uint8_t> paint(const sim::Screen& screen, const PsfFont& font) {
  const int width = sim::kColumns * kCellWidth;
  const int height = sim::kWindowRows * kCellHeight;
  const bool monochrome = screen.mode() == kMonochromeMode;
  std::vector<uint8_t> pixels(static_cast<size_t>(width * height));
  for (int row = 1; row <= sim::kWindowRows; ++row) {
    for (int column = 1; column <= sim::kColumns; ++column) {
      const CellLook look = cell_look(screen.attribute(column, row), monochrome);
      const uint8_t* glyph = font.glyph(code_page_437_to_unicode(screen.character(column, row)));
      for (int line = 0; line < kCellHeight; ++line) {
        // A font shorter than the cell leaves its lower lines blank.
        const uint8_t bits = line < font.height() ? glyph[line] : 0;
        const bool underline = look.underline && line == kUnderlineRow;
        uint8_t* out = &pixels[static_cast<size_t>(((row - 1) * kCellHeight + line) * width +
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

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

void write_png_picture(const sim::Screen& screen, const PsfFont& font, const std::string& path) {
  const std::vector<uint8_t> pixels = paint(screen, font);
  const int width = sim::kColumns * kCellWidth;
  const int height = sim::kWindowRows * kCellHeight;

  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    throw PictureError(path + ": cannot be written");
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    throw PictureError(path + ": out of memory");
  }
  // libpng reports its errors by longjmp: nothing here owns memory across it.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw PictureError(path + ": cannot be written");
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, width, height, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int index = 0; index < 16; ++index) {
    palette[index] = {kPcPalette[index].red, kPcPalette[index].green, kPcPalette[index].blue};
  }
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  png_set_packing(png);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, const_cast<png_bytep>(&pixels[static_cast<size_t>(y * width)]));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fflush(file.get()) != 0) {
    throw PictureError(path + ": cannot be written");
  }
}
