// The third code of VELDOR.COM, straight after the file's check of itself
// (self_check.asm) and the processor check: the program itself is in the
// file packed (tools/build/pack_program.cpp, in the format of program_codes.h),
// and this unpacks it to where it was linked, unpacked_program_start
// (com_file.ld), and runs its start-up there (start.S), as though DOS had
// loaded it whole.
//
// The unpacked program is larger than the file and would overwrite the
// pieces before they are read, so first the whole file moves up in memory by
// unpack_shift paragraphs (com_file.ld sets it), above everything the program
// unpacks to and below the stack, and this code goes on in the copy: the same
// offsets in a segment that many paragraphs higher. The copy is left behind
// where the program's zeroed data and stack will be.
//
// While unpacking: DS:SI the packed bytes in the copy, ES:DI the program in
// its own segment, BL the bits of the bit byte not yet taken, above a 1 that
// marks where they end (80h: none left), DX the last copy's distance less
// one.
        .code16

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
        movw    $unpacked_program_start, %di
        movb    $0x80, %bl
after_copy:
        call    next_bit
        jc      new_copy
        call    next_number             // literals: CX of them
        rep movsb
        cmpw    $unpacked_program_end, %di
        jae     unpacked
        call    next_bit
        jc      new_copy
        call    next_number             // a copy from the last distance
        jmp     copy
new_copy:
        call    next_number             // the distance's high number
        decw    %cx
        movb    %cl, %ah
        lodsb                           // and its low byte
        xchgw   %ax, %dx                // DX: the distance less one
        call    next_number
        incw    %cx                     // CX: the count
copy:
        // From the bytes already unpacked, one at a time, so that a copy can
        // repeat what it has just made.
        pushw   %si
        movw    %di, %si
        subw    %dx, %si
        decw    %si
        rep movsb %es:(%si), %es:(%di)
        popw    %si
        cmpw    $unpacked_program_end, %di
        jb      after_copy
unpacked:
        // The program whole: its start-up, in its own segment again.
        pushw   %es
        popw    %ds
        pushw   %es
        pushw   $unpacked_program_start
        lretw

// The next bit into CF; a new bit byte from DS:SI when BL has none left (the
// 1 below them shifts out), and under its bits a 1 again. Changes AX and BH.
next_bit:
        addb    %bl, %bl
        jnz     bit_taken
        lodsb
        adcb    %al, %al
        xchgw   %ax, %bx
bit_taken:
        ret

// The next number into CX: a 1, and after each 0 bit one more bit below it,
// until a 1 bit. Changes AX and BH.
next_number:
        movw    $1, %cx
number_bits:
        call    next_bit
        jc      number_taken
        call    next_bit
        adcw    %cx, %cx
        jmp     number_bits
number_taken:
        ret
        .globl  unpack_program_end
unpack_program_end:

        .section .note.GNU-stack, "", @progbits
