# The one list of flags that compiles C++ for 16-bit real mode on a 386: used
# by VELDOR.COM's build and by the freestanding check of every build.
#
# Without -march=i386 the compiler uses SSE registers, which real-mode DOS does
# not set up. 64-bit arithmetic would need libgcc, which has no 16-bit build:
# the code has none. Code for real mode carries an operand-size prefix on
# nearly every instruction, so size counts: arguments in registers
# (-mregparm=3, the same for every object of a program), no frame pointer, a
# 4-byte stack alignment and data aligned only as the ABI asks (not arrays
# padded to 32 bytes).
set(VELDOR_REAL_MODE_ASM_FLAGS -m16 -march=i386 -I${PROJECT_SOURCE_DIR})
set(VELDOR_REAL_MODE_CXX_FLAGS
  ${VELDOR_REAL_MODE_ASM_FLAGS} ${VELDOR_CXX_STANDARD_FLAG} -Os -ffreestanding -nostdinc++
  -fno-exceptions -fno-rtti -fno-pic -fno-pie -fno-asynchronous-unwind-tables
  -fno-stack-protector -fno-threadsafe-statics
  -mregparm=3 -mpreferred-stack-boundary=2 -fomit-frame-pointer -malign-data=abi
  -ffunction-sections -fdata-sections -Wall -Wextra -Werror
  -D${VELDOR_VERSION_DEFINITION})
