#include "platform/command_tail.h"

namespace {

constexpr char kQuote = '"';
constexpr char kBackslash = '\\';
constexpr char kCarriageReturn = '\r';

bool is_separator(char character) {
  return character == ' ' || character == '\t';
}

struct Splitter {
  ArgumentVector* vector;
  uint16_t used;
  bool in_argument;

  void add(char character) {
    if (!in_argument) {
      // Cannot happen within 127 characters; kept so no tail overruns.
      if (vector->count > kArgumentsMax) {
        return;
      }
      vector->entries[vector->count++] = &vector->text[used];
      in_argument = true;
    }
    vector->text[used++] = character;
  }

  void end_argument() {
    if (in_argument) {
      vector->text[used++] = 0;
      in_argument = false;
    }
  }
};

}  // namespace

void split_command_tail(const char* tail, uint8_t length, char* program_path,
                        ArgumentVector* vector) {
  if (length > kCommandTailMax) {
    length = kCommandTailMax;
  }
  vector->count = 1;
  vector->entries[0] = program_path;
  Splitter splitter{vector, 0, false};
  bool quoted = false;
  for (uint8_t at = 0; at < length && tail[at] != kCarriageReturn; ++at) {
    const char character = tail[at];
    const bool next_is_quote = at + 1 < length && tail[at + 1] == kQuote;
    if (character == kBackslash && next_is_quote) {
      splitter.add(kQuote);
      ++at;
    } else if (character == kQuote) {
      splitter.end_argument();
      quoted = !quoted;
    } else if (!quoted && is_separator(character)) {
      splitter.end_argument();
    } else {
      splitter.add(character);
    }
  }
  splitter.end_argument();
  vector->entries[vector->count] = nullptr;
}
