// The third code of VELDOR.COM, straight after the processor check and the
// file's check of itself (self_check.S): the program itself is in the file
// packed (release/pack_program.cpp, in the pieces of packing_codes.h), and
// this unpacks it to where it was linked, from the end of the processor
// check on, and runs its start-up there (start.S), as though DOS had loaded
// it whole.
//
// The unpacked program is larger than the file and would overwrite the
// pieces before they are read, so first the whole file moves up in memory by
// unpack_shift paragraphs (com_file.ld sets it), above everything the program
// unpacks to and below the stack, and this code goes on in the copy: the same
// offsets in a segment that many paragraphs higher. The copy is left behind
// where the program's zeroed data and stack will be.
#include "packing/packing_codes.h"

        .code16

kRunCode = PACKING_RUN_CODE
kNearCopyCode = PACKING_NEAR_COPY_CODE
kFarCopyCode = PACKING_FAR_COPY_CODE
kPieceCountMask = PACKING_PIECE_COUNT_MASK

        .section .text.unpack_program, "ax"
        .globl  unpack_program
unpack_program:
        cld
        movw    $0x100, %si
        movw    %si, %di
        movw    $__file_end - 0x100, %cx
        movw    %cs, %ax
        addw    $unpack_shift, %ax
        movw    %ax, %es
        rep movsb
        pushw   %es
        pushw   $in_the_copy
        lretw
in_the_copy:
        // DS:SI the pieces in the copy, ES:DI the program in its own segment.
        pushw   %ds
        pushw   %cs
        popw    %ds
        popw    %es
        movw    $packed_program, %si
        movw    $processor_check_passed, %di
next_piece:
        lodsb
        movzbw  %al, %cx
        andb    $kPieceCountMask, %cl
        incw    %cx
        cmpb    $kRunCode, %al
        jb      literal
        incw    %cx
        movw    $1, %dx                 // a run: the byte before
        cmpb    $kNearCopyCode, %al
        jb      copy
        movb    %al, %ah
        lodsb
        movb    %al, %dl
        cmpb    $kFarCopyCode, %ah
        jb      copy
        lodsb
        movb    %al, %dh
copy:
        // From the bytes already unpacked, one at a time, so that a copy can
        // repeat what it has just made; from distance 0 it keeps them.
        pushw   %si
        movw    %di, %si
        subw    %dx, %si
        rep movsb %es:(%si), %es:(%di)
        popw    %si
        jmp     piece_done
literal:
        rep movsb
piece_done:
        cmpw    $unpacked_program_end, %di
        jb      next_piece
        // The program whole: its start-up, in its own segment again.
        pushw   %es
        popw    %ds
        pushw   %es
        pushw   $processor_check_passed
        lretw
        .globl  unpack_program_end
unpack_program_end:

        .section .note.GNU-stack, "", @progbits
