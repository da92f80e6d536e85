// The console font of veldor-sim's PNG pictures, built into the page
// (generated from Debian's console-data by web/assemble.py).
#pragma once

#include <stddef.h>
#include <stdint.h>

extern const uint8_t kPageFont[];
extern const size_t kPageFontSize;
extern const char kPageFontName[];
