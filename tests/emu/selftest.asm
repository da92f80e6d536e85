; Test equipment: a tiny .COM that exercises every service of the DOS
; stand-in, so that the stand-in can be checked without VELDOR.COM.
; It prints a line to handle 1, asks whether handle 1 is the console, reads
; two keys, puts the first key into the top left cell of B800 in yellow on
; red, makes one BIOS pause, prints the command tail and exits with status 42.

bits 16
cpu 386
org 0x100

    mov ah, 0x40
    mov bx, 1
    mov cx, hello_end - hello
    mov dx, hello
    int 0x21

    mov ax, 0x4400
    mov bx, 1
    int 0x21
    jc failed
    test dl, 0x80               ; a character device
    jz failed

    mov ah, 0x07
    int 0x21
    mov [first_key], al
    mov ah, 0x07
    int 0x21
    mov [second_key], al

    push es
    push word 0xB800
    pop es
    mov al, [first_key]
    mov [es:0], al
    mov byte [es:1], 0x4E
    pop es

    mov ah, 0x86                ; one pause of 819 microseconds
    xor cx, cx
    mov dx, 0x0333
    int 0x15

    mov ah, 0x40                ; the keys, then the command tail as DOS passed it
    mov bx, 1
    mov cx, 2
    mov dx, first_key
    int 0x21
    mov ah, 0x40
    mov bx, 1
    xor ch, ch
    mov cl, [0x80]
    mov dx, 0x81
    int 0x21

    mov ax, 0x4C2A
    int 0x21

failed:
    mov ax, 0x4C01
    int 0x21

hello       db "emu self-test", 13, 10
hello_end:
first_key   db 0
second_key  db 0
