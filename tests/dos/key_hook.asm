; The resident part of VDUMP /K: a handler in front of DOS's INT 21h that
; takes a dump each time a program asks for a key without echo (function
; 07h), before DOS answers, and otherwise passes every call straight on. The
; dump is compiled code (screen_dump.cpp), run by the interpreter on stacks
; of the handler's own.

bits 16
cpu 8086

global previous_dos_handler
global key_hook_entry
extern key_hook_dump
extern msp430_run
extern msp430_registers

kReadKeyNoEcho      equ 0x07
kStackBytes         equ 512         ; each: the 8086's and the compiled code's

section .data
previous_dos_handler:   dw 0, 0     ; offset, then segment
saved_stack_offset:     dw 0
saved_stack_segment:    dw 0

section .bss
alignb 2
compiled_code_stack:    resb kStackBytes
native_stack:           resb kStackBytes
native_stack_top:

section .text
key_hook_entry:
        cmp     ah, kReadKeyNoEcho
        jne     .pass
        pushf
        push    ax
        push    bx
        push    cx
        push    dx
        push    si
        push    di
        push    bp
        push    ds
        push    es
        mov     [cs:saved_stack_segment], ss
        mov     [cs:saved_stack_offset], sp
        mov     ax, cs
        mov     ds, ax
        mov     es, ax
        cli
        mov     ss, ax
        mov     sp, native_stack_top
        sti
        cld
        mov     bx, native_stack - 2
        mov     word [bx], hook_done
        mov     [msp430_registers + 1 * 2], bx
        mov     word [msp430_registers + 0 * 2], key_hook_dump
        call    msp430_run
        cli
        mov     ss, [cs:saved_stack_segment]
        mov     sp, [cs:saved_stack_offset]
        sti
        pop     es
        pop     ds
        pop     bp
        pop     di
        pop     si
        pop     dx
        pop     cx
        pop     bx
        pop     ax
        popf
.pass:
        jmp     far [cs:previous_dos_handler]

; Where key_hook_dump returns: native operation 0, out of the interpreter.
hook_done:
        dw      0
