// The status screen, painted and packed when the program is compiled.
#include "screens/packed_bytes.h"
#include "screens/screen_images.h"
#include "screens/screen_layout.h"
#include "screens/status_screen_layout.h"

constexpr ScreenImage kPaintedStatusScreen = paint(status_screen::layout());
constexpr ScreenPicture kStatusScreenPicture = {
    PackedScreen<kPaintedStatusScreen>::bytes, nullptr};
