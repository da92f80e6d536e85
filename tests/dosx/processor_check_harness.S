// CPUCHECK: test equipment, not part of VELDOR. Runs the program's own
// processor check (platform/dos/processor_check.S, linked in unchanged) and
// tells how it left the processor:
//   CPUCHECK      the check as it runs at the start of VELDOR.COM
//   CPUCHECK /M   each PUSHF of the check gives FLAGS bits 12-15 clear, as
//                 a memory manager that runs DOS at IOPL 0 and carries out
//                 PUSHF itself may show them (the check is single-stepped)
// It sets DF and IF before the check. Once the check passes it prints
// "passed: flags and stack as found", or what differs, and ends with
// errorlevel 0; a refusal prints the program's message and ends with its
// errorlevel 4.
        .code16

kDirectionAndInterrupt = 0x0600
kTrapFlag = 0x0100
kFlagsTopClear = 0x0FFF
kOpcodePushf = 0x9C
kOpcodeInt = 0xCD
kDosPrintString = 0x09
kDosExit = 0x4C00
kSetTrapVector = 0x2501
kGetTrapVector = 0x3501
kTailLength = 0x80

        .section .text.harness_before, "ax"
        .globl  harness_start
harness_start:
        cmpb    $0, kTailLength
        je      1f
        movw    $kGetTrapVector, %ax
        int     $0x21
        movw    %bx, old_trap
        movw    %es, old_trap + 2
        movw    $trap, %dx
        movw    $kSetTrapVector, %ax
        int     $0x21
        movb    $1, stepping
1:      std
        sti
        movw    %sp, found_sp
        pushf
        popw    found_flags
        cmpb    $0, stepping
        je      2f
        pushf
        popw    %ax
        orw     $kTrapFlag, %ax
        pushw   %ax
        popf                        // traps from the check's first instruction on
2:
        // processor_check.S follows: the linker script places it here.

        .section .text.harness_after, "ax"
        .globl  harness_after
harness_after:
        pushf
        popw    %ax
        movw    %sp, %bx
        cld
        movw    $flags_changed, %dx
        xorw    found_flags, %ax
        testw   $kDirectionAndInterrupt, %ax
        jnz     3f
        movw    $stack_moved, %dx
        cmpw    found_sp, %bx
        jne     3f
        movw    $as_found, %dx
3:      movb    $kDosPrintString, %ah
        int     $0x21
        movw    $kDosExit, %ax
        int     $0x21

// The single-step trap: after each instruction of the check. When the one
// just carried out was PUSHF, the word above the trap's frame is what it
// pushed. Stepping ends before a software interrupt (the refusal's DOS call)
// and at the end of the check, and the vector goes back.
trap:
        pushw   %bp
        movw    %sp, %bp
        pushw   %si
        cmpb    $0, pushf_pending
        je      1f
        movb    $0, pushf_pending
        andw    $kFlagsTopClear, 8(%bp)
1:      movw    2(%bp), %si         // the next instruction
        cmpw    $harness_after, %si
        je      3f
        cmpb    $kOpcodeInt, (%si)
        je      3f
        cmpb    $kOpcodePushf, (%si)
        jne     2f
        movb    $1, pushf_pending
2:      popw    %si
        popw    %bp
        iret
3:      andw    $~kTrapFlag, 6(%bp)
        pushw   %ax
        pushw   %dx
        pushw   %ds
        ldsw    old_trap, %dx
        movw    $kSetTrapVector, %ax
        int     $0x21
        popw    %ds
        popw    %dx
        popw    %ax
        jmp     2b

        .section .data.harness, "aw"
found_sp:       .word 0
found_flags:    .word 0
old_trap:       .word 0, 0
stepping:       .byte 0
pushf_pending:  .byte 0
as_found:       .ascii "passed: flags and stack as found\r\n$"
flags_changed:  .ascii "passed: IF or DF changed\r\n$"
stack_moved:    .ascii "passed: SP moved\r\n$"

        .section .note.GNU-stack, "", @progbits
