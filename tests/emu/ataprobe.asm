; Test equipment: measures how an IDE controller answers the register
; sequence that parks a drive, so that the simulated PC's machine files can be
; made to match an emulator.
;
; Command tail: groups of three words, "BASE DEVICE CYLINDER", BASE and
; DEVICE in hex (1F0 A0), CYLINDER in decimal, optionally negative. For each
; group, in order, like one parking request:
;   probe   write AA, read back, write 55, read back (sector number register)
;   load    features 0, count 1, sector 1, cylinder low, high, drive/head
;   pre     the status right after the drive/head write
;   SEEK    70h to the command register
;   busy    status reads that show BSY before the first one that does not
;   dsc     further reads until DSC shows (or "never" within 200000)
;   final   the last status read, then the error register, the cylinder
;           registers (high, low) and whether the index bit changed
; One line per group goes to standard output.

bits 16
cpu 386
org 0x100

STATUS_BUSY   equ 0x80
STATUS_DSC    equ 0x10
STATUS_INDEX  equ 0x02
BUSY_LIMIT    equ 2000000
DSC_LIMIT     equ 200000

start:
    mov si, 0x81
next_group:
    call parse_hex
    jc done
    mov [base], ax
    call parse_hex
    jc done
    mov [device], al
    call parse_decimal
    jc done
    mov [cylinder], ax
    push si
    call measure
    call report
    pop si
    jmp next_group
done:
    mov ax, 0x4C00
    int 0x21

; ---------------------------------------------------------------- measuring
measure:
    mov dx, [base]
    add dx, 3
    mov al, 0xAA
    out dx, al
    in al, dx
    mov [echo1], al
    mov al, 0x55
    out dx, al
    in al, dx
    mov [echo2], al

    mov dx, [base]
    inc dx
    xor al, al
    out dx, al                  ; features
    inc dx
    mov al, 1
    out dx, al                  ; sector count
    inc dx
    out dx, al                  ; sector number
    inc dx
    mov ax, [cylinder]
    out dx, al                  ; cylinder low
    inc dx
    mov al, ah
    out dx, al                  ; cylinder high
    inc dx
    mov al, [device]
    out dx, al                  ; drive/head
    inc dx
    in al, dx
    mov [pre_status], al

    mov al, 0x70                ; SEEK
    out dx, al
    xor ecx, ecx
.busy:
    in al, dx
    test al, STATUS_BUSY
    jz .free
    inc ecx
    cmp ecx, BUSY_LIMIT
    jb .busy
.free:
    mov [busy_reads], ecx
    mov [bits_or], al
    mov [bits_and], al
    xor ecx, ecx
.seek:
    test al, STATUS_DSC
    jnz .seen
    cmp ecx, DSC_LIMIT
    jae .seen
    in al, dx
    or [bits_or], al
    and [bits_and], al
    inc ecx
    jmp .seek
.seen:
    mov [dsc_reads], ecx
    mov [final_status], al
    mov dx, [base]
    inc dx
    in al, dx
    mov [error], al
    add dx, 4
    in al, dx
    mov [cylinder_high], al
    dec dx
    in al, dx
    mov [cylinder_low], al
    ret

; ---------------------------------------------------------------- reporting
report:
    mov ax, [base]
    call print_hex_word
    call print_space
    mov al, [device]
    call print_hex_byte
    call print_space
    mov ax, [cylinder]
    call print_signed
    mov dx, t_echo
    call print_text
    mov al, [echo1]
    call print_hex_byte
    call print_space
    mov al, [echo2]
    call print_hex_byte
    mov dx, t_pre
    call print_text
    mov al, [pre_status]
    call print_hex_byte
    mov dx, t_busy
    call print_text
    mov eax, [busy_reads]
    call print_unsigned32
    mov dx, t_dsc
    call print_text
    mov eax, [dsc_reads]
    cmp eax, DSC_LIMIT
    jb .dsc_seen
    mov dx, t_never
    call print_text
    jmp .final
.dsc_seen:
    call print_unsigned32
.final:
    mov dx, t_final
    call print_text
    mov al, [final_status]
    call print_hex_byte
    mov dx, t_error
    call print_text
    mov al, [error]
    call print_hex_byte
    mov dx, t_cylinder
    call print_text
    mov al, [cylinder_high]
    call print_hex_byte
    mov al, [cylinder_low]
    call print_hex_byte
    mov dx, t_index
    call print_text
    mov al, [bits_or]
    xor al, [bits_and]
    and al, STATUS_INDEX
    mov dx, t_steady
    jz .index
    mov dx, t_toggles
.index:
    call print_text
    mov dx, t_newline
    call print_text
    ret

%include "tests/emu/probe_print.inc"

print_signed:                   ; AX, 16-bit signed
    movsx eax, ax
    or eax, eax
    jns print_unsigned32
    push eax
    mov al, '-'
    call print_char
    pop eax
    neg eax
print_unsigned32:               ; EAX
    pushad
    mov ebx, 10
    xor cx, cx
.divide:
    xor edx, edx
    div ebx
    push dx
    inc cx
    or eax, eax
    jnz .divide
.digits:
    pop ax
    add al, '0'
    call print_char
    loop .digits
    popad
    ret

; ---------------------------------------------------------------- parsing
; Both parsers skip blanks at SI and leave SI after the word; carry set when
; the tail holds no further word.
skip_blanks:
    mov al, [si]
    cmp al, ' '
    je .skip
    cmp al, 9
    je .skip
    ret
.skip:
    inc si
    jmp skip_blanks

parse_hex:
    call skip_blanks
    xor bx, bx
    xor cx, cx                  ; digits taken
.next:
    mov al, [si]
    or al, 0x20                 ; lower case; a carriage return stays no digit
    sub al, '0'
    cmp al, 9
    jbe .digit
    sub al, 'a' - '0' - 10
    cmp al, 10
    jb .end
    cmp al, 15
    ja .end
.digit:
    shl bx, 4
    or bl, al
    inc si
    inc cx
    jmp .next
.end:
    mov ax, bx
    cmp cx, 1                   ; carry when no digit
    ret

parse_decimal:
    call skip_blanks
    xor bx, bx
    xor cx, cx
    xor di, di                  ; 1 when negative
    cmp byte [si], '-'
    jne .next
    inc di
    inc si
.next:
    mov al, [si]
    sub al, '0'
    cmp al, 9
    ja .end
    imul bx, bx, 10
    xor ah, ah
    add bx, ax
    inc si
    inc cx
    jmp .next
.end:
    mov ax, bx
    or di, di
    jz .sign_done
    neg ax
.sign_done:
    cmp cx, 1
    ret

; ---------------------------------------------------------------- data
t_echo      db ": echo ", 0
t_pre       db " pre ", 0
t_busy      db " busy ", 0
t_dsc       db " dsc ", 0
t_never     db "never", 0
t_final     db " final ", 0
t_error     db " error ", 0
t_cylinder  db " cyl ", 0
t_index     db " index ", 0
t_steady    db "steady", 0
t_toggles   db "toggles", 0
t_newline   db 13, 10, 0

base            dw 0
device          db 0
cylinder        dw 0
echo1           db 0
echo2           db 0
pre_status      db 0
busy_reads      dd 0
dsc_reads       dd 0
final_status    db 0
bits_or         db 0
bits_and        db 0
error           db 0
cylinder_high   db 0
cylinder_low    db 0
char_buffer     db 0
