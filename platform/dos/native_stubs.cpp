// The compiled code's side of every native operation (native_operations.h):
// a function whose body is the operation's instruction word and a return.
// The interpreter runs the 8086 routine at that word, with the arguments
// where the MSP430 calling convention puts them (R12 to R15) and the result
// back in R12 (R12:R13 for 32 bits).
#include "platform/dos/native_operations.h"

#define VELDOR_NATIVE_STUB(number, name)                              \
  asm(".section .text." #name ",\"ax\",@progbits\n"                  \
      ".globl " #name "\n"                                             \
      ".p2align 1\n" #name ":\n"                                       \
      ".word " #number "\n"                                            \
      "ret\n");

VELDOR_NATIVE_OPERATIONS(VELDOR_NATIVE_STUB)
