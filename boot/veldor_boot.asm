; The boot code of the VELDOR floppy: the boot sector, then the start-up that
; the boot sector loads from the reserved sectors behind it. The floppy
; builder splits the two.

org 0x7C00

%include "boot/boot_sector.inc"
%include "boot/start_up.inc"
%include "boot/file_system.inc"
%include "boot/dos_services.inc"

; On a PC of its own the start-up has nothing to add on the way.
start_up_hook:
program_ended_hook:
standard_output_hook:
    ret

program_start_hook:
    mov bx, INTERRUPT_FLAG
    ret

key_hook:
    clc
    ret

dos_unknown_function:
    jmp dos_error_answer

; Only VELDOR, whole, runs from the floppy.
program_loaded_hook:
    jmp check_program

    end_of_start_up
