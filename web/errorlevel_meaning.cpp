#include "web/errorlevel_meaning.h"

#include "run/exit_status.h"

const char* errorlevel_meaning(int status) {
  switch (status) {
    case kExitAllParked: return "the usage text, or every drive named was parked, or /I found a disk to park";
    case kExitNotAllParked: return "at least one drive was not parked, or /I or /A found no disk to park";
    case kExitInvalidArgument: return "an invalid argument stopped the run";
    case kExitNoController: return "a controller did not answer";
    case kExitNoLongerGiven: return "not used (it once meant a processor older than an 80386)";
    case kExitMultitasker: return "DOS runs under Windows or OS/2";
    default: return "not one of the program's errorlevels";
  }
}
