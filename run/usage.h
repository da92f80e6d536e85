#pragma once

// Clears the screen and prints the usage text, then asks for a key on the
// console; gives whether it asked. Written to a file, the usage asks for none.
bool show_usage();
