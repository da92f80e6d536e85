#pragma once

#include <stdint.h>

// Asks the drives at the four places what they are and says so on standard
// output, one place after another, then names each hard disk that the
// command line leaves out and why, and gives the command line that parks
// every other hard disk found at its last cylinder. Gives the exit status:
// 0 when that command line parks a disk, 1 when there is none to park, 3
// when neither controller answered.
uint8_t list_drives();
