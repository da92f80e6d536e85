#include "run/usage.h"

#include "platform/platform.h"
#include "screens/notice.h"

void show_usage() {
  console_clear();
  console_goto(16, 7);
  console_print("VELDOR, Morvane Hard Disk Head Parking Utility");
  console_goto(13, 9);
  console_print("%s\n\n\n", kNoticeLine);
  console_print("Valid command line arguments are as follows:\n");
  console_print("Typical Argument: veldor [Port][Drive][Cylinder]\n");
  console_print("veldor P11024  parks drive 1 on the primary port at cylinder 1024\n\n");
  console_print("Multiple arguments are allowed eg.., veldor p1615 p21024 s1820 s2969\n");
  console_print("These args will park the following:\n");
  console_print("Drive 1 on the primary controller at cyl 615\n");
  console_print("Drive 2 on the primary controller at cyl 1024\n");
  console_print("Drive 1 on the secondary controller at cyl 820\n");
  console_print("Drive 2 on the secondary controller at cyl 969\n");
  console_goto(27, 25);
  console_print("Press any key to continue...");
}
