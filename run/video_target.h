// Where the screen images are copied to.
#pragma once

#include <stdint.h>

#include "screens/screen_images.h"

constexpr uint16_t kColourTextSegment = 0xB800;
constexpr uint16_t kMonochromeTextSegment = 0xB000;

// The pictures go to offset 0 of the segment that the active adapter shows.
struct VideoTarget {
  uint8_t mono;  // set when the BIOS names the monochrome adapter; never cleared
};

constexpr VideoTarget kVideoTargetAtLoad = {0};

extern VideoTarget video_target;

void choose_video_target();
// Puts one of the program's packed pictures into video memory at the target,
// all 4000 bytes in order.
void show_image(const ScreenPicture& image);
