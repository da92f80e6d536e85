// The command lines of a single argument that are not a drive to park.
#pragma once

#include <stdint.h>

constexpr uint8_t kCommandParkArguments = 0;  // every other command line
constexpr uint8_t kCommandHelp = 1;           // /? /h /H -? -h: the usage
constexpr uint8_t kCommandListDrives = 2;     // /I or /i
constexpr uint8_t kCommandParkAll = 3;        // /A or /a
constexpr uint8_t kCommandSpinDown = 4;       // /S or /s: /A, then each disk spun down

uint8_t command_line_kind(int argument_count, char** arguments);
