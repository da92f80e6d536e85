// Text broken into lines for a terminal of a given width.
#pragma once

#include <string>

// `text` with its blanks turned into `line_break` where the next word would
// run past `width` columns, so that no word is cut in two by the terminal's
// own wrap. A word longer than a line stands alone on its line.
std::string wrap_words(const std::string& text, int width, const std::string& line_break);
