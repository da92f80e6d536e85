// The texts of a drive's description (identify_words).
#pragma once

#include <stdint.h>

// The text of `words` words from word `first`, two characters a word, high
// byte first, without the blanks that pad it at the end; a character that
// cannot be printed shows as '?'. `text` takes 2 * words + 1 bytes.
void described_text(uint16_t first, uint16_t words, char* text);
