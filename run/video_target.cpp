#include "run/video_target.h"

#include "platform/platform.h"
#include "run/unpack_picture.h"
#include "screens/screen_images.h"

VideoTarget video_target = kVideoTargetAtLoad;

namespace {

constexpr uint8_t kColourTextMode = 3;

}  // namespace

// Only mode 3 counts as colour: the grey mode 2 also gets the monochrome
// segment. Colour text with 43 or 50 rows is still mode 3.
void choose_video_target() {
  if (console_text_mode() != kColourTextMode) {
    video_target.mono = 1;
  }
}

// The picture is unpacked first (over the one it is drawn over, when it is),
// then stored cell by cell, character and attribute, from offset 0 to 3999.
void show_image(const ScreenPicture& image) {
  if (image.drawn_over != nullptr) {
    unpack_picture(image.drawn_over->packed);
  }
  const uint8_t* characters = unpack_picture(image.packed);
  const uint8_t* attributes = characters + kScreenImageSize / 2;
  const uint16_t segment = video_target.mono != 0 ? kMonochromeTextSegment
                                                  : kColourTextSegment;
  video_write_cells(segment, characters, attributes, kScreenImageSize / 2);
}
