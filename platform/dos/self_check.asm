; The first code of VELDOR.COM: the file checks itself before anything else
; runs, so that only damage to these first instructions can go unseen. The
; build writes a check value into the file's last four bytes: the CRC-32 of
; everything before them (crc32.inc), so that the CRC's register over the
; whole file holds the CRC-32's fixed residue.
; A file cut short by a failed copy, or with a sector damaged, gives another
; value: then the program prints one line through DOS and ends with
; errorlevel 6, having touched no port and no screen. The bytes past the end
; of a cut file are whatever memory held there, which does not make up for
; the missing ones. The table of the CRC goes into the memory behind the
; file, which the unpacker overwrites later.
;
; The line and the mark stand in this code, not among the texts further on:
; a file cut short a little way behind its check still holds them.

bits 16
cpu 8086

%include "platform/dos/program_head.inc"
%include "platform/damaged_message.inc"
%include "dos_constants.inc"            ; written by the build (dos_program.cmake)

extern __file_end                       ; com_file.ld
extern check_table_paragraphs
global self_check
global self_check_passed
global damaged_message

section .text.self_check progbits alloc exec nowrite align=1

self_check:
    cld                                 ; DOS does not promise it
    mov ax, cs
    add ax, check_table_paragraphs
    mov es, ax
    call crc32_make_table
    mov si, 0x100
    mov bp, __file_end - 0x100
    call crc32_check
    jnz .damaged
    jmp self_check_passed               ; beyond a short jump's reach
.damaged:
    mov dx, damaged_message
    mov ah, kDosPrintString
    int kDosInterrupt
    mov ax, kDosExit << 8 | kExitProgramDamaged
    int kDosInterrupt

%include "platform/dos/crc32.inc"

    ; The mark and the size, which the build writes into this blank room.
    ; The floppy's start-up finds them at PROGRAM_MARK_AT: should the code
    ; above change length, the assembler stops here until that is the new
    ; length.
    times PROGRAM_MARK_AT - ($ - self_check) db 0
    times ($ - self_check) - PROGRAM_MARK_AT db 0
    times PROGRAM_HEAD_BYTES - PROGRAM_MARK_AT db 0
damaged_message:
    db VELDOR_DAMAGED_MESSAGE, 13, 10, "$"

    ; The unpacker (unpack_program.asm) follows directly: com_file.ld places
    ; it here.
self_check_passed:

section .note.GNU-stack noalloc noexec nowrite progbits
