; Test equipment: a tiny .COM that asks the DOS and multiplex calls by which a
; program tells which system it runs under, and prints the answers on one
; line to handle 1, each as the registers it looks at, in hex:
;   "30 AX BX CX|3306 BX DX|0D|1600 AX|4680 AX|4A10 AX BX|"
; then calls INT 21h function FFh, which no DOS serves, and prints its
; answer on the next line, "FF C AX" (C the carry, 0 or 1), and exits with
; status 7.

bits 16
cpu 8086
org 0x100

    ; Room for the mark and the size that check_value.py writes, so that the
    ; boot floppy runs this program as VELDOR.COM too.
    jmp short start
    times 8 db 0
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
    push ax
    mov al, '0'
    adc al, 0
    mov [digit], al
    call print_digit
    mov byte [digit], ' '
    call print_digit
    pop ax
    call print_word

    mov ax, 0x4C07
    int 0x21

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

; Prints AX in four hex digits and a blank.
print_word:
    mov cx, 4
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
    dw 0                ; the check value, written by check_value.py
