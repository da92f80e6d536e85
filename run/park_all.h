#pragma once

// Finds the hard disks and points `arguments` at the command line that parks
// every one at its last cylinder, as the user would have typed it; gives the
// argument count. The drive record is then as at load, so that the run goes
// on as one started with that command line. Gives 0 when no hard disk was
// found, 1 when every one found is left out (found_disks.left_out).
int park_all_arguments(char* program_path, char*** arguments);
