/*
 * Decodes backslash escapes in one pass from left to right, copying other bytes unchanged and
 * throwing KeyEscapeError at the first escape that is cut short or unknown.
 */
#include "host/key_escapes.h"

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string decode_key_escapes(const std::string& text) {
  std::string codes;
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\\') {
      codes.push_back(text[at]);
      continue;
    }
    if (at + 1 >= text.size()) {
      throw KeyEscapeError("a backslash at the end; write \\\\ for the key itself");
    }
    const char kind = text[++at];
    switch (kind) {
      case 'r': codes.push_back('\r'); break;
      case 'n': codes.push_back('\n'); break;
      case 't': codes.push_back('\t'); break;
      case '\\': codes.push_back('\\'); break;
      case 'x': {
        // A digit past the end counts as -1, like one that is not hex, so a text ending in \x1 is
        // refused without reading beyond it.
        const int high = at + 1 < text.size() ? hex_digit(text[at + 1]) : -1;
        const int low = at + 2 < text.size() ? hex_digit(text[at + 2]) : -1;
        if (high < 0 || low < 0) {
          throw KeyEscapeError("\\x needs two hex digits, as in \\x1B");
        }
        codes.push_back(static_cast<char>(high * 16 + low));
        // Steps over both digits; the loop's own increment then leaves the second. \x1B gives 1 *
        // 16 + 11 = 27.
        at += 2;
        break;
      }
      default:
        throw KeyEscapeError(std::string("unknown escape \\") + kind +
                             " (known: \\r \\n \\t \\\\ \\xNN)");
    }
  }
  return codes;
}
