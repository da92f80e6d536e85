// The resident part of VDUMP /K: a handler in front of DOS's INT 21h that
// takes a dump each time a program asks for a key without echo (function
// 07h), before DOS answers, and otherwise passes every call straight on.
        .code16

        .section .data.key_hook, "aw"
        .globl  previous_dos_handler
        .balign 4
previous_dos_handler:                   // offset, then segment
        .long   0
saved_stack_offset:
        .long   0
saved_stack_segment:
        .word   0

        .section .bss.key_hook_stack, "aw", @nobits
        .balign 4
key_hook_stack:
        .skip   1024
key_hook_stack_top:

        .section .text.key_hook, "ax"
        .globl  key_hook_entry
key_hook_entry:
        cmpb    $0x07, %ah
        jne     1f
        pushfw
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        // The compiled code expects DS, ES and SS on its own segment and a
        // stack it can address: switch to the resident stack.
        movw    %ss, %cs:saved_stack_segment
        movl    %esp, %cs:saved_stack_offset
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %ss
        movl    $key_hook_stack_top, %esp
        cld
        calll   key_hook_dump
        movw    %cs:saved_stack_segment, %ss
        movl    %cs:saved_stack_offset, %esp
        popw    %fs
        popw    %es
        popw    %ds
        popal
        popfw
1:      ljmp    *%cs:previous_dos_handler

        .section .note.GNU-stack, "", @progbits
