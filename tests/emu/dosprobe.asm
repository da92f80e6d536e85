; Test equipment: a tiny .COM that asks the DOS and multiplex calls by which a
; program tells which system it runs under, and prints the answers on one
; line to handle 1, each as the registers it looks at, in hex:
;   "30 AX BX CX|3306 BX DX|0D|1600 AX|4680 AX|4A10 AX BX|"
; then on the next line the answers to INT 21h function FFh, which no DOS
; serves, and to a write (40h) to handle 3, which is not open, each as
; "C AX" (C the carry, 0 or 1), and "|09" written by function 09h with BX
; naming video page 1 and a colour, then the BX that the BIOS teletype got
; for it (page 0, light grey: 0007):
;   "FF C AX |40 C AX |09 BX"
; then on a line of its own the command tail, its length byte and every byte
; up to the carriage return that closes it, in hex:
;   "tail 03 20 2F 41 0D"
; then reads three keys (function 07h) and shows what each call gave: for a
; key without a character (F1) a 0, then its scan code:
;   "keys 00 3B 61"
; and last paints the screen's seventh row with blanks on blue, writes
; nothing below it, and exits with status 7.

bits 16
cpu 8086
org 0x100

%include "platform/dos/program_head.inc"

KEYS_READ       equ 3
BIOS_VIDEO_VECTOR equ 0x10 * 4
VIDEO_SEGMENT   equ 0xB800
PAINTED_ROW     equ 7           ; counted from 1
BLANK_ON_BLUE   equ 0x1020

    ; Room for the mark and the size that check_value.py writes, so that the
    ; boot floppy runs this program as VELDOR.COM too.
    jmp start
    times PROGRAM_HEAD_BYTES - ($ - $$) db 0
start:
    mov ah, 0x30
    int 0x21
    push cx
    push bx
    mov si, label_version
    call print_label
    call print_word
    pop ax
    call print_word
    pop ax
    call print_word

    mov ax, 0x3306
    int 0x21
    push dx
    mov ax, bx
    mov si, label_true_version
    call print_label
    call print_word
    pop ax
    call print_word

    mov ah, 0x0D
    int 0x21
    mov si, label_reset
    call print_label

    mov ax, 0x1600
    int 0x2F
    mov si, label_windows_enhanced
    call print_label
    call print_word

    mov ax, 0x4680
    int 0x2F
    mov si, label_windows_standard
    call print_label
    call print_word

    mov ax, 0x4A10
    mov bx, 0x0001
    int 0x2F
    push bx
    mov si, label_cache
    call print_label
    call print_word
    pop ax
    call print_word

    mov si, label_unknown
    call print_label
    mov ax, 0xFF00
    int 0x21
    call print_answer

    mov si, label_write
    call print_label
    mov ah, 0x40
    mov bx, 3
    mov cx, 1
    mov dx, digit
    int 0x21
    call print_answer

    xor ax, ax
    mov es, ax
    les ax, [es:BIOS_VIDEO_VECTOR]
    mov [old_int10], ax
    mov [old_int10 + 2], es
    xor ax, ax
    mov es, ax
    cli
    mov word [es:BIOS_VIDEO_VECTOR], int10_spy
    mov [es:BIOS_VIDEO_VECTOR + 2], cs
    sti
    mov ah, 0x09
    mov bx, 0x0170                      ; page 1, white on grey
    mov dx, text_page
    int 0x21
    mov ax, [old_int10]
    cli
    mov [es:BIOS_VIDEO_VECTOR], ax
    mov ax, [old_int10 + 2]
    mov [es:BIOS_VIDEO_VECTOR + 2], ax
    sti
    mov ax, [teletype_bx]
    call print_word

    mov si, label_tail
    call print_label
    mov si, 0x80
.tail:
    lodsb
    push ax
    call print_byte
    pop ax
    cmp al, 13
    jne .tail

    mov si, label_keys
    call print_label
    mov bp, KEYS_READ
.key:
    mov ah, 0x07
    int 0x21
    call print_byte
    dec bp
    jnz .key

    mov ax, VIDEO_SEGMENT
    mov es, ax
    mov di, (PAINTED_ROW - 1) * 160
    mov cx, 80
    mov ax, BLANK_ON_BLUE
    rep stosw

    mov ax, 0x4C07
    int 0x21

; In front of the BIOS's INT 10h: keeps the BX of the last teletype call.
int10_spy:
    cmp ah, 0x0E
    jne .chain
    mov [cs:teletype_bx], bx
.chain:
    jmp far [cs:old_int10]

; Prints a DOS call's answer: the carry as 0 or 1, a blank, AX.
print_answer:
    push ax
    mov al, '0'
    adc al, 0
    mov [digit], al
    call print_digit
    mov byte [digit], ' '
    call print_digit
    pop ax
    jmp print_word

; Prints the zero-terminated label at SI.
print_label:
    push ax
.next:
    mov al, [si]
    or al, al
    jz .done
    mov [digit], al
    call print_digit
    inc si
    jmp .next
.done:
    pop ax
    ret

; Prints AL in two hex digits and a blank.
print_byte:
    mov ah, al
    mov cx, 2
    jmp print_digits

; Prints AX in four hex digits and a blank.
print_word:
    mov cx, 4
print_digits:
.next:
    push cx
    mov cl, 4
    rol ax, cl
    push ax
    and al, 0x0F
    add al, '0'
    cmp al, '9'
    jbe .digit
    add al, 'A' - '9' - 1
.digit:
    mov [digit], al
    call print_digit
    pop ax
    pop cx
    loop .next
    mov byte [digit], ' '
    ; runs into print_digit

; Prints the character at [digit] to handle 1; all registers kept.
print_digit:
    push ax
    push bx
    push cx
    push dx
    mov ah, 0x40
    mov bx, 1
    mov cx, 1
    mov dx, digit
    int 0x21
    pop dx
    pop cx
    pop bx
    pop ax
    ret

digit                   db 0
label_version           db "30 ", 0
label_true_version      db "|3306 ", 0
label_reset             db "|0D", 0
label_windows_enhanced  db "|1600 ", 0
label_windows_standard  db "|4680 ", 0
label_cache             db "|4A10 ", 0
label_unknown           db 13, 10, "FF ", 0
label_write             db "|40 ", 0
label_tail              db 13, 10, "tail ", 0
text_page               db "|09 $"
label_keys              db 13, 10, "keys ", 0
old_int10               dd 0
teletype_bx             dw 0xFFFF
    times CHECK_VALUE_BYTES db 0  ; the check value, written by check_value.py
