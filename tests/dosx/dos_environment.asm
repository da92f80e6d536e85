; DOSENV: test equipment, not part of VELDOR. Stands for the system that DOS
; runs under, as the simulated PC's machine-file key dos_environment does,
; and for a write-behind disk cache.
;
;   DOSENV NAME   stays resident and answers DOS's version calls and the
;                 multiplex interrupt as NAME does: plain-dos (DOS's own
;                 answers), windows-enhanced (INT 2Fh AX=1600h gives AL=03h
;                 AH=0Ah), windows-standard (AX=4680h gives AX=0),
;                 windows-nt (INT 21h AX=3306h gives BL=05h BH=32h, DX=0),
;                 os2 (INT 21h AH=30h gives AL=14h, BX=CX=0). Under every
;                 name it answers the cache's calls (INT 2Fh AX=4A10h) with
;                 AX=BABEh, as a write-behind cache does, and notes in order
;                 every call of INT 21h AH=0Dh, AH=30h, AX=3306h and INT 2Fh
;                 AX=1600h, 4680h, 4A10h, with AX and BX as given (BX 0 for
;                 the calls that take none). It prints nothing.
;   DOSENV /R     prints the resident copy's notes, a line each, as the
;                 simulated PC's trace writes them: "int 0x2F ax 0x4A10 bx
;                 0x0001".
;   DOSENV /P     prints what this PC itself answers, and the machine status
;                 word: "msw 0011 ver 0005 true 0005 1600 1600 4680 4680".
;
; Ends with errorlevel 1 when the name is unknown or no copy is resident.

bits 16
cpu 386
org 0x100

%include "tests/support/system_answers.inc"

DOS                 equ 0x21
MULTIPLEX           equ 0x2F
DOS_PRINT_STRING    equ 0x09
DOS_SET_VECTOR      equ 0x25
DOS_GET_VECTOR      equ 0x35
DOS_KEEP_RESIDENT   equ 0x31
DOS_EXIT            equ 0x4C
DISK_RESET          equ 0x0D
GET_VERSION         equ 0x30
GET_TRUE_VERSION    equ 0x3306
WINDOWS_ENHANCED    equ 0x1600
WINDOWS_STANDARD    equ 0x4680
CACHE_CALL          equ 0x4A10
CACHE_INSTALLED     equ 0xBABE
; A multiplex function of our own (C0h-FFh are left to programs): gives the
; resident copy's segment in ES and this signature in AX.
FIND_RESIDENT       equ 0xD7E5
SIGNATURE           equ 0x7E57
NOTES_MAX           equ 64
NOTE_BYTES          equ 5           ; interrupt, AX, BX

start:
    mov si, 0x81
.skip_blanks:
    lodsb
    cmp al, ' '
    je .skip_blanks
    dec si
    cmp word [si], '/R'
    je print_notes
    cmp word [si], '/P'
    je print_answers
    ; The name, up to the end of the tail: matched against the list.
    xor bx, bx
.next_name:
    mov di, [names + bx]
    test di, di
    jz fail
    push si
.compare:
    mov al, [di]
    test al, al
    jz .name_ends
    cmp al, [si]
    jne .differs
    inc si
    inc di
    jmp .compare
.name_ends:
    cmp byte [si], ' '
    jbe .found
.differs:
    pop si
    add bx, 2
    jmp .next_name
.found:
    pop si
    shr bx, 1
    mov [environment], bl
    mov ax, (DOS_GET_VECTOR << 8) | DOS
    int DOS
    mov [old_dos], bx
    mov [old_dos + 2], es
    mov ax, (DOS_GET_VECTOR << 8) | MULTIPLEX
    int DOS
    mov [old_multiplex], bx
    mov [old_multiplex + 2], es
    mov dx, dos_handler
    mov ax, (DOS_SET_VECTOR << 8) | DOS
    int DOS
    mov dx, multiplex_handler
    mov ax, (DOS_SET_VECTOR << 8) | MULTIPLEX
    int DOS
    mov dx, (resident_end - $$ + 0x100 + 15) / 16
    mov ax, DOS_KEEP_RESIDENT << 8
    int DOS

fail:
    mov ax, (DOS_EXIT << 8) | 1
    int DOS

; ---------------------------------------------------------------- /R
print_notes:
    mov ax, FIND_RESIDENT
    int MULTIPLEX
    cmp ax, SIGNATURE
    jne fail
    xor si, si
.next:
    cmp si, [es:note_count]
    jae .done
    imul di, si, NOTE_BYTES
    add di, notes
    mov al, [es:di]
    mov bx, line_interrupt
    call put_hex_byte
    mov ax, [es:di + 1]
    mov bx, line_ax
    call put_hex_word
    mov ax, [es:di + 3]
    mov bx, line_bx
    call put_hex_word
    mov dx, line
    mov ah, DOS_PRINT_STRING
    int DOS
    inc si
    jmp .next
