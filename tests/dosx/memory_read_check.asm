; MEMREAD.COM: VELDOR's native memory_read, called as the interpreter calls
; it, must copy exactly the bytes asked for from another segment's memory:
; for each count, the bytes before the buffer and after the last one asked
; for (guard bytes) stay as they were, the bytes asked for are the source's,
; and the routine leaves DS, ES, SP and the direction flag as it found them.
; Prints "memory_read: ok" and ends with errorlevel 0, or prints the first
; fault and ends with errorlevel 1. NATIVE_MEMORY_READ (nasm -D) is the
; operation's number.
bits 16
cpu 8086

extern msp430_natives
global msp430_registers
global check_start

kR12            equ 12 * 2
kGuard          equ 0xA5
kBufferBytes    equ 24

section .text
check_start:
    ; The source: a known pattern, read through a segment other than ours.
    mov di, source_pattern
    mov cx, kBufferBytes
    mov al, 0x31
.pattern:
    stosb
    add al, 7
    loop .pattern
    mov si, counts
.next_count:
    lodsb
    cmp al, 0xFF
    je .all_right
    mov ah, 0
    mov [count], ax
    push si
    call one_copy
    pop si
    jmp .next_count
.all_right:
    mov dx, ok_text
    mov ah, 0x09
    int 0x21
    mov ax, 0x4c00
    int 0x21

; memory_read of [count] bytes from offset 1 of the source segment (an odd
; address, so that a copy by words is noticed too) into guarded_buffer + 1.
one_copy:
    mov di, guarded_buffer
    mov cx, kBufferBytes + 2
    mov al, kGuard
    rep stosb
    mov ax, source_pattern
    mov bx, ax
    and bx, 15
    inc bx
    mov [msp430_registers + kR12 + 2], bx      ; R13: the offset there
    mov cl, 4
    shr ax, cl
    mov bx, cs
    add ax, bx
    mov [msp430_registers + kR12], ax          ; R12: the segment
    mov word [msp430_registers + kR12 + 4], guarded_buffer + 1  ; R14: where to
    mov ax, [count]
    mov [msp430_registers + kR12 + 6], ax      ; R15: how many
    mov [stack_before], sp
    call [msp430_natives + 2 * NATIVE_MEMORY_READ]
    cmp sp, [stack_before]
    jne .stack
    mov ax, cs
    mov bx, ds
    cmp ax, bx
    jne .segments
    mov bx, es
    cmp ax, bx
    jne .segments
    pushf
    pop ax
    test ax, 0x0400
    jnz .direction
    ; The guard before, the bytes asked for, the guards after.
    cmp byte [guarded_buffer], kGuard
    jne .before
    mov si, source_pattern + 1
    mov di, guarded_buffer + 1
    mov cx, [count]
    jcxz .copied
    repe cmpsb
    jne .wrong_byte
.copied:
    mov cx, guarded_buffer + kBufferBytes + 2
    sub cx, di
    mov al, kGuard
    repe scasb
    jne .after
    ret
.stack:
    mov sp, [stack_before]
    mov dx, stack_text
    jmp fail
.segments:
    push cs
    pop ds
    mov dx, segments_text
    jmp fail
.direction:
    cld
    mov dx, direction_text
    jmp fail
.before:
    mov dx, before_text
    jmp fail
.wrong_byte:
    mov dx, wrong_byte_text
    jmp fail
.after:
    mov dx, after_text

; The line at DX, then the count, and errorlevel 1.
fail:
    mov ah, 0x09
    int 0x21
    mov ax, [count]
    aam                                         ; AH tens, AL units
    add ax, "00"
    xchg al, ah
    mov [count_digits], ax
    mov dx, count_text
    mov ah, 0x09
    int 0x21
    mov ax, 0x4c01
    int 0x21

section .data
; The counts: none, one, even and odd ones, the whole buffer but its guards.
counts db 0, 1, 2, 3, 7, 8, 15, 16, kBufferBytes - 1, 0xFF
ok_text db "memory_read: ok", 13, 10, "$"
stack_text db "memory_read: SP moved$"
segments_text db "memory_read: DS or ES not the program's segment on return$"
direction_text db "memory_read: the direction flag left set$"
before_text db "memory_read: the byte before the buffer written$"
wrong_byte_text db "memory_read: a byte asked for not the source's$"
after_text db "memory_read: a byte after the last one asked for written$"
count_text db " (count "
count_digits db "00)", 13, 10, "$"

section .bss
alignb 16
source_pattern resb kBufferBytes
alignb 2
msp430_registers resw 16
count resw 1
stack_before resw 1
guarded_buffer resb kBufferBytes + 2
