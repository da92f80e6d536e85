#include "run/usage.h"

#include "platform/platform.h"
#include "screens/notice.h"

// The lines below the notice go out in one print: one call is far smaller in
// the DOS program than a call for each line, and the text is the same. In a
// file (VELDOR /? > HELP.TXT) the title has a line of its own, and there is
// nobody to ask for a key: the usage ends with its last line.
bool show_usage() {
  console_clear();
  console_goto(16, 7);
  console_print("VELDOR, Morvane Hard Disk Head Parking Utility");
  const bool to_log = console_new_log_line();
  console_goto(13, 9);
  console_print(
      "%s\n\n\n"
      "Valid command line arguments are as follows:\n"
      "Typical Argument: veldor [Port][Drive][Cylinder]\n"
      "veldor P11024  parks drive 1 on the primary port at cylinder 1024\n\n"
      "Multiple arguments are allowed eg.., veldor p1615 p21024 s1820 s2969\n"
      "These args will park the following:\n"
      "Drive 1 on the primary controller at cyl 615\n"
      "Drive 2 on the primary controller at cyl 1024\n"
      "Drive 1 on the secondary controller at cyl 820\n"
      "Drive 2 on the secondary controller at cyl 969\n"
      "veldor /I  lists the drives and the args to park them\n"
      "veldor /A  parks each disk found at its last cylinder\n"
      "veldor /S  as /A, then spins each parked disk down\n",
      kNoticeLine);
  if (to_log) {
    return false;
  }
  console_goto(27, 25);
  console_print("Press any key to continue...");
  return true;
}
