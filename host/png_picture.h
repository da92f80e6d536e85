// A picture of the PC's screen as a PNG file: 80x25 cells of 8x16 pixels in
// the PC's 16 colours, blinking cells in their visible phase.
#pragma once

#include <stdexcept>
#include <string>

#include "host/psf_font.h"
#include "platform/sim/screen.h"

class PictureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void write_png_picture(const sim::Screen& screen, const PsfFont& font, const std::string& path);
