// What the DOS start-up takes from the machine once, before the program's own
// code runs.
#pragma once

// Takes the text mode, the column count and the console text attribute from
// the BIOS.
void console_start();
// Whether handle 1 is a character device (the console) rather than a file.
bool handle1_is_character_device();
