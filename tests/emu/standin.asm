; Test equipment, not part of VELDOR: a boot floppy with a minimal DOS
; stand-in, so that VELDOR.COM runs on emulated PCs (QEMU, Bochs) whose BIOS
; and IDE controllers nobody here wrote.
;
; Floppy layout (1.44 MB, 512-byte sectors, counted from 0):
;   0      this boot sector
;   1-7    the rest of the stand-in (the boot sector loads 1-8 to 0000:7E00)
;   8      the run block, written by emu_floppy.py (layout below)
;   9-     the program, loaded to 1000:0100 behind a PSP at 1000:0000
;
; The stand-in serves INT 20h and the INT 21h functions the program uses:
; 00h and 4Ch end, 0Dh does nothing, 30h and 3306h give DOS 5.00, 07h reads
; a key (from the run block's key list, then the BIOS keyboard), 09h and 40h
; write to standard output (09h up to a '$', 40h to handle 1 or 2) through
; the BIOS teletype, 44h 00h tells that handles 0-2 are the console. INT 2Fh
; answers nothing. It counts the BIOS pauses (INT 15h AH=86h) on the way
; through. When the program ends it sends a report over COM1 and switches the
; emulator off.
;
; Asked by the run block, it single-steps the program and makes each PUSHF
; of the program give FLAGS bits 12-15 as an older processor does: all set on
; an 8086/8088, all clear on an 80286 in real mode. The emulated 386 or later
; is otherwise left as it is, so this shows only what the program does when
; it takes itself to be on such a processor.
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
;   "END!"

bits 16
cpu 386
org 0x7C00

SECTORS_PER_TRACK equ 18
HEADS             equ 2
RUN_BLOCK_LBA     equ 8
PROGRAM_LBA       equ 9
PROGRAM_SEGMENT   equ 0x1000
ENVIRONMENT_SEG   equ 0x0F00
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

; Run block, at 0000:8C00 once loaded.
run_block           equ 0x7C00 + RUN_BLOCK_LBA * 512
rb_magic            equ run_block + 0     ; "VRUN"
rb_program_sectors  equ run_block + 4     ; word
rb_key_count        equ run_block + 6     ; word
rb_flags            equ run_block + 8     ; RB_... bits
rb_tail             equ run_block + 16    ; length byte, text, carriage return (128 bytes)
rb_keys             equ run_block + 160   ; key codes, up to 352
RB_END_ON_LAST_KEY  equ 1               ; end the run when the keys run out
RB_COUNT_STATUS     equ 2               ; single-step the program, counting its status reads
RB_PUSHF_AS_8086    equ 4               ; single-step it, PUSHF giving bits 12-15 set
RB_PUSHF_AS_286     equ 8               ; single-step it, PUSHF giving bits 12-15 clear
RB_SINGLE_STEP      equ RB_COUNT_STATUS | RB_PUSHF_AS_8086 | RB_PUSHF_AS_286
OPCODE_PUSHF        equ 0x9C
FLAGS_TOP_NIBBLE    equ 0xF000
TRAP_FLAG           equ 0x0100
INTERRUPT_FLAG      equ 0x0200
STATUS_BUSY         equ 0x80
OPCODE_IN_AL_DX     equ 0xEC

; ---------------------------------------------------------------- boot sector
boot:
    jmp short boot_start
    nop
    times 62-($-$$) db 0        ; room of a BPB; the floppy carries no file system

boot_start:
    cli
    xor ax, ax
    mov ds, ax
    mov es, ax
    mov ss, ax
    mov sp, 0x7C00
    sti
    cld
    mov [boot_drive], dl
    mov ax, 1                   ; sectors 1-8 behind this one
    mov bx, 0x7E00
    mov cx, RUN_BLOCK_LBA
.load:
    call read_sector
    add bx, 512
    inc ax
    loop .load
    jmp standin_main

; Reads floppy sector AX (0-based) to ES:BX; registers are kept.
read_sector:
    pusha
    xor dx, dx
    mov cx, SECTORS_PER_TRACK
    div cx                      ; AX = track index, DX = sector in track
    mov cl, dl
    inc cl                      ; sectors count from 1
    xor dx, dx
    mov si, HEADS
    div si                      ; AX = cylinder, DX = head
    mov ch, al
    mov dh, dl
    mov dl, [boot_drive]
    mov di, 3                   ; tries
.try:
    mov ax, 0x0201
    int 0x13
    jnc .done
    xor ah, ah                  ; reset the drive and try again
    int 0x13
    dec di
    jnz .try
    mov si, msg_disk_error
    call bios_print
.halt:
    hlt
    jmp .halt
.done:
    popa
    ret

; Prints the zero-terminated text at DS:SI through the BIOS teletype.
bios_print:
    lodsb
    or al, al
    jz .done
    mov ah, 0x0E
    mov bx, 0x0007
    int 0x10
    jmp bios_print
.done:
    ret

boot_drive      db 0
msg_disk_error  db "emu stand-in: floppy read error", 0

    times 510-($-$$) db 0
    dw 0xAA55

; ------------------------------------------------------------- stand-in proper
standin_main:
    mov ax, 0x0003              ; 80 x 25 colour text, screen cleared, cursor home
    int 0x10
    mov ah, 0x01                ; cursor shape 6-7, as DOS leaves it
    mov cx, 0x0607
    int 0x10
    call serial_init
    cmp dword [rb_magic], 'VRUN'
    je .block_ok
    mov byte [ending], ENDING_BAD_BLOCK
    jmp report_and_power_off
.block_ok:
    call load_program
    call build_psp
    call hook_vectors
    mov bx, INTERRUPT_FLAG      ; the program starts through IRET, single-stepped when asked
    test byte [rb_flags], RB_SINGLE_STEP
    jz .flags_set
    or bx, TRAP_FLAG
.flags_set:
    mov ax, PROGRAM_SEGMENT
    cli
    mov ss, ax
    mov sp, 0xFFFE
    mov word [ss:0xFFFE], 0     ; a near RET from the program reaches INT 20h at PSP:0000
    push bx
    push ax
    push word 0x0100
    mov ds, ax
    mov es, ax
    xor eax, eax
    xor ebx, ebx
    xor ecx, ecx
    xor edx, edx
    xor esi, esi
    xor edi, edi
    xor ebp, ebp
    iret

load_program:
    mov cx, [rb_program_sectors]
    mov ax, PROGRAM_LBA
    mov dx, PROGRAM_SEGMENT + 0x10   ; 1000:0100 as a segment of its own
.next:
    jcxz .done
    mov es, dx
    xor bx, bx
    call read_sector
    add dx, 512 / 16
    inc ax
    dec cx
    jmp .next
.done:
    xor ax, ax
    mov es, ax
    ret

; The program segment prefix: INT 20h at 0000, the top of memory, the
; environment (empty, then the program's path) and the command tail at 0080.
build_psp:
    push es
    mov ax, PROGRAM_SEGMENT
    mov es, ax
    xor di, di
    xor ax, ax
    mov cx, 128
    rep stosw
    mov word [es:0x00], 0x20CD
    mov word [es:0x02], 0xA000
    mov word [es:0x2C], ENVIRONMENT_SEG
    mov si, rb_tail
    mov di, 0x80
    mov cx, 128                 ; up to 0x00FF: the program starts at 0x0100
    rep movsb
    mov ax, ENVIRONMENT_SEG
    mov es, ax
    xor di, di
    mov si, environment
    mov cx, environment_end - environment
    rep movsb
    pop es
    ret

environment     db 0                    ; no variables
                dw 1                    ; one string follows: the program's path
                db "A:\VELDOR.COM", 0
environment_end:

hook_vectors:
    cli
    mov word [0x20 * 4], int20_handler
    mov word [0x20 * 4 + 2], 0
    mov word [0x21 * 4], int21_handler
    mov word [0x21 * 4 + 2], 0
    mov word [0x2F * 4], int2f_handler
    mov word [0x2F * 4 + 2], 0
    mov word [0x01 * 4], int01_handler
    mov word [0x01 * 4 + 2], 0
    mov eax, [0x15 * 4]
    mov [old_int15], eax
    mov word [0x15 * 4], int15_handler
    mov word [0x15 * 4 + 2], 0
    sti
    ret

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

; ------------------------------------------------------------------- INT 20h
int20_handler:
    xor al, al
    jmp program_ended

; ------------------------------------------------------------------- INT 21h
; The caller's registers are saved on its own stack; replies go into the
; saved copies, so that nothing else changes, upper halves included.
%define saved_eax   bp+28
%define saved_ecx   bp+24
%define saved_edx   bp+20
%define saved_ebx   bp+16
%define saved_ds    bp+34
%define saved_flags bp+40
CARRY equ 1

int21_handler:
    push ds
    push es
    pushad
    mov bp, sp
    sti
    cld
    xor ax, ax
    mov ds, ax
    mov ax, [saved_eax]
    cmp ah, 0x40
    je dos_write
    cmp ah, 0x09
    je dos_print_string
    cmp ah, 0x07
    je dos_read_key
    cmp ax, 0x4400
    je dos_device_info
    cmp ah, 0x4C
    je dos_exit
    cmp ah, 0x00
    je dos_terminate
    cmp ah, 0x0D
    je dos_return_ok
    cmp ah, 0x30
    je dos_version
    cmp ax, 0x3306
    je dos_true_version
    mov [unsupported_ax], ax
    mov byte [ending], ENDING_UNSUPPORTED
    jmp report_and_power_off

dos_return_ok:
    and byte [saved_flags], ~CARRY
    jmp dos_return
dos_return_error:
    or byte [saved_flags], CARRY
dos_return:
    popad
    pop es
    pop ds
    iret

dos_version:
    mov word [saved_eax], 0x0005
    jmp dos_return_ok
dos_true_version:
    mov word [saved_ebx], 0x0005
    jmp dos_return_ok

; INT 2Fh: nothing is installed, every function leaves the registers as they were.
int2f_handler:
    iret

dos_terminate:
    xor al, al
dos_exit:
    jmp program_ended

; AH=40h: BX handle, CX count, DS:DX text. Handles 1 and 2 are the console;
; each byte goes through the teletype, which keeps the cell's attribute.
dos_write:
    mov bx, [saved_ebx]
    cmp bx, 1
    je .console
    cmp bx, 2
    je .console
    mov word [saved_eax], 6     ; invalid handle
    jmp dos_return_error
.console:
    mov cx, [saved_ecx]
    mov [saved_eax], cx
    mov si, [saved_edx]
    mov es, [saved_ds]
.next:
    jcxz dos_return_ok
    mov al, [es:si]
    inc si
    cmp bx, 1
    jne .show
    call capture_byte
.show:
    push bx
    mov ah, 0x0E
    mov bx, 0x0007
    int 0x10
    pop bx
    dec cx
    jmp .next

; AH=09h: DS:DX up to the '$' to standard output, as AH=40h writes to
; handle 1; AL gives back the '$'.
dos_print_string:
    mov si, [saved_edx]
    mov es, [saved_ds]
.next:
    mov al, [es:si]
    cmp al, '$'
    je .done
    inc si
    call capture_byte
    mov ah, 0x0E
    mov bx, 0x0007
    int 0x10
    jmp .next
.done:
    mov [saved_eax], al
    jmp dos_return_ok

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

; AH=07h: one key, no echo. A key without a character gives 0 and then its
; scan code on the next call, as DOS does.
dos_read_key:
    cmp byte [snapshot_taken], 0
    jne .snapshot_done
    call take_snapshot
.snapshot_done:
    mov bx, [keys_read]
    cmp bx, [rb_key_count]
    jae .keyboard
    mov al, [rb_keys + bx]
    inc word [keys_read]
    jmp .reply
.keyboard:
    test byte [rb_flags], RB_END_ON_LAST_KEY
    jz .bios
    mov byte [ending], ENDING_KEYS_OUT
    jmp report_and_power_off
.bios:
    mov al, [pending_scan_code]
    or al, al
    jz .read
    mov byte [pending_scan_code], 0
    jmp .reply
.read:
    xor ah, ah
    int 0x16
    or al, al
    jnz .reply
    mov [pending_scan_code], ah
.reply:
    mov [saved_eax], al
    jmp dos_return_ok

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

; AX=4400h: handles 0-2 are the console (character device, standard input
; and output), any other handle is not open.
dos_device_info:
    cmp word [saved_ebx], 2
    ja .bad
    mov word [saved_edx], 0x80D3
    mov word [saved_eax], 0x80D3
    jmp dos_return_ok
.bad:
    mov word [saved_eax], 6
    jmp dos_return_error

; ------------------------------------------------------------------ the end
program_ended:                  ; AL = exit status
    xor bx, bx
    mov ds, bx
    mov [exit_status], al
    mov byte [ending], ENDING_PROGRAM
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
    mov si, ending
    mov cx, 16                  ; ending, exit status, unsupported AX, pauses, keys read,
                                ; status reads, busy reads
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

ending           db 0           ; these seven stay together: the report sends them as one block
exit_status      db 0
unsupported_ax   dw 0
pauses           dw 0
keys_read        dw 0
status_reads     dd 0
busy_reads       dd 0
capture_length   dw 0
pending_scan_code db 0
status_read_pending db 0
pushf_pending    db 0
snapshot_taken   db 0
snapshot_cursor  dw 0
old_int15        dd 0

    times RUN_BLOCK_LBA*512-($-$$) db 0
