# The one list of flags that compiles C++ for VELDOR.COM: clang for the
# MSP430, a 16-bit processor whose code the program's 8086 interpreter runs
# (platform/dos/interpreter/). Its `int` is 16 bits, as on every 16-bit DOS
# compiler, so the same compile is the core's 16-bit check in every build.
#
# No C or C++ library: the build's runtime is the native operations of
# platform/dos/native_operations.h. -Oz and link-time optimisation: the
# file's size counts (ld.lld optimises the whole program at the link), and
# the run spends its time in the drives, the BIOS and the native loops.
find_program(VELDOR_MSP430_CXX NAMES clang-14 clang REQUIRED)
set(VELDOR_MSP430_CXX_FLAGS
  --target=msp430 ${VELDOR_CXX_STANDARD_FLAG} -Oz -ffreestanding -nostdinc++
  -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-asynchronous-unwind-tables
  -ffunction-sections -fdata-sections -flto
  -Wall -Wextra -Werror -Wshift-sign-overflow -Wshorten-64-to-32
  -I${PROJECT_SOURCE_DIR} -D${VELDOR_VERSION_DEFINITION})
