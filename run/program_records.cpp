#include "run/program_records.h"

#include "parking/drive_state.h"
#include "run/found_disks.h"
#include "run/run_state.h"
#include "run/video_target.h"

void load_program_records() {
  drive_state = kDriveStateAtLoad;
  failure_count = kFailureCountAtLoad;
  run_state = kRunStateAtLoad;
  video_target = kVideoTargetAtLoad;
  found_disks = kFoundDisksAtLoad;
}
