// The program's own notice: the line of the usage text and of the notice
// band on both screens.
#pragma once

#include "screens/program_version.h"

// At most 68 characters, so that it fits row 9 from column 13 in the usage
// text; within the 63 cells of the notice band with a blank at each end.
constexpr char kNoticeLine[] = "VELDOR " VELDOR_VERSION " - parks IDE disk heads - no warranty of any kind";
