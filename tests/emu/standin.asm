; Test equipment, not part of VELDOR: the VELDOR floppy's own boot code
; (boot/), with what the emulator tests (QEMU, Bochs) add to it, so that a
; DOS .COM program runs there as it would from the floppy and tells what it
; did. The boot sector, the start-up and its DOS services are the floppy's;
; emu.py puts the program on the floppy as VELDOR.COM.
;
; What the tests add:
; - the run block, the last sector of this binary, written by emu.py (layout
;   below): the command tail, which takes the place of the argument file's,
;   the keys to read, and the settings of the run;
; - keys for INT 21h 07h from the run block's key list before the BIOS
;   keyboard, and the screen as it stood at the first key read;
; - the count of the BIOS pauses (INT 15h AH=86h);
; - the DOS calls of a system the program must refuse to run under, when the
;   run block names one: INT 2Fh AX=1600h gives AL=03h, AH=0Ah (Windows in
;   enhanced mode), INT 2Fh AX=4680h gives AX=0000h (Windows in standard
;   mode), INT 21h AX=3306h gives BL=05h, BH=32h (version 5.50, Windows NT),
;   INT 21h AH=30h gives AL=14h (OS/2); and counts of the disk resets (INT 21h
;   AH=0Dh) and the disk-cache queries (INT 2Fh AX=4A10h);
; - asked by the run block, single-stepping the program, making each PUSHF of
;   the program give FLAGS bits 12-15 as an older processor does (all set on
;   an 8086/8088, all clear on an 80286 in real mode) and counting its status
;   reads. The emulated 386 or later is otherwise left as it is, so this shows
;   only what the program does when it takes itself to be on such a processor;
; - when the program ends, or calls a DOS function the start-up does not
;   serve, a report over COM1 in place of the floppy's closing line, and the
;   emulator switched off.
;
; Report, all numbers little-endian:
;   "VELDOR-EMU-REPORT" 17 bytes
;   screen              4000 bytes of B800:0000
;   cursor              column, row (0-based, BIOS data area 0040:0050)
;   cursor shape        start line, end line (0040:0061, 0040:0060)
;   video mode          1 byte (0040:0049)
;   ending              1 byte: 0 program ended, 1 key list ran out,
;                       2 unsupported INT 21h function, 3 bad run block
;   exit status         1 byte
;   unsupported AX      2 bytes (ending 2)
;   pauses              2 bytes: INT 15h AH=86h calls
;   keys read           2 bytes
;   status reads        4 bytes: reads of the status register at 1F7h or
;                       177h by the program, counted when the run block asks
;   busy reads          4 bytes: those of them that showed BSY
;   stdout length       2 bytes, then that many bytes written to handle 1
;   key-wait screen     1 byte: 1 when the program read a key, then the 4000
;                       bytes of B800:0000 and the cursor (column, row) as
;                       they stood when it asked for its first key
;   disk resets         2 bytes: INT 21h AH=0Dh calls
;   cache queries       2 bytes: INT 2Fh AX=4A10h calls
;   "END!"

org 0x7C00

%include "boot/boot_sector.inc"
%include "boot/start_up.inc"
%include "boot/file_system.inc"
%include "boot/dos_services.inc"
%include "tests/support/system_answers.inc"

cpu 386

CAPTURE_SEGMENT   equ 0x3000
CAPTURE_LIMIT     equ 0xF000
SNAPSHOT_SEGMENT  equ 0x4000      ; the screen at the first key read
VIDEO_SEGMENT     equ 0xB800
COM1              equ 0x3F8
QEMU_DEBUG_EXIT   equ 0xF4        ; isa-debug-exit: QEMU exits with (value << 1) | 1
BOCHS_SHUTDOWN    equ 0x8900      ; Bochs ends on the text "Shutdown" written here

ENDING_PROGRAM     equ 0
ENDING_KEYS_OUT    equ 1
ENDING_UNSUPPORTED equ 2
ENDING_BAD_BLOCK   equ 3

; The run block's fields.
rb_magic            equ run_block + 0     ; "VRUN"
rb_key_count        equ run_block + 6     ; word
rb_flags            equ run_block + 8     ; RB_... bits
rb_environment      equ run_block + 9     ; SYSTEM_... : whose answers the DOS calls give
rb_tail             equ run_block + 16    ; length byte, text, carriage return (128 bytes)
rb_keys             equ run_block + 160   ; key codes, up to 350
RB_END_ON_LAST_KEY  equ 1               ; end the run when the keys run out
RB_COUNT_STATUS     equ 2               ; single-step the program, counting its status reads
RB_PUSHF_AS_8086    equ 4               ; single-step it, PUSHF giving bits 12-15 set
RB_PUSHF_AS_286     equ 8               ; single-step it, PUSHF giving bits 12-15 clear
RB_SINGLE_STEP      equ RB_COUNT_STATUS | RB_PUSHF_AS_8086 | RB_PUSHF_AS_286
OPCODE_PUSHF        equ 0x9C
FLAGS_TOP_NIBBLE    equ 0xF000
TRAP_FLAG           equ 0x0100
STATUS_BUSY         equ 0x80
OPCODE_IN_AL_DX     equ 0xEC

