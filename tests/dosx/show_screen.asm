; SHOWSCR: puts a screen from a file on the display and keeps it there, so
; that the bench can take a picture of how DOSBox-X draws it. SCREEN.BIN
; holds the 4000 bytes of the text page, then the cursor's column and row
; (from 0). Once the screen is up it writes DONE.TXT and waits for ever.
; 8086 instructions only.

bits 16
cpu 8086
org 0x100

BIOS_VIDEO      equ 0x10
SET_CURSOR      equ 0x02
PAGE_BYTES      equ 4000
VIDEO_SEGMENT   equ 0xB800
DOS_OPEN        equ 0x3D00        ; open for reading
DOS_CREATE      equ 0x3C
DOS_READ        equ 0x3F
DOS_CLOSE       equ 0x3E
DOS_EXIT_ERROR  equ 0x4C01

start:
    mov ax, DOS_OPEN
    mov dx, screen_name
    int 0x21
    jc failed
    mov bx, ax
    mov ah, DOS_READ
    mov cx, PAGE_BYTES + 2
    mov dx, page
    int 0x21
    jc failed
    cmp ax, PAGE_BYTES + 2
    jne failed
    mov ah, DOS_CLOSE
    int 0x21
    push es
    mov ax, VIDEO_SEGMENT
    mov es, ax
    xor di, di
    mov si, page
    mov cx, PAGE_BYTES / 2
    cld
    rep movsw
    pop es
    mov ah, SET_CURSOR
    xor bh, bh
    mov dl, [page + PAGE_BYTES]
    mov dh, [page + PAGE_BYTES + 1]
    int BIOS_VIDEO
    mov ah, DOS_CREATE
    xor cx, cx
    mov dx, done_name
    int 0x21
    jc failed
    mov bx, ax
    mov ah, DOS_CLOSE
    int 0x21
    sti
.wait:
    hlt
    jmp .wait

failed:
    mov ax, DOS_EXIT_ERROR
    int 0x21

screen_name db "SCREEN.BIN", 0
done_name   db "DONE.TXT", 0
page:
