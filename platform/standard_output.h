// Standard output on DOS handle 1, shared by every target. Each "\n" goes out
// as CR LF. On a character device (the console) every console_print call puts
// out all its text before it returns; on a file the text collects in a
// 512-byte buffer that is written out when full and at program exit.
#pragma once

#include <stdint.h>

constexpr uint16_t kStandardOutputBufferSize = 512;

void standard_output_start(bool is_character_device);
void standard_output_put(char character);
// Called at the end of every console_print: the console gets its text now.
void standard_output_end_of_print();
void standard_output_flush();

// Provided by each target: writes the bytes to handle 1 as they stand.
void handle1_write(const char* bytes, uint16_t count);
