; Test equipment: prints what the BIOS keeps of its hard disks, so that the
; simulated PC's machine files can be made to match an emulator's BIOS. One
; line: the hard disk count at 0040:0075, then for the fixed disk parameter
; tables of disks 80h and 81h (the vectors of INT 41h and INT 46h) either
; "-" for a vector of 0 or the table's 16 bytes in hex.
;   2 | 5100100000...00 | 5100...

bits 16
cpu 386
org 0x100

start:
    push 0x40
    pop es
    mov al, [es:0x75]
    call print_hex_byte
    push 0
    pop es
    mov bx, 0x41 * 4
    call print_table
    mov bx, 0x46 * 4
    call print_table
    mov dx, t_newline
    call print_text
    mov ax, 0x4C00
    int 0x21

; The table whose vector is at 0000:BX, after " | ".
print_table:
    mov dx, t_separator
    call print_text
    push es
    les si, [es:bx]
    mov ax, es
    or ax, si
    jnz .bytes
    mov al, '-'
    call print_char
    pop es
    ret
.bytes:
    mov cx, 16
.next:
    mov al, [es:si]
    call print_hex_byte
    inc si
    loop .next
    pop es
    ret

%include "tests/emu/probe_print.inc"

t_separator db " | ", 0
t_newline   db 13, 10, 0
char_buffer db 0
