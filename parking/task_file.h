#pragma once

// Loads base+1 to base+6 from DriveState, waiting for BSY clear before and
// after. The command register is not written here.
void write_task_file();

// Writes the drive/head register alone: drive_select and head_number.
void write_drive_select();
