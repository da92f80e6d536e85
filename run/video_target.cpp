#include "run/video_target.h"

#include "platform/platform.h"
#include "screens/screen_images.h"

VideoTarget video_target = kVideoTargetAtLoad;

namespace {

constexpr uint8_t kColourTextMode = 3;

}  // namespace

// Only mode 3 counts as colour: the grey mode 2 also gets the monochrome
// segment. Colour text with 43 or 50 rows is still mode 3.
void choose_video_target() {
  if (console_text_mode() == kColourTextMode) {
    video_target.segment = kColourTextSegment;
  } else {
    video_target.segment = kMonochromeTextSegment;
    video_target.mono = 1;
  }
  video_target.offset = 0;
}

void show_image(const uint8_t* image) {
  video_target.segment = video_target.mono != 0 ? kMonochromeTextSegment
                                                : kColourTextSegment;
  video_target.offset = 0;
  for (uint16_t at = 0; at < kScreenImageSize; ++at) {
    video_write(video_target.segment, video_target.offset, image[at]);
    ++video_target.offset;
  }
}
