// The first instructions of the program, behind only the file's check of
// itself (self_check.asm). The compiled code needs an 80386, so before any of
// it runs this tells an 8086/8088 or an 80286 from a 386 or
// later by what FLAGS bits 12-15 read back after POPF:
//   8086/8088  always set, whatever was popped
//   80286      always clear in real mode
//   80386+     as popped: bits 12-14 (IOPL, NT) can be set, bit 15 stays clear
// A memory manager runs DOS in virtual-8086 mode, where POPF cannot change
// IOPL; one that runs it at IOPL 0 carries out PUSHF and POPF itself and may
// give all four bits clear, as a 286 does. So when they read clear, the
// machine status word decides: the protection enable bit is set only in
// virtual-8086 mode, on a 386 or later (a 286 cannot run DOS in protected
// mode). SMSW exists from the 286 on, so it comes only once an 8086 is ruled
// out. On an older processor it prints its message through DOS and ends
// with errorlevel 4, touching nothing else. The flags and the stack pointer
// are left as DOS left them. Only 8086 instructions are allowed up to
// not_an_8086, and only SMSW of the 286 after it: the assembler refuses
// anything newer.
#include "platform/processor_message.h"
#include "dos_constants.s"         // written by the build (dos_program.cmake)

        .code16
        .arch   i8086

kFlagsTopMask = 0xF0         // bits 12-15 of FLAGS, in the high byte
kFlagsIoplNt = 0x70          // bits 12-14: what only a 386 keeps
kProtectionEnable = 0x01     // bit 0 of the machine status word

        .section .text.processor_check, "ax"
        .globl  _start
_start:
        pushf                       // the flags as found, put back below
        pushf
        popw    %ax
        andb    $~kFlagsTopMask, %ah
        orb     $kFlagsIoplNt, %ah
        pushw   %ax
        popf
        pushf
        popw    %ax
        popf
        andb    $kFlagsTopMask, %ah
        cmpb    $kFlagsTopMask, %ah
        je      old_processor       // all set: an 8086 or 8088
        .globl  not_an_8086
not_an_8086:
        testb   %ah, %ah
        jnz     processor_check_passed  // some set, not all: a 386 or later
        .arch   i286
        smsw    %ax
        .arch   i8086
        testb   $kProtectionEnable, %al
        jnz     processor_check_passed  // virtual-8086 mode: a 386 or later
old_processor:
        movw    $old_processor_message, %dx
        movb    $kDosPrintString, %ah
        int     $kDosInterrupt
        movw    $(kDosExit << 8 | kExitOldProcessor), %ax
        int     $kDosInterrupt
        // The unpacker (unpack_program.S) follows directly, or in a program
        // linked whole the start-up (start.S): the linker scripts place them.
        .globl  processor_check_passed
processor_check_passed:

        .section .rodata.processor_check, "a"
old_processor_message:
        .ascii  VELDOR_OLD_PROCESSOR_MESSAGE
        .ascii  "\r\n$"

        .section .note.GNU-stack, "", @progbits
