; VDUMP86 FILE: writes a dump of the screen to FILE, in 8086 instructions
; only, so that it runs on the emulated 8086 and 286 as on the 386.
; VDUMP86 /K PREFIX: stays resident in front of DOS's INT 21h and writes a
; dump to PREFIX01.DMP, PREFIX02.DMP, ... each time a program asks DOS for a
; key without echo (function 07h), before DOS answers; every call goes on to
; DOS unchanged.
; The dump has VDUMP's layout: the 4000 bytes of the displayed text page
; (B000:0000 in the monochrome mode 7, else B800:0000), then the BIOS's cursor
; position of page 0 (column, row, from 0) and cursor shape (end line, start
; line). Exit status 0 on success, 1 on failure.

bits 16
cpu 8086
org 0x100

PAGE_SIZE           equ 4000
DUMP_SIZE           equ PAGE_SIZE + 4
BIOS_DATA_SEGMENT   equ 0x0040
BIOS_VIDEO_MODE     equ 0x49
BIOS_CURSOR         equ 0x50
BIOS_CURSOR_SHAPE   equ 0x60
MONOCHROME_MODE     equ 7
COLOUR_TEXT         equ 0xB800
MONOCHROME_TEXT     equ 0xB000
COMMAND_TAIL        equ 0x81
DOS_CREATE          equ 0x3C
DOS_WRITE           equ 0x40
DOS_CLOSE           equ 0x3E
DOS_EXIT            equ 0x4C
DOS_KEEP_RESIDENT   equ 0x31
DOS_GET_VECTOR      equ 0x35
DOS_SET_VECTOR      equ 0x25
DOS_KEY_NO_ECHO     equ 0x07
DOS_VECTOR          equ 0x21
KEY_DUMPS_MOST      equ 99
PREFIX_MOST         equ 8       ; a DOS name's length

start:
    call key_switch_from_tail
    jnc stay_resident
    call file_name_from_tail
    jc failed
    call take_dump
    call write_dump
    jc failed
    mov ax, DOS_EXIT << 8
    int 0x21
failed:
    mov ax, (DOS_EXIT << 8) | 1
    int 0x21

; /K PREFIX: the hook in front of INT 21h, then DOS keeps the program up to
; the end of its data.
stay_resident:
    call file_name_from_tail
    jc failed
    mov si, file_name
    mov di, key_file_name
    mov cx, PREFIX_MOST
.prefix:
    lodsb
    test al, al
    jz .prefixed
    stosb
    loop .prefix
    cmp byte [si], 0
    jne failed
.prefixed:
    mov [key_number_at], di
    mov word [di], "01"
    mov word [di + 2], ".D"
    mov word [di + 4], "MP"
    mov byte [di + 6], 0
    mov ax, (DOS_GET_VECTOR << 8) | DOS_VECTOR
    int 0x21
    mov [previous_dos_handler], bx
    mov [previous_dos_handler + 2], es
    mov ax, (DOS_SET_VECTOR << 8) | DOS_VECTOR
    mov dx, key_hook
    int 0x21
    mov dx, resident_end + 15   ; in paragraphs, from the program's PSP
    mov cl, 4
    shr dx, cl
    mov ax, DOS_KEEP_RESIDENT << 8
    int 0x21

; Carry clear when the tail starts with /K (or /k): the tail after it then
; stands where file_name_from_tail reads it.
key_switch_from_tail:
    mov si, COMMAND_TAIL
    call skip_blanks
    cmp al, '/'
    jne .not_key
    lodsb
    or al, 0x20
    cmp al, 'k'
    jne .not_key
    mov [tail_at], si
    clc
    ret
.not_key:
    stc
    ret

; In front of DOS: a dump before each key read without echo. It runs on the
; caller's stack; DOS's own calls switch to DOS's stacks.
key_hook:
    pushf
    cmp ah, DOS_KEY_NO_ECHO
    jne .pass
    cmp byte [cs:key_dumps], KEY_DUMPS_MOST
    jae .pass
    push ax
    push bx
    push cx
    push dx
    push si
    push di
    push ds
    push es
    push cs
    pop ds
    push cs
    pop es
    call take_dump
    mov dx, key_file_name
    call write_dump_named
    inc byte [key_dumps]
    mov bx, [key_number_at]
    inc byte [bx + 1]
    cmp byte [bx + 1], '9'
    jbe .numbered
    mov byte [bx + 1], '0'
    inc byte [bx]
.numbered:
    pop es
    pop ds
    pop di
    pop si
    pop dx
    pop cx
    pop bx
    pop ax
.pass:
    popf
    jmp far [cs:previous_dos_handler]

; The dump to file_name, or (write_dump_named) to the file DS:DX names.
; Carry set on failure.
write_dump:
    mov dx, file_name
write_dump_named:
    mov ah, DOS_CREATE
    xor cx, cx
    int 0x21
    jc .done
    mov bx, ax
    mov ah, DOS_WRITE
    mov cx, DUMP_SIZE
    mov dx, dump
    int 0x21
    jc .done
    cmp ax, DUMP_SIZE
    je .written
    stc
    jmp .done
.written:
    mov ah, DOS_CLOSE
    int 0x21
.done:
    ret

; The first word of the command tail, zero-terminated, into file_name.
; Carry set when there is none.
file_name_from_tail:
    mov si, [tail_at]
    mov di, file_name
    call skip_blanks
.copy:
    cmp al, ' '
    jbe .end
    cmp di, file_name_end
    jae .end
    stosb
    lodsb
    jmp .copy
.end:
    mov byte [di], 0
    cmp di, file_name
    je .none
    clc
    ret
.none:
    stc
    ret

; The first character at SI that is not a blank or a tab into AL, SI past it.
skip_blanks:
    lodsb
    cmp al, ' '
    je skip_blanks
    cmp al, 9
    je skip_blanks
    ret

; The displayed page, cursor and shape into dump.
take_dump:
    push ds
    mov ax, BIOS_DATA_SEGMENT
    mov ds, ax
    mov bx, COLOUR_TEXT
    cmp byte [BIOS_VIDEO_MODE], MONOCHROME_MODE
    jne .colour
    mov bx, MONOCHROME_TEXT
.colour:
    mov ax, [BIOS_CURSOR]
    mov dx, [BIOS_CURSOR_SHAPE]
    pop ds
    mov [dump + PAGE_SIZE], ax
    mov [dump + PAGE_SIZE + 2], dx
    push ds
    mov ds, bx
    xor si, si
    mov di, dump
    mov cx, PAGE_SIZE / 2
    cld
    rep movsw
    pop ds
    ret

section .data
tail_at         dw COMMAND_TAIL
key_dumps       db 0

section .bss
previous_dos_handler resw 2     ; offset, then segment
key_number_at   resw 1
key_file_name   resb PREFIX_MOST + 8
file_name       resb 64
file_name_end   equ $ - 1
dump            resb DUMP_SIZE
resident_end:
