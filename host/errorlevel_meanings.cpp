#include "host/errorlevel_meanings.h"

#include "run/exit_status.h"

const ErrorlevelMeaning kErrorlevelMeanings[] = {
    {kExitAllParked, "the usage text, every drive parked, or /I found a disk to park"},
    {kExitNotAllParked, "not every drive parked, or /I, /A or /S found no disk to park"},
    {kExitInvalidArgument, "an invalid argument"},
    {kExitNoController, "a controller that did not answer (/I, /A, /S: neither answered)"},
    {kExitOldProcessor, "a processor older than an 80386"},
    {kExitMultitasker, "Windows or OS/2 runs (a machine file's dos_environment key)"},
    {kExitProgramDamaged, "VELDOR.COM is damaged (only the DOS file checks itself)"},
};
const size_t kErrorlevelMeaningCount = sizeof kErrorlevelMeanings / sizeof kErrorlevelMeanings[0];

const char* errorlevel_meaning(int status) {
  for (const ErrorlevelMeaning& entry : kErrorlevelMeanings) {
    if (entry.status == status) return entry.meaning;
  }
  return nullptr;
}
