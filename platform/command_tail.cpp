#include "platform/command_tail.h"

namespace {

constexpr char kQuote = '"';
constexpr char kBackslash = '\\';
constexpr char kCarriageReturn = '\r';
constexpr char kNul = 0;
// What a NUL in a word becomes: the arguments are zero-terminated, and a NUL
// kept as it is would cut its word short. 0FFh reads as no letter, digit,
// sign or blank, as the NUL does, and shows as a blank, as the NUL does.
constexpr char kNulStandIn = static_cast<char>(0xFF);

bool is_separator(char character) {
  return character == ' ' || character == '\t';
}

}  // namespace

// One pass over the tail that writes each argument's characters and its
// closing zero straight into the text; the end of the tail closes the last
// argument as a separator would.
void split_command_tail(const char* tail, uint8_t length, char* program_path,
                        ArgumentVector* vector) {
  if (length > kCommandTailMax) {
    length = kCommandTailMax;
  }
  const char* const end = tail + length;
  char* text = vector->text;
  int count = 1;
  vector->entries[0] = program_path;
  bool in_argument = false;
  bool quoted = false;
  for (const char* at = tail;; ++at) {
    const bool at_end = at == end || *at == kCarriageReturn;
    char character = at_end ? 0 : *at;
    bool ends_argument = at_end;
    if (character == kBackslash && at + 1 != end && at[1] == kQuote) {
      character = kQuote;
      ++at;
    } else if (character == kQuote) {
      quoted = !quoted;
      ends_argument = true;
    } else if (!quoted && is_separator(character)) {
      ends_argument = true;
    } else if (character == kNul) {
      character = kNulStandIn;
    }
    if (ends_argument) {
      if (in_argument) {
        *text++ = 0;
        in_argument = false;
      }
      if (at_end) {
        break;
      }
      continue;
    }
    if (!in_argument) {
      // Cannot happen within 127 characters; kept so no tail overruns.
      if (count > kArgumentsMax) {
        continue;
      }
      vector->entries[count++] = text;
      in_argument = true;
    }
    *text++ = character;
  }
  vector->count = count;
  vector->entries[count] = nullptr;
}
