; The start-up of VELDOR.COM, at offset 100h of its segment as DOS loads a
; .COM program (or as its unpacker leaves it): the zeroed data cleared, the
; interpreter's registers set, and the compiled program run from dos_start
; on, which ends through DOS function 4Ch. DOS points CS, DS, ES and SS at
; the segment and puts the stack at its top.

bits 16
cpu 8086

%include "platform/damaged_message.inc"
%include "dos_constants.inc"            ; written by the build (dos_program.cmake)

global _start
extern msp430_run
extern msp430_registers
extern dos_start
extern __bss_start
extern __bss_end

; The 8086 stack keeps the top of the segment, for the natives and for DOS
; and the BIOS in their interrupts; the compiled code's stack starts below.
kNativeStackBytes   equ 512
; An instruction word the interpreter does not know: the return address of
; dos_start, which never returns.
kUndefinedWord      equ 0x0100

section .text.start progbits alloc exec nowrite align=1
_start:
        cld
        mov     di, __bss_start
        mov     cx, __bss_end
        sub     cx, di
        xor     al, al
        rep     stosb
        mov     bx, sp
        sub     bx, kNativeStackBytes
        and     bl, 0xFE
        mov     word [bx], program_returned
        mov     [msp430_registers + 1 * 2], bx
        mov     word [msp430_registers + 0 * 2], dos_start
        call    msp430_run
        ; Back here only at an instruction word that the compiler never makes:
        ; the program in memory is not the one that was built.
        mov     dx, damaged_message
        mov     ah, kDosPrintString
        int     kDosInterrupt
        mov     ax, kDosExit << 8 | kExitProgramDamaged
        int     kDosInterrupt

program_returned:
        dw      kUndefinedWord
damaged_message:
        db      VELDOR_DAMAGED_MESSAGE, 13, 10, '$'
