#include "run/video_target.h"

#include "platform/bios_video.h"
#include "platform/platform.h"
#include "run/unpack_picture.h"
#include "screens/screen_images.h"

VideoTarget video_target = kVideoTargetAtLoad;

// The segment follows the adapter, not the text mode: a colour adapter shows
// B800 in its grey modes 0 and 2 too, and colour text with 43 or 50 rows is
// still there.
// The two bases differ in their low byte alone, so that byte is read.
void choose_video_target() {
  uint8_t crt_base_low = 0;
  memory_read(kBiosDataSegment, kBiosCrtControllerBase, &crt_base_low, 1);
  if (crt_base_low == static_cast<uint8_t>(kMonochromeCrtBase)) {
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
  uint16_t offset = 0;
  for (uint16_t cell = 0; cell < kScreenImageSize / 2; ++cell) {
    video_write(segment, offset++, characters[cell]);
    video_write(segment, offset++, attributes[cell]);
  }
}
