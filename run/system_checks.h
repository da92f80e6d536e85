// What VELDOR asks DOS before it touches a controller.
#pragma once

#include <stdint.h>

// Under Windows or OS/2 another program may be driving the same controller
// in the middle of a transfer: VELDOR prints one line and ends with
// kExitMultitasker, before any picture or port access. Gives the major
// version that DOS reports, for flush_disk_caches.
uint8_t refuse_under_multitasker();

// Parked heads move again at the next disk access, so whatever DOS and a
// write-behind cache still hold goes to the disks first.
void flush_disk_caches(uint8_t dos_major);
