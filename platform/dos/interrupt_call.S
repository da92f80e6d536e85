// call_video_services (INT 10h), call_system_services (INT 15h),
// call_dos_services (INT 21h) and call_multiplex_services (INT 2Fh): each loads AX, BX, CX, DX and SI from
// interrupt_registers, raises its interrupt and stores the five registers and
// the carry flag back. The offsets follow struct Registers.
        .code16

        .section .bss.interrupt_registers, "aw", @nobits
        .globl  interrupt_registers
        .balign 2
interrupt_registers:
        .skip   12
        .set    kAx, interrupt_registers + 0
        .set    kBx, interrupt_registers + 2
        .set    kCx, interrupt_registers + 4
        .set    kDx, interrupt_registers + 6
        .set    kSi, interrupt_registers + 8
        .set    kCarry, interrupt_registers + 10

        .section .text.interrupt_call, "ax"
        .globl  call_video_services, call_system_services, call_dos_services
        .globl  call_multiplex_services

// Each entry pushes the address of its own INT instruction and joins the
// common body. The compiled callers make 32-bit calls.
call_video_services:
        pushw   $video_interrupt
        jmp     interrupt_call
call_system_services:
        pushw   $system_interrupt
        jmp     interrupt_call
call_dos_services:
        pushw   $dos_interrupt
        jmp     interrupt_call
call_multiplex_services:
        pushw   $multiplex_interrupt
        jmp     interrupt_call

video_interrupt:
        int     $0x10
        ret
system_interrupt:
        int     $0x15
        ret
dos_interrupt:
        int     $0x21
        ret
multiplex_interrupt:
        int     $0x2F
        ret

// The compiled code keeps EBX, ESI, EDI and EBP across calls; a BIOS may
// destroy BP (some do in the scroll functions of INT 10h) and DI.
interrupt_call:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        movw    %sp, %bp
        movw    16(%bp), %di            // the address pushed by the entry
        movw    kAx, %ax
        movw    kBx, %bx
        movw    kCx, %cx
        movw    kDx, %dx
        movw    kSi, %si
        call    *%di
        movw    %ax, kAx
        movw    %bx, kBx
        movw    %cx, kCx
        movw    %dx, kDx
        movw    %si, kSi
        setc    kCarry
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        addw    $2, %sp                 // drop that address
        retl

        .section .note.GNU-stack, "", @progbits