; ------------------------------------------------------- the start-up's hooks
start_up_hook:
    call serial_init
    cmp dword [rb_magic], 'VRUN'
    je .block_ok
    mov byte [ending], ENDING_BAD_BLOCK
    jmp report_and_power_off
.block_ok:
    ret

; The run block's tail in place of the argument file's; the test's own
; vectors; the program's first FLAGS in BX.
program_start_hook:
    push es
    mov ax, PROGRAM_SEGMENT
    mov es, ax
    mov si, rb_tail
    mov di, 0x80
    mov cx, 128                 ; up to 0x00FF: the program starts at 0x0100
    rep movsb
    pop es
    cli
    mov word [0x01 * 4], int01_handler
    mov word [0x01 * 4 + 2], 0
    mov eax, [0x15 * 4]
    mov [old_int15], eax
    mov word [0x15 * 4], int15_handler
    mov word [0x15 * 4 + 2], 0
    mov word [0x21 * 4], test_int21_handler
    mov word [0x2F * 4], test_int2f_handler
    sti
    mov bx, INTERRUPT_FLAG
    test byte [rb_flags], RB_SINGLE_STEP
    jz .flags_set
    or bx, TRAP_FLAG
.flags_set:
    ret

standard_output_hook:
    jmp capture_byte

; Keys from the run block first; when they run out the run ends, or the
; BIOS keyboard gives the rest. Carry set: AL is the key.
key_hook:
    cmp byte [snapshot_taken], 0
    jne .snapshot_done
    push ax
    call take_snapshot
    pop ax
.snapshot_done:
    mov bx, [keys_read]
    cmp bx, [rb_key_count]
    jae .list_done
    mov al, [rb_keys + bx]
    inc word [keys_read]
    stc
    ret
.list_done:
    test byte [rb_flags], RB_END_ON_LAST_KEY
    jz .keyboard
    mov byte [ending], ENDING_KEYS_OUT
    jmp report_and_power_off
.keyboard:
    clc
    ret

dos_unknown_function:
    mov [unsupported_ax], ax
    mov byte [ending], ENDING_UNSUPPORTED
    jmp report_and_power_off

program_ended_hook:
    mov byte [ending], ENDING_PROGRAM
    jmp report_and_power_off

; The stand-in runs whatever program a test gives it, whole or not, without
; the floppy's check of VELDOR.COM: test programs carry no mark, and a
; damaged VELDOR.COM must get as far as its own check.
program_loaded_hook:
    ret

; ------------------------------------------- the DOS calls of other systems
; In front of the start-up's INT 21h and INT 2Fh: the answers of the system
; the run block names, and the counts.
test_int21_handler:
    cmp ah, 0x0D
    jne .not_reset
    inc word [cs:disk_resets]
.not_reset:
    ANSWER_INT21_AS_SYSTEM [cs:rb_environment]
    jmp int21_handler

test_int2f_handler:
    cmp ax, 0x4A10
    jne .not_cache
    inc word [cs:cache_queries]
.not_cache:
    ANSWER_INT2F_AS_SYSTEM [cs:rb_environment]
    jmp int2f_handler

; ------------------------------------------------------------------- INT 15h
; Counts the pauses and leaves everything else to the BIOS.
int15_handler:
    cmp ah, 0x86
    jne .chain
    inc word [cs:pauses]
.chain:
    jmp far [cs:old_int15]

; ------------------------------------------------------------------- INT 01h
; The single-step trap, after every instruction of the program (not inside
; interrupt handlers, which run with the trap flag clear). When the
; instruction just executed was IN AL,DX from a status register, AL holds the
; status the program read; when it was PUSHF, the word at the program's top
; of stack, just above the trap's frame, is the FLAGS it pushed.
int01_handler:
    push bp
    mov bp, sp
    push ds
    push si
    cmp byte [cs:status_read_pending], 0
    je .pushed_flags
    mov byte [cs:status_read_pending], 0
    inc dword [cs:status_reads]
    test al, STATUS_BUSY
    jz .pushed_flags
    inc dword [cs:busy_reads]
.pushed_flags:
    cmp byte [cs:pushf_pending], 0
    je .look_ahead
    mov byte [cs:pushf_pending], 0
    test byte [cs:rb_flags], RB_PUSHF_AS_8086
    jz .not_8086
    or word [bp + 8], FLAGS_TOP_NIBBLE
.not_8086:
    test byte [cs:rb_flags], RB_PUSHF_AS_286
    jz .look_ahead
    and word [bp + 8], ~FLAGS_TOP_NIBBLE & 0xFFFF
.look_ahead:
    lds si, [bp + 2]            ; the program's next instruction
    cmp byte [si], OPCODE_PUSHF
    jne .not_pushf
    mov byte [cs:pushf_pending], 1
