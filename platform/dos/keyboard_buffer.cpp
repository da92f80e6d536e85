// The BIOS keyboard buffer, emptied through INT 16h.
#include "platform/platform.h"

// AH=01h sets ZF when no key waits; otherwise AH=00h takes the key out. Only
// the BIOS buffer is emptied: a standard input redirected from a file keeps
// its keys. INT 16h keeps every register but AX and the flags.
void bios_flush_keyboard() {
  asm volatile(
      "1:\n\t"
      "movb $0x01, %%ah\n\t"
      "int $0x16\n\t"
      "jz 2f\n\t"
      "movb $0x00, %%ah\n\t"
      "int $0x16\n\t"
      "jmp 1b\n"
      "2:"
      :
      :
      : "ax", "cc", "memory");
}
