#include "run/command_lines.h"

namespace {

constexpr char kLowerCaseBit = 0x20;  // folds a letter to lower case

}  // namespace

uint8_t command_line_kind(int argument_count, char** arguments) {
  if (argument_count != 2) {
    return kCommandParkArguments;
  }
  const char* argument = arguments[1];
  if (argument[0] == 0 || argument[1] == 0 || argument[2] != 0) {
    return kCommandParkArguments;
  }
  const char letter = argument[1];
  if (argument[0] == '-') {
    return letter == '?' || letter == 'h' ? kCommandHelp : kCommandParkArguments;
  }
  if (argument[0] != '/') {
    return kCommandParkArguments;
  }
  if (letter == '?') {
    return kCommandHelp;
  }
  // Only letters are folded: 0x1F would fold to '?'.
  switch (letter | kLowerCaseBit) {
    case 'h':
      return kCommandHelp;
    case 'i':
      return kCommandListDrives;
    case 'a':
      return kCommandParkAll;
    case 's':
      return kCommandSpinDown;
    default:
      return kCommandParkArguments;
  }
}