.not_pushf:
    cmp byte [si], OPCODE_IN_AL_DX
    jne .done
    cmp dx, 0x1F7
    je .status
    cmp dx, 0x177
    jne .done
.status:
    mov byte [cs:status_read_pending], 1
.done:
    pop si
    pop ds
    pop bp
    iret

; Keeps what the program writes to standard output, for the report.
capture_byte:
    push es
    push di
    mov di, [capture_length]
    cmp di, CAPTURE_LIMIT
    jae .full
    push word CAPTURE_SEGMENT
    pop es
    mov [es:di], al
    inc word [capture_length]
.full:
    pop di
    pop es
    ret

; The screen and the cursor at the first key read, for the report.
take_snapshot:
    push ds
    push es
    mov byte [snapshot_taken], 1
    mov ax, [0x450]             ; cursor of page 0
    mov [snapshot_cursor], ax
    push word SNAPSHOT_SEGMENT
    pop es
    push word VIDEO_SEGMENT
    pop ds
    xor si, si
    xor di, di
    mov cx, 2000
    rep movsw
    pop es
    pop ds
    ret

; ------------------------------------------------------------------ the end
report_and_power_off:
    xor ax, ax
    mov ds, ax
    cli
    mov ax, 0x9000              ; a stack of our own
    mov ss, ax
    mov sp, 0xFFFE
    sti
    cld
    mov si, report_magic
    mov cx, report_magic_end - report_magic
    call serial_send_block
    push ds
    push word VIDEO_SEGMENT
    pop ds
    xor si, si
    mov cx, 4000
    call serial_send_block
    pop ds
    mov al, [0x450]             ; cursor of page 0: column, row
    call serial_send
    mov al, [0x451]
    call serial_send
    mov al, [0x461]             ; cursor shape: start line, end line
    call serial_send
    mov al, [0x460]
    call serial_send
    mov al, [0x449]
    call serial_send
    mov al, [ending]
    call serial_send
    mov al, [exit_status]
    call serial_send
    mov si, unsupported_ax
    mov cx, 14                  ; unsupported AX, pauses, keys read, status reads, busy reads
    call serial_send_block
    mov si, capture_length
    mov cx, 2
    call serial_send_block
    push ds
    push word CAPTURE_SEGMENT
    pop ds
    xor si, si
    mov cx, [cs:capture_length]
    call serial_send_block
    pop ds
    mov si, snapshot_taken
    mov cx, 1
    call serial_send_block
    push ds
    push word SNAPSHOT_SEGMENT
    pop ds
    xor si, si
    mov cx, 4000
    call serial_send_block
    pop ds
    mov si, snapshot_cursor
    mov cx, 2
    call serial_send_block
    mov si, disk_resets
    mov cx, 4                   ; disk resets, cache queries
    call serial_send_block
    mov si, report_end
    mov cx, 4
    call serial_send_block
    call serial_drain
    mov al, [exit_status]
    out QEMU_DEBUG_EXIT, al
    mov dx, BOCHS_SHUTDOWN
    mov si, shutdown_text
    mov cx, 8
    rep outsb
.halt:
    cli
    hlt
    jmp .halt

; ------------------------------------------------------------------- COM1
serial_init:
    mov dx, COM1 + 1
    xor al, al
    out dx, al                  ; no interrupts
    mov dx, COM1 + 3
    mov al, 0x80
    out dx, al                  ; divisor latch
    mov dx, COM1
    mov al, 1                   ; 115200 baud
    out dx, al
    inc dx
    xor al, al
    out dx, al
    mov dx, COM1 + 3
    mov al, 0x03                ; 8 bits, no parity, 1 stop bit
    out dx, al
    ret

serial_send:                    ; AL
    push dx
    push ax
    mov dx, COM1 + 5
.wait:
    in al, dx
    test al, 0x20               ; transmit holding register empty
    jz .wait
    pop ax
    mov dx, COM1
    out dx, al
    pop dx
    ret

serial_send_block:              ; DS:SI, CX bytes
    jcxz .done
.next:
    lodsb
    call serial_send
    loop .next
.done:
    ret

serial_drain:                   ; until the last byte has left the line
    mov dx, COM1 + 5
.wait:
    in al, dx
    test al, 0x40
    jz .wait
    ret


; ------------------------------------------------------------------- data
report_magic     db "VELDOR-EMU-REPORT"
report_magic_end:
report_end       db "END!"
shutdown_text    db "Shutdown"

ending           db 0
unsupported_ax   dw 0           ; these five stay together: the report sends them as one block
pauses           dw 0
keys_read        dw 0
status_reads     dd 0
busy_reads       dd 0
capture_length   dw 0
status_read_pending db 0
pushf_pending    db 0
snapshot_taken   db 0
snapshot_cursor  dw 0
disk_resets      dw 0           ; these two stay together too
cache_queries    dw 0
old_int15        dd 0

    align SECTOR_BYTES, db 0
run_block:                      ; the last sector but its check value
    end_of_start_up