.done:
    mov ax, DOS_EXIT << 8
    int DOS

; ---------------------------------------------------------------- /P
print_answers:
    smsw ax
    mov bx, answer_msw
    call put_hex_word
    mov ax, GET_VERSION << 8
    int DOS
    mov bx, answer_version
    call put_hex_word
    mov ax, GET_TRUE_VERSION
    xor bx, bx
    int DOS
    mov ax, bx
    mov bx, answer_true
    call put_hex_word
    mov ax, WINDOWS_ENHANCED
    xor bx, bx
    int MULTIPLEX
    mov bx, answer_enhanced
    call put_hex_word
    mov ax, WINDOWS_STANDARD
    xor bx, bx
    int MULTIPLEX
    mov bx, answer_standard
    call put_hex_word
    mov dx, answers
    mov ah, DOS_PRINT_STRING
    int DOS
    mov ax, DOS_EXIT << 8
    int DOS

; AL (put_hex_byte) or AX (put_hex_word) as hex digits at DS:BX.
put_hex_word:
    push ax
    mov al, ah
    call put_hex_byte
    pop ax
    add bx, 2
put_hex_byte:
    push ax
    shr al, 4
    call .digit
    pop ax
    and al, 0x0F
    inc bx
    call .digit
    dec bx
    ret
.digit:
    add al, '0'
    cmp al, '9'
    jbe .store
    add al, 'A' - '0' - 10
.store:
    mov [bx], al
    ret

; In the order of the SYSTEM_... numbers: a name's place is its number.
names           dw name_plain, name_enhanced, name_standard, name_nt, name_os2, 0
name_plain      db "plain-dos", 0
name_enhanced   db "windows-enhanced", 0
name_standard   db "windows-standard", 0
name_nt         db "windows-nt", 0
name_os2        db "os2", 0

line            db "int 0x"
line_interrupt  db "00 ax 0x"
line_ax         db "0000 bx 0x"
line_bx         db "0000", 13, 10, "$"

answers         db "msw "
answer_msw      db "0000 ver "
answer_version  db "0000 true "
answer_true     db "0000 1600 "
answer_enhanced db "0000 4680 "
answer_standard db "0000", 13, 10, "$"

; ---------------------------------------------------------------- resident
; Everything below stays in memory; the handlers address it through CS.

; Notes AL (the interrupt) with AX and BX as the caller gave them, from the
; stack frame [BP].
note_call:
    push di
    mov di, [cs:note_count]
    cmp di, NOTES_MAX
    jae .full
    imul di, di, NOTE_BYTES
    add di, notes
    mov [cs:di], al
    mov ax, [bp + 2]
    mov [cs:di + 1], ax
    mov ax, [bp]
    mov [cs:di + 3], ax
    inc word [cs:note_count]
.full:
    pop di
    ret

; The frame both handlers build: [BP] BX, [BP+2] AX.
dos_handler:
    cmp ah, DISK_RESET
    je .noted
    cmp ah, GET_VERSION
    je .noted
    cmp ax, GET_TRUE_VERSION
    je .noted_with_bx
    jmp far [cs:old_dos]
.noted:
    push ax
    push word 0
    jmp .note
.noted_with_bx:
    push ax
    push bx
.note:
    push bp
    mov bp, sp
    add bp, 2
    push ax
    mov al, DOS
    call note_call
    pop ax
    pop bp
    add sp, 4
    ANSWER_INT21_AS_SYSTEM [cs:environment]
    jmp far [cs:old_dos]

multiplex_handler:
    cmp ax, FIND_RESIDENT
    jne .not_ours
    mov ax, SIGNATURE
    push cs
    pop es
    iret
.not_ours:
    cmp ax, WINDOWS_ENHANCED
    je .noted
    cmp ax, WINDOWS_STANDARD
    je .noted
    cmp ax, CACHE_CALL
    je .noted
    jmp far [cs:old_multiplex]
.noted:
    push ax
    push bx
    push bp
    mov bp, sp
    add bp, 2
    push ax
    mov al, MULTIPLEX
    call note_call
    pop ax
    pop bp
    add sp, 4
    cmp ax, CACHE_CALL
    jne .not_cache
    mov ax, CACHE_INSTALLED
    iret
.not_cache:
    ANSWER_INT2F_AS_SYSTEM [cs:environment]
    jmp far [cs:old_multiplex]

old_dos         dd 0
old_multiplex   dd 0
environment     db SYSTEM_PLAIN_DOS
note_count      dw 0
notes           times NOTES_MAX * NOTE_BYTES db 0
resident_end:
