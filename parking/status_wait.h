// Waits on the drive's status register, bounded by counts of reads.
#pragma once

#include <stdint.h>

// The read counter starts at `counter_start` and runs up to its wrap at
// 2^32: the larger the start, the fewer the reads of one poll.
void poll_status(uint32_t counter_start);
void wait_not_busy(uint32_t counter_start);
// 0 when the drive showed seek complete, 1 (and error_code
// kErrorSeekTimeout) when the passes ran out.
uint16_t wait_seek_complete();

// Passes of one poll of the status (at most 1,025 reads) and one BIOS pause
// (819 us) each: a second or two for a drive to clear BSY before it is
// given a command, ten to twenty for it to carry one out (a drive may spin
// up first).
constexpr uint16_t kReadyPasses = 1220;
constexpr uint16_t kAnswerPasses = 12200;

// Waits for a status with BSY clear, none of the `unwanted` bits and, unless
// `wanted` is 0, one of the `wanted` bits. Gives whether it came;
// last_status holds it then.
bool wait_for_status(uint16_t passes, uint8_t wanted, uint8_t unwanted);

// Lets go by the reads in which a drive may still show the status from
// before a new selection or command.
void settle();
