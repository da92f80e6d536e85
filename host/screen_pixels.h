// The PC's screen as pixels: 80x25 cells of 8x16 pixels, one palette index
// (0-15 of kPcPalette) per pixel, row by row from the top left. The PNG
// picture and the web page both draw it from here.
#pragma once

#include <stdint.h>

#include <vector>

#include "host/psf_font.h"
#include "platform/sim/screen.h"

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr int kScreenPixelsWide = sim::kColumns * kCellWidth;
constexpr int kScreenPixelsHigh = sim::kWindowRows * kCellHeight;

// Blinking cells show their character in one phase and only their
// background in the other.
enum class BlinkPhase { Shown, Hidden };

std::vector<uint8_t> screen_pixels(const sim::Screen& screen, const PsfFont& font,
                                   BlinkPhase phase = BlinkPhase::Shown);

// Whether the two phases differ anywhere on the screen.
bool screen_blinks(const sim::Screen& screen);
