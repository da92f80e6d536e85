// How a text cell's attribute byte looks on the display: the colours of
// the PC's 16-colour palette, blinking, and the underline of monochrome text.
#pragma once

#include <stdint.h>

struct CellLook {
  uint8_t foreground;  // palette index 0-15
  uint8_t background;  // palette index 0-7 (bit 7 of the attribute blinks)
  bool blink;
  bool underline;
};

// `monochrome`: text mode 7, where the adapter reads the attribute as
// normal, bright, underlined or reverse video instead of as colours.
CellLook cell_look(uint8_t attribute, bool monochrome);

struct Rgb {
  uint8_t red, green, blue;
};

// The 16 colours of a VGA in text mode (brown, not dark yellow, at 6).
extern const Rgb kPcPalette[16];
