#pragma once

// Clears the screen and prints the usage text in the console attribute.
void show_usage();
