// The argument vector built from a DOS command tail, shared by the DOS
// start-up and the simulated PC.
#pragma once

#include <stdint.h>

constexpr uint8_t kCommandTailMax = 127;
// 127 characters hold at most 64 one-character arguments.
constexpr uint8_t kArgumentsMax = 64;

struct ArgumentVector {
  int count;  // arguments plus 1; entry 0 is the program's path
  char* entries[kArgumentsMax + 2];
  char text[kCommandTailMax + kArgumentsMax + 1];
};

// Splits `length` characters of `tail` (at most 127 are looked at; a carriage
// return ends the tail early). Outside double quotes, spaces and tabs separate
// arguments; a double quote opens an argument that runs to the next one; a
// backslash directly before a double quote stands for a literal double quote.
// A NUL is a character of the argument that holds it, kept as 0FFh, so that
// the argument keeps its length.
void split_command_tail(const char* tail, uint8_t length, char* program_path,
                        ArgumentVector* vector);
