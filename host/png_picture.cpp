/*
 * Turns the screen into a 16-colour palette PNG. The pixels are made in memory before the file is
 * opened, then libpng writes header, palette and rows in that order. Failures found here become a
 * PictureError that names the path, and the file is closed on the way out.
 */
#include "host/png_picture.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "host/cell_look.h"
#include "host/screen_pixels.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

void write_png_picture(const sim::Screen& screen, const PsfFont& font, const std::string& path) {
  const std::vector<uint8_t> pixels = screen_pixels(screen, font);
  const int width = kScreenPixelsWide;
  const int height = kScreenPixelsHigh;

  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    throw PictureError(path + ": cannot be written");
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // info stays null when png is null, so one test covers both allocations.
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
  // Each pixel is a whole byte in memory but 4 bits in the file, so libpng packs two into a byte.
  png_set_packing(png);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, const_cast<png_bytep>(&pixels[static_cast<size_t>(y * width)]));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Stdio may still hold the last bytes, so a full disk can show up only at this flush.
  if (std::fflush(file.get()) != 0) {
    throw PictureError(path + ": cannot be written");
  }
}
