// The second code of VELDOR.COM, once the processor check has passed and
// before the unpacker: the file checks itself. The build writes a check value
// into its last two bytes (tools/build/check_value.py): the CRC-16 of everything
// before them (polynomial 1021h, from FFFFh, the high bit first), high byte
// first, so that the CRC of the whole file, check value and all, is 0. A file
// cut short by a failed copy, or with a sector damaged, gives another value:
// then the program prints one line through DOS and ends with errorlevel 6,
// having touched no port and no screen. The bytes past the end of a cut file
// are whatever memory held there, which does not make up for the missing ones.
#include "platform/damaged_message.h"

        .code16

kCrcPolynomial = 0x1021
kCrcStart = 0xFFFF
kDosPrintString = 0x09       // INT 21h: print DS:DX up to '$'
kDosExitDamaged = 0x4C06     // INT 21h function 4Ch, errorlevel 6 (run/exit_status.h)

        .section .text.self_check, "ax"
        .globl  self_check
self_check:
        movw    $0x100, %si
        movw    $__file_end - 0x100, %cx
        movw    $kCrcStart, %dx
next_byte:
        lodsb
        xorb    %al, %dh
        movb    $8, %ah
next_bit:
        shlw    $1, %dx
        jnc     bit_done
        xorw    $kCrcPolynomial, %dx
bit_done:
        decb    %ah
        jnz     next_bit
        loop    next_byte
        testw   %dx, %dx
        jz      self_check_passed
        movw    $damaged_message, %dx
        movb    $kDosPrintString, %ah
        int     $0x21
        movw    $kDosExitDamaged, %ax
        int     $0x21
        // The unpacker (unpack_program.S) follows directly: the linker script
        // places it here.
        .globl  self_check_passed
self_check_passed:

        .section .rodata.self_check, "a"
damaged_message:
        .ascii  VELDOR_DAMAGED_MESSAGE
        .ascii  "\r\n$"

        .section .note.GNU-stack, "", @progbits
