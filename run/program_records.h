// The program's static records, all in one place: what a fresh load of the
// program holds in them.
#pragma once

// Puts every record (DriveState, failure_count, the run state, VideoTarget,
// the disks found)
// back to the values the program file gives it. DOS does this by loading the
// file; a host that runs the program more than once calls it before each run.
void load_program_records();
