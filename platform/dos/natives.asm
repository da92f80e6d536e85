; The 8086 routines of the native operations (native_operations.h): what
; touches the machine, the loops that take most of a run, and the
; arithmetic the compiled 16-bit code calls for. Each reads its arguments
; from the interpreter's R12 to R15 and leaves its result in R12 (R12:R13 for
; 32 bits). DS and ES hold the program's segment on entry and on return.

bits 16
cpu 8086

%include "packing_codes.inc"

global msp430_natives
global interrupt_registers
extern msp430_registers

%define R12 msp430_registers + 12 * 2
%define R13 msp430_registers + 13 * 2
%define R14 msp430_registers + 14 * 2
%define R15 msp430_registers + 15 * 2

kRegistersSize  equ 14          ; struct Registers (interrupt_call.h)

section .bss
alignb 2
interrupt_registers:    resb kRegistersSize

section .text

msp430_natives:
        dw      0               ; leaves the interpreter
%include "native_table.inc"

; ---------------------------------------------------------------------------
; Ports, video memory and the BIOS's memory

native_port_in:
        mov     dx, [R12]
        in      al, dx
        mov     ah, 0
        mov     [R12], ax
        ret

native_port_in_word:
        mov     dx, [R12]
        in      ax, dx
        mov     [R12], ax
        ret

native_port_out:
        mov     dx, [R12]
        mov     al, [R13]
        out     dx, al
        ret

; A string copy from the segment in R12 to the program's own. Through DS,
; not a segment override: an 8086 resumes an interrupted REP MOVSB with only
; one of its two prefixes.
native_memory_read:
        mov     si, [R13]
        mov     di, [R14]
        mov     cx, [R15]
        push    ds
        mov     ds, [R12]
        rep     movsb
        pop     ds
        ret

native_video_write:
        mov     di, [R13]
        mov     al, [R14]
        push    es
        mov     es, [R12]
        stosb
        pop     es
        ret

; Characters from R13 and attributes from R14, interleaved from offset 0 of
; the segment in R12 on, R15 cells of them.
native_video_write_cells:
        mov     si, [R13]
        mov     bx, [R14]
        mov     cx, [R15]
        xor     di, di
        push    es
        mov     es, [R12]
        jcxz    .done
.cell:
        lodsb
        stosb
        mov     al, [bx]
        inc     bx
        stosb
        loop    .cell
.done:
        pop     es
        ret

; The pieces of packing_codes.h from R12 into R14 bytes at R13, as
; packing/unpack_bytes.cpp reads them: a copy repeats bytes already
; unpacked, one at a time, and a piece that runs on past the end is made
; whole before the end stops the pieces.
native_unpack_bytes:
        mov     si, [R12]
        mov     di, [R13]
        mov     bx, di
        add     bx, [R14]
.piece:
        cmp     di, bx
        jae     .done
        lodsb
        mov     cl, al
        and     cx, kPieceCountMask
        inc     cx
        cmp     al, kRunCode
        jb      .literal
        inc     cx
        mov     dx, 1
        cmp     al, kNearCopyCode
        jb      .copy
        mov     dl, [si]
        inc     si
        cmp     al, kFarCopyCode
        jb      .copy
        mov     dh, [si]
        inc     si
.copy:
        push    si
        mov     si, di
        sub     si, dx
        rep     movsb
        pop     si
        jmp     .piece
.literal:
        rep     movsb
        jmp     .piece
.done:
        ret

native_memcpy:
        mov     di, [R12]
        mov     si, [R13]
        mov     cx, [R14]
        rep     movsb
        ret

native_memset:
        mov     di, [R12]
        mov     al, [R13]
        mov     cx, [R14]
        rep     stosb
        ret

; ---------------------------------------------------------------------------
; Software interrupts through the register block: AX, BX, CX, DX and SI in,
; the same out, with the carry and the whole FLAGS word. A BIOS may destroy
; BP and DI (some do in the scroll functions of INT 10h); nothing here
; needs them kept.

native_call_video_services:
        call    load_registers
        int     0x10
        jmp     store_registers

native_call_system_services:
        call    load_registers
        int     0x15
        jmp     store_registers

native_call_keyboard_services:
        call    load_registers
        int     0x16
        jmp     store_registers

native_call_dos_services:
        call    load_registers
        int     0x21
        jmp     store_registers

native_call_multiplex_services:
        call    load_registers
        int     0x2F
        jmp     store_registers

load_registers:
        mov     ax, [interrupt_registers + 0]
        mov     bx, [interrupt_registers + 2]
        mov     cx, [interrupt_registers + 4]
        mov     dx, [interrupt_registers + 6]
        mov     si, [interrupt_registers + 8]
        ret

store_registers:
        pushf
        mov     [interrupt_registers + 0], ax
        mov     [interrupt_registers + 2], bx
        mov     [interrupt_registers + 4], cx
        mov     [interrupt_registers + 6], dx
        mov     [interrupt_registers + 8], si
        pop     ax
        mov     [interrupt_registers + 12], ax
        and     al, 1
        mov     [interrupt_registers + 10], al
        cld
        ret

; ---------------------------------------------------------------------------
; The arithmetic of the MSP430 calling convention's helpers (__mspabi_*):
; 16 and 32 bits, unsigned division. A division by zero gives all ones
; rather than the 8086's divide error.

native___mspabi_mpyi:
        mov     ax, [R12]
        mul     word [R13]
        mov     [R12], ax
        ret

; (a1:a0) * (b1:b0) modulo 2^32 = a0*b0 + (a0*b1 + a1*b0) * 2^16.
native___mspabi_mpyl:
        mov     ax, [R12]
        mul     word [R15]
        mov     cx, ax
        mov     ax, [R13]
        mul     word [R14]
        add     cx, ax
        mov     ax, [R12]
        mul     word [R14]
        add     dx, cx
        mov     [R12], ax
        mov     [R13], dx
        ret

native___mspabi_divu:
        call    divide_words
        mov     [R12], ax
        ret

native___mspabi_remu:
        call    divide_words
        mov     [R12], dx
        ret

divide_words:
        mov     ax, [R12]
        xor     dx, dx
        mov     cx, [R13]
        jcxz    .by_zero
        div     cx
        ret
.by_zero:
        mov     dx, ax
        mov     ax, 0xFFFF
        ret

native___mspabi_divul:
        call    divide_longs
        mov     [R12], ax
        mov     [R13], dx
        ret

native___mspabi_remul:
        call    divide_longs
        mov     [R12], di
        mov     [R13], si
        ret

; R12:R13 by R14:R15, bit by bit: the quotient in DX:AX, the remainder in
; SI:DI.
divide_longs:
        mov     ax, [R12]
        mov     dx, [R13]
        mov     bx, [R14]
        mov     cx, [R15]
        xor     si, si
        xor     di, di
        mov     bp, 32
.bit:
        shl     ax, 1
        rcl     dx, 1
        rcl     di, 1
        rcl     si, 1
        jc      .subtract               ; 33 bits: above any divisor
        cmp     si, cx
        jb      .next
        ja      .subtract
        cmp     di, bx
        jb      .next
.subtract:
        sub     di, bx
        sbb     si, cx
        inc     ax
.next:
        dec     bp
        jnz     .bit
        ret
