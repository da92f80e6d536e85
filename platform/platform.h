// The operations VELDOR stands on: console, BIOS, I/O ports, text video
// memory and the BIOS's own memory. The core reaches the machine only through
// these. The DOS build links platform/dos, the host builds link platform/sim.
#pragma once

#include <stdint.h>

#include "platform/text.h"

// Console and run-time. Positions are (column, row), counted from 1.
void console_goto(int16_t column, int16_t row);
void console_clear();
void console_clear_eol();
uint8_t console_read_key();
// True when standard input is redirected from a file that has come to its
// end, or from the NUL device: no key will ever come. The console has no end.
bool console_input_ended();
uint8_t console_text_mode();
// Conversions: "%d" (16-bit signed), "%u" (16-bit unsigned), "%x" (16-bit
// unsigned in hexadecimal, capitals, no leading zero) and "%s"
// (zero-terminated text).
void console_print(const char* format, ...);
int32_t parse_decimal(const char* text);
[[noreturn]] void program_exit(uint8_t status);
// When standard output is not the console (a file: "> PARK.LOG"), ends the
// line written so far, if it holds text, and gives true: the next message
// is on a line of its own. On the console it does nothing and gives false.
bool console_new_log_line();

// BIOS.
void bios_get_cursor_shape(uint8_t* start_line, uint8_t* end_line);
void bios_set_cursor_shape(uint8_t start_line, uint8_t end_line);
void bios_wait_us(uint32_t microseconds);
// Drops the keys typed so far that wait in the BIOS keyboard buffer.
void bios_flush_keyboard();

// I/O ports and text video memory.
uint8_t port_in(uint16_t port);
// A 16-bit read, for the data register, which gives a word at a time.
uint16_t port_in_word(uint16_t port);
void port_out(uint16_t port, uint8_t value);
void video_write(uint16_t segment, uint16_t offset, uint8_t value);
// Copies `count` bytes of memory from segment:offset, where the BIOS keeps
// its tables, into `bytes`; touches no port.
void memory_read(uint16_t segment, uint16_t offset, void* bytes, uint16_t count);

// DOS and its multiplex interrupt, asked before any port access.
uint16_t dos_version();                              // INT 21h AH=30h: AX, AL the major
uint16_t dos_true_version();                         // INT 21h AX=3306h: BX, BL the major
void dos_disk_reset();                               // INT 21h AH=0Dh: DOS writes its buffers
uint16_t dos_multiplex(uint16_t ax, uint16_t bx);    // INT 2Fh: AX as the handlers leave it

// The program's entry, called by the target's start-up code.
int veldor_main(int argument_count, char** arguments);
