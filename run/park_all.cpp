#include "run/park_all.h"

#include "parking/drive_state.h"
#include "run/found_disks.h"

int park_all_arguments(char* program_path, char*** arguments) {
  find_disks(nullptr);
  if (found_disks.count + found_disks.left_out == 0) {
    return 0;
  }
  drive_state = kDriveStateAtLoad;
  found_disks.vector[0] = program_path;
  *arguments = found_disks.vector;
  return found_disks.count + 1;
}
