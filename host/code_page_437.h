// The PC's character set, code page 437, as Unicode.
#pragma once

#include <stdint.h>

#include <string>

char32_t code_page_437_to_unicode(uint8_t code);

// Appends one code point of the Basic Multilingual Plane as UTF-8.
void append_utf8(std::string& text, char32_t code_point);
