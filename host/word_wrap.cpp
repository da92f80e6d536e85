#include "host/word_wrap.h"

std::string wrap_words(const std::string& text, int width, const std::string& line_break) {
  if (width <= 0) return text;
  const size_t columns = static_cast<size_t>(width);
  std::string wrapped;
  size_t line_length = 0;
  size_t at = 0;
  while (at < text.size()) {
    const size_t blank = text.find(' ', at);
    const size_t end = blank == std::string::npos ? text.size() : blank;
    const size_t word = end - at;
    if (line_length != 0 && line_length + 1 + word > columns) {
      wrapped += line_break;
      line_length = 0;
    } else if (at != 0) {
      wrapped += ' ';
      ++line_length;
    }
    wrapped.append(text, at, word);
    line_length += word;
    at = blank == std::string::npos ? text.size() : blank + 1;
  }
  return wrapped;
}
