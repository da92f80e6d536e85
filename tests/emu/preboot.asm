; Test equipment, not part of VELDOR: a boot sector that enters the floppy's
; own boot sector as a BIOS may, with its stack pointer inside the sectors
; that the boot sector loads the start-up to (0000:7E00 on). The boot sector
; must set up a stack of its own before it reads them.
;
; boot_test.py puts this sector in place of the floppy's boot sector, with
; the floppy's parameter block copied in (so that mtools and the BIOS still
; see the same floppy), and the floppy's own boot sector into its last
; sector. Here the sector moves itself out of the way to 0000:0600, loads the
; floppy's boot sector from the last sector to 0000:7C00 and jumps to it with
; the BIOS's boot drive in DL. Assembled with KEYS_AHEAD defined, it first
; puts two ENTERs in the BIOS keyboard buffer, as keys typed while the PC
; started wait there for whoever reads the keyboard.

bits 16
cpu 8086
org 0x0600

BOOT_ADDRESS    equ 0x7C00
ENTRY_STACK     equ 0x8000        ; in the start-up's second sector
READ_TRIES      equ 5
LAST_CYLINDER   equ 79            ; the last sector of a 1.44 MB floppy
LAST_HEAD       equ 1
LAST_SECTOR     equ 18
PARAMETER_BLOCK_END equ 62
ENTER_KEY       equ 0x1C0D        ; scan code 1Ch, character 0Dh

    jmp short start
    nop
    times PARAMETER_BLOCK_END - ($ - $$) db 0
start:
    cli
    xor ax, ax
    mov ds, ax
    mov es, ax
    mov ss, ax
    mov sp, BOOT_ADDRESS
    sti
    cld
    mov si, BOOT_ADDRESS            ; still running there: no address of our own yet
    mov di, $$
    mov cx, 256
    rep movsw
    jmp 0:moved
moved:
%ifdef KEYS_AHEAD
    mov cx, ENTER_KEY               ; INT 16h AH=05h stores CX as a typed key
    mov ah, 0x05
    int 0x16
    mov cx, ENTER_KEY
    mov ah, 0x05
    int 0x16
%endif
    mov di, READ_TRIES
.try:
    mov ax, 0x0201
    mov bx, BOOT_ADDRESS
    mov cx, LAST_CYLINDER << 8 | LAST_SECTOR
    mov dh, LAST_HEAD
    int 0x13
    jnc .loaded
    xor ah, ah
    int 0x13
    dec di
    jnz .try
.halt:
    hlt
    jmp .halt
.loaded:
    cli
    mov sp, ENTRY_STACK
    sti
    jmp 0:BOOT_ADDRESS

    times 510 - ($ - $$) db 0
    dw 0xAA55
