; The second code of VELDOR.COM, straight after the file's check of itself
; (self_check.S): the program itself is in the file packed
; (release/pack_program.cpp, in the format of program_codes.h), and this
; unpacks it to where it was linked, from offset 100h on, and runs its
; start-up there (start.asm), as though DOS had loaded it whole.
;
; The unpacked program is larger than the file and would overwrite the
; pieces before they are read, so first the whole file moves up in memory by
; unpack_shift paragraphs (com_file.ld sets it), above everything the program
; unpacks to and below the stack, and this code goes on in the copy: the same
; offsets in a segment that many paragraphs higher. The copy is left behind
; where the program's zeroed data and stack will be.
;
; While unpacking: DS:SI the packed bytes in the copy, ES:DI the program in
; its own segment, BL the bits of the bit byte not yet taken, above a 1 that
; marks where they end (80h: none left), DX the last copy's distance less
; one.

bits 16
cpu 8086

global unpack_program
global unpack_program_end
extern packed_program
extern unpack_shift
extern unpacked_program_end
extern __file_end

kProgramOrigin  equ 0x100

section .text.unpack_program progbits alloc exec nowrite align=1
unpack_program:
        cld
        mov     si, kProgramOrigin
        mov     di, si
        mov     cx, __file_end - kProgramOrigin
        mov     ax, cs
        add     ax, unpack_shift
        mov     es, ax
        rep     movsb
        push    es
        mov     ax, in_the_copy
        push    ax
        retf
in_the_copy:
        ; DS:SI the pieces in the copy, ES:DI the program in its own segment.
        push    ds
        push    cs
        pop     ds
        pop     es
        mov     si, packed_program
        mov     di, kProgramOrigin
        mov     bl, 0x80
after_copy:
        call    next_bit
        jc      new_copy
        call    next_number             ; literals: CX of them
        rep     movsb
        cmp     di, unpacked_program_end
        jae     unpacked
        call    next_bit
        jc      new_copy
        call    next_number             ; a copy from the last distance
        jmp     copy
new_copy:
        call    next_number             ; the distance's high number
        dec     cx
        mov     ah, cl
        lodsb                           ; and its low byte
        xchg    ax, dx                  ; DX: the distance less one
        call    next_number
        inc     cx                      ; CX: the count
copy:
        ; From the bytes already unpacked, one at a time, so that a copy can
        ; repeat what it has just made. Within ES, with DS set to it: an
        ; 8086 resumes an interrupted REP MOVSB with only one of a segment
        ; override and a repeat prefix.
        push    si
        push    ds
        mov     ax, es
        mov     ds, ax
        mov     si, di
        sub     si, dx
        dec     si
        rep     movsb
        pop     ds
        pop     si
        cmp     di, unpacked_program_end
        jb      after_copy
unpacked:
        ; The program whole: its start-up, in its own segment again.
        push    es
        pop     ds
        push    es
        mov     ax, kProgramOrigin
        push    ax
        retf

; The next bit into CF; a new bit byte from DS:SI when BL has none left (the
; 1 below them shifts out), and under its bits a 1 again. Changes AX and BH.
next_bit:
        add     bl, bl
        jnz     .taken
        lodsb
        adc     al, al
        xchg    ax, bx
.taken:
        ret

; The next number into CX: a 1, and after each 0 bit one more bit below it,
; until a 1 bit. Changes AX and BH.
next_number:
        mov     cx, 1
.bits:
        call    next_bit
        jc      .taken
        call    next_bit
        adc     cx, cx
        jmp     .bits
.taken:
        ret
unpack_program_end:
