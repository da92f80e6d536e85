// Standard output on DOS handle 1, shared by every target. Each "\n" goes out
// as CR LF. On a character device every console_print call puts out all its
// text before it returns; on a file the text collects in a 512-byte buffer
// that is written out when full and at program exit. Once DOS has not taken
// a write, nothing more is written.
//
// Output that does not go to the console (a file, or a device such as NUL
// or PRN) is a log: there the program asks for a line of its own for each
// message (console_new_log_line), and the last line is ended at exit.
#pragma once

#include <stdint.h>

constexpr uint16_t kStandardOutputBufferSize = 512;

// DOS's device information word for a handle (INT 21h AX=4400h, in DX).
constexpr uint16_t kDeviceIsCharacterDevice = 0x80;
constexpr uint16_t kDeviceIsConsoleOutput = 0x02;
// What the start-up takes when DOS does not answer: the console.
constexpr uint16_t kDeviceConsole = kDeviceIsCharacterDevice | kDeviceIsConsoleOutput;

void standard_output_start(uint16_t device_information);
void standard_output_put(char character);
// Called at the end of every console_print: the console gets its text now.
void standard_output_end_of_print();
void standard_output_flush();
// At program exit: ends a log's last line, then flushes. When DOS did not take
// all that was written, says so on the console (handle 2), once.
void standard_output_close();

// Provided by each target: writes the bytes to handle 1 as they stand; false
// when DOS refused the write or took fewer bytes (a full disk does that).
bool handle1_write(const char* bytes, uint16_t count);
// Provided by each target: writes the bytes to handle 2, standard error,
// which DOS keeps on the console whatever handle 1 is redirected to.
void handle2_write(const char* bytes, uint16_t count);
