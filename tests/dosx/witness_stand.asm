; WITNESS.COM: runs each case of CASES.BIN through the MSP430 interpreter
; and writes what the case left to RESULTS.BIN. A case is the interpreter's
; 16 registers (R0 to R15, 32 bytes), then the MSP430 memory window (the
; words from kWindow on): both are loaded, msp430_run runs the case up to its
; native 0, and the registers and the window are written out in the same
; layout. Ends with errorlevel 0 once every case is written, else with a
; line that says what went wrong and errorlevel 1.
bits 16
cpu 8086

extern msp430_run
extern msp430_registers
global msp430_natives
global witness_start

kWindow equ 0x8000
kWindowBytes equ 0x800
kRegistersBytes equ 32
kDirectionFlag equ 0x0400

section .text
witness_start:
    mov dx, cases_name
    mov ax, 0x3d00              ; open for reading
    int 0x21
    jc cannot_open
    mov [cases_handle], ax
    mov dx, results_name
    xor cx, cx
    mov ah, 0x3c                ; create
    int 0x21
    jc cannot_open
    mov [results_handle], ax

next_case:
    mov dx, msp430_registers
    mov cx, kRegistersBytes
    call read_case_part
    jz all_written              ; the end of CASES.BIN
    mov dx, kWindow
    mov cx, kWindowBytes
    call read_case_part
    jz cut_short
    mov [stack_before], sp
    call msp430_run
    jc refused                  ; an instruction word it does not run
    cmp sp, [stack_before]
    jne stack_moved
    pushf
    pop ax
    test ax, kDirectionFlag
    jnz direction_set
    mov dx, msp430_registers
    mov cx, kRegistersBytes
    call write_results
    mov dx, kWindow
    mov cx, kWindowBytes
    call write_results
    jmp next_case

all_written:
    mov bx, [results_handle]
    mov ah, 0x3e                ; close: DOS writes out what it holds
    int 0x21
    jc cannot_write
    mov ax, 0x4c00
    int 0x21

; Reads CX bytes of CASES.BIN to DS:DX. ZF set at the end of the file.
read_case_part:
    mov bx, [cases_handle]
    mov ah, 0x3f
    int 0x21
    jc cannot_read
    test ax, ax
    jz .done
    cmp ax, cx
    jne cut_short
    test ax, ax                 ; ZF clear: a whole part was read
.done:
    ret

; Writes CX bytes from DS:DX to RESULTS.BIN.
write_results:
    mov bx, [results_handle]
    mov ah, 0x40
    int 0x21
    jc cannot_write
    cmp ax, cx
    jne cannot_write
    ret

cannot_open:
    mov dx, cannot_open_text
    jmp fail
cannot_read:
    mov dx, cannot_read_text
    jmp fail
cut_short:
    mov dx, cut_short_text
    jmp fail
cannot_write:
    mov dx, cannot_write_text
    jmp fail
refused:
    mov dx, refused_text
    jmp fail
stack_moved:
    mov sp, [stack_before]
    mov dx, stack_moved_text
    jmp fail
direction_set:
    cld
    mov dx, direction_set_text
fail:
    mov ah, 0x09
    int 0x21
    mov ax, 0x4c01
    int 0x21

; Any native operation but 0 is a fault of the case: the stand ends.
native_unexpected:
    mov dx, native_text
    jmp fail

section .data
; Native 0, leaving the interpreter, is the interpreter's own.
msp430_natives:
    times 256 dw native_unexpected
cases_name db "CASES.BIN", 0
results_name db "RESULTS.BIN", 0
cannot_open_text db "WITNESS: cannot open CASES.BIN or create RESULTS.BIN", 13, 10, "$"
cannot_read_text db "WITNESS: cannot read CASES.BIN", 13, 10, "$"
cut_short_text db "WITNESS: CASES.BIN ends inside a case", 13, 10, "$"
cannot_write_text db "WITNESS: cannot write RESULTS.BIN", 13, 10, "$"
stack_moved_text db "WITNESS: msp430_run returned with another SP", 13, 10, "$"
direction_set_text db "WITNESS: msp430_run returned with the direction flag set", 13, 10, "$"
refused_text db "WITNESS: msp430_run refused an instruction word", 13, 10, "$"
native_text db "WITNESS: a native operation other than 0 was called", 13, 10, "$"

section .bss
cases_handle resw 1
results_handle resw 1
stack_before resw 1
