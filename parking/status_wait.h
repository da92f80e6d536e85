// Waits on the drive's status register, bounded by counts of reads.
#pragma once

#include <stdint.h>

void poll_status(uint32_t count);
void wait_not_busy(uint32_t count);
void bios_wait(int16_t pauses);
uint16_t wait_seek_complete();
