// The key codes of --keys, written with C escapes.
#pragma once

#include <stdexcept>
#include <string>

class KeyEscapeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "\r", "\n", "\t", "\\" and "\xNN" (two hex digits) stand for their codes;
// every other character for itself. Any other escape is an error.
std::string decode_key_escapes(const std::string& text);
