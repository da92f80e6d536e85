; An interpreter of the MSP430 instruction set (the plain one, not MSP430X)
; in 8086 instructions: VELDOR's compiled code is MSP430 code, and this runs
; it on every PC from the 8088 on.
;
; The MSP430's 64 KiB address space is this program's own segment: MSP430
; address A is offset A of DS (both processors are little-endian, so words
; map directly). The caller fills msp430_registers (R0 the PC, R1 the stack
; pointer, R2 the status register, R3 the constant generator) and calls
; msp430_run, which runs MSP430 code from R0 on.
;
; An instruction word from 0000h to 00FFh, undefined on the MSP430 and never
; made by the compiler, is a native operation: the 8086 routine at
; msp430_natives + 2 * N runs (it reads its arguments from R12 to R15, leaves
; its result in R12 or R12:R13, may change every 8086 register but SP, and
; keeps the direction flag clear), then the next instruction. Native 0
; returns from msp430_run with the carry flag clear. Any other undefined
; instruction word returns at once with the carry flag set and R0 just past
; that word: the caller must not go on.
;
; Status register bits: C 0, Z 1, N 2, V 8; the others are kept as written.
;
; Every operand has a place in this segment: a register's slot in
; msp430_registers, a memory address, or one of the constant generator's
; constants below. One code path reads and writes all of them. A byte
; operand is held in the high half of a word with the low half zero, so that
; the word instructions give the byte's carry, overflow, sign and zero.

bits 16
cpu 8086

global msp430_run
global msp430_registers
extern msp430_natives

kPc             equ 0 * 2
kSp             equ 1 * 2
kSr             equ 2 * 2
kConstantReg    equ 3 * 2

kCarry          equ 0x0001
kZero           equ 0x0002
kNegative       equ 0x0004
kOverflow       equ 0x0100
kArithmeticBits equ kCarry | kZero | kNegative | kOverflow

kByteOperation  equ 0x0040
kLastOneOperand equ 0x137F      ; RETI; 1380h to 1FFFh are undefined here

section .bss
alignb 2
msp430_registers:   resw 16
step:               resb 1      ; 1 for a byte operation, 2 for a word
in_register:        resb 1      ; the operand written is a register
discarded:          resw 1      ; where CMP and BIT "write" their result

section .text

; The constant generator: R3 in modes 1 to 3 (0, its register mode, reads
; the slot of R3, always 0), then R2 in modes 2 and 3.
constants_r3:       dw 0, 1, 2, 0xFFFF
constants_r2:       dw 4, 8

instruction_classes:
        dw      class_native, class_one_operand, class_jump, class_jump
        dw      op_mov, op_add, op_addc, op_subc, op_sub, op_cmp, op_dadd, op_bit
        dw      op_bic, op_bis, op_xor, op_and

one_operand_operations:
        dw      op_rrc, op_swpb, op_rra, op_sxt, op_push, op_call, op_reti, undefined

jump_conditions:
        dw      jump_ne, jump_eq, jump_nc, jump_c, jump_n, jump_ge, jump_l, jump_taken

msp430_run:
        mov     word [msp430_registers + kConstantReg], 0
next:
        mov     si, [msp430_registers + kPc]
        lodsw
        mov     [msp430_registers + kPc], si
        mov     bp, ax                  ; the instruction word, until it is done
        mov     bl, ah
        mov     cl, 4
        shr     bl, cl
        mov     bh, 0
        shl     bx, 1
        ; The operand size (bit 6) of the two classes that have one.
        mov     byte [step], 2
        test    al, kByteOperation
        jz      .dispatch
        dec     byte [step]
.dispatch:
        jmp     word [instruction_classes + bx]

class_native:
        or      ah, ah
        jnz     undefined
        or      al, al
        jz      .leave
        mov     bl, al
        mov     bh, 0
        shl     bx, 1
        call    word [msp430_natives + bx]
        jmp     next
.leave:
        clc
        ret

undefined:
        stc
        ret

; ---------------------------------------------------------------------------
; Operands

; The place of an operand: BX the register number times 2, AL the mode
; (0 Rn, 1 X(Rn), 2 @Rn, 3 @Rn+). Gives DI. Moves the PC over an index word
; and steps an autoincremented register.
locate:
        lea     di, [msp430_registers + bx]
        or      al, al
        jz      .done                   ; Rn
        cmp     bl, kConstantReg
        je      .constant_r3
        dec     al
        jz      .indexed
        cmp     bl, kSr
        je      .constant_r2
        mov     si, di
        mov     di, [si]                ; @Rn
        dec     al
        jz      .done
        ; @Rn+: by the operand's size, but the PC always by a word (#N is
        ; @PC+, its word after the instruction).
        mov     al, [step]
        or      bl, bl
        jnz     .step
        mov     al, 2
.step:
        cbw
        add     [si], ax
.done:
        ret
.indexed:
        ; X(Rn): the index word is the next at the PC. With the PC as Rn
        ; (symbolic mode), X counts from the index word's own address; with
        ; R2 (absolute mode, &X), X is the address.
        mov     si, [msp430_registers + kPc]
        mov     di, si
        lodsw
        mov     [msp430_registers + kPc], si
        or      bl, bl
        jz      .add_index
        mov     di, 0
        cmp     bl, kSr
        je      .add_index
        mov     di, [msp430_registers + bx]
.add_index:
        add     di, ax
        ret
.constant_r3:
        cbw
        shl     ax, 1
        xchg    di, ax
        add     di, constants_r3
        ret
.constant_r2:
        ; AL is 1 for mode 2, 2 for mode 3.
        cbw
        shl     ax, 1
        xchg    di, ax
        add     di, constants_r2 - 2
        ret

; The operand at DI into AX: a word, or a byte in AH with AL zero.
read:
        mov     ax, [di]
        cmp     byte [step], 1
        jne     .word
        mov     ah, al
        mov     al, 0
.word:
        ret

; The register number times 2 of bits 3-0 of the instruction into BX.
low_register:
        mov     bx, bp
        and     bx, 0x000F
        shl     bx, 1
        ret

; ---------------------------------------------------------------------------
; Two operands: bits 15-12 the operation, 11-8 the source register, 7 the
; destination mode, 6 the size, 5-4 the source mode, 3-0 the destination.

two_operands:
        mov     bx, bp
        mov     bl, bh
        and     bx, 0x000F
        shl     bx, 1
        mov     ax, bp
        mov     cl, 4
        shr     al, cl
        and     al, 3
        call    locate
        call    read
        push    ax                      ; the source
        call    low_register
        mov     ax, bp
        rol     al, 1
        and     al, 1                   ; the destination mode: Rn or X(Rn)
        mov     [in_register], al
        xor     byte [in_register], 1
        call    locate
        call    read
        pop     dx                      ; AX the destination, DX the source
        ret

op_mov:
        call    two_operands
        mov     ax, dx
        jmp     store

op_add:
        call    two_operands
        mov     cl, 0
        jmp     add_with_carry

op_addc:
        call    two_operands
        mov     cl, [msp430_registers + kSr]
        jmp     add_with_carry

op_subc:
        call    two_operands
        not     dx
        mov     cl, [msp430_registers + kSr]
        jmp     add_with_carry

op_cmp:
        call    two_operands
        mov     di, discarded
        jmp     subtract

op_sub:
        call    two_operands
subtract:
        not     dx
        mov     cl, 1
        ; The MSP430 subtracts as it adds: destination + NOT source + 1 (SUB,
        ; CMP) or + C (SUBC), so C is "no borrow" as the 8086's ADC gives it.
add_with_carry:
        and     cl, kCarry
        cmp     byte [step], 1
        jne     .carry_in
        ; A byte: the carry in must reach the high half, through a low half
        ; that adds up to 0 (FFh + 1) or stays 0.
        mov     dl, cl
        neg     dl
.carry_in:
        shr     cl, 1
        adc     ax, dx
carry_and_overflow:
        mov     bx, 0
        jno     .no_overflow
        mov     bh, kOverflow >> 8
.no_overflow:
        adc     bl, 0
        jmp     flags_and_store

op_dadd:
        call    two_operands
        mov     cl, [msp430_registers + kSr]
        and     cl, kCarry
        cmp     byte [step], 1
        jne     .carry_in
        ; A byte: 99h + 1 in the low half is 00h and a decimal carry.
        mov     dl, cl
        neg     dl
        and     dl, 0x99
.carry_in:
        shr     cl, 1
        xchg    ax, bx
        mov     al, bl
        adc     al, dl
        daa
        mov     bl, al
        mov     al, bh
        adc     al, dh
        daa
        mov     bh, al
        xchg    ax, bx
        mov     bx, 0
        adc     bl, 0
        jmp     flags_and_store

op_bit:
        call    two_operands
        mov     di, discarded
        jmp     and_operands

op_and:
        call    two_operands
and_operands:
        and     ax, dx
        ; C is the result's "not zero", V clear.
not_zero_carry:
        mov     bx, 0
        jz      flags_and_store
        inc     bx
        jmp     flags_and_store

op_bic:
        call    two_operands
        not     dx
        and     ax, dx
        jmp     store

op_bis:
        call    two_operands
        or      ax, dx
        jmp     store

op_xor:
        call    two_operands
        ; V when both operands are negative.
        mov     bx, ax
        and     bx, dx
        rol     bx, 1
        and     bx, 1
        mov     bh, bl
        mov     bl, 0
        xor     ax, dx
        jz      flags_and_store
        inc     bl
        jmp     flags_and_store

; BL the new C, BH the new V (as in the status register's high byte); N and Z
; come from the result in AX. Then the result is stored.
flags_and_store:
        or      ax, ax
        jnz     .not_zero
        or      bl, kZero
.not_zero:
        jns     .not_negative
        or      bl, kNegative
.not_negative:
        mov     cx, [msp430_registers + kSr]
        and     cx, ~kArithmeticBits
        or      cx, bx
        mov     [msp430_registers + kSr], cx
        ; on into store

; The result in AX (a byte in AH) to the place at DI. A byte written to a
; register clears its high byte; R3 stays 0.
store:
        cmp     byte [step], 1
        jne     .word
        mov     al, ah
        cmp     byte [in_register], 0
        jne     .register_byte
        mov     [di], al
        jmp     next
.register_byte:
        mov     ah, 0
.word:
        cmp     byte [in_register], 0
        je      .write
        cmp     di, msp430_registers + kConstantReg
        je      .kept
.write:
        mov     [di], ax
.kept:
        jmp     next

; ---------------------------------------------------------------------------
; One operand: bits 9-7 the operation, 6 the size, 5-4 the mode, 3-0 the
; register. The operand is read, and written back where the operation
; changes it.

class_one_operand:
        cmp     bp, kLastOneOperand
        ja      undefined
        call    low_register
        mov     ax, bp
        mov     cl, 4
        shr     al, cl
        and     al, 3
        mov     byte [in_register], 1
        jz      .located                ; (after locate, which keeps it)
        mov     byte [in_register], 0
.located:
        call    locate
        call    read
        mov     bx, bp
        mov     cl, 6
        shr     bx, cl
        and     bx, 0x000E
        jmp     word [one_operand_operations + bx]

op_rrc:
        call    byte_in_both_halves
        mov     cl, [msp430_registers + kSr]
        shr     cl, 1
        rcr     ax, 1
        jmp     shifted

op_rra:
        call    byte_in_both_halves
        sar     ax, 1
shifted:
        mov     bx, 0
        adc     bl, 0                   ; C the bit shifted out, V clear
        cmp     byte [step], 1
        jne     .word
        mov     al, 0
.word:
        jmp     flags_and_store

; For a byte, the low half a copy of the high one, so that the bit shifted
; out of the word is the byte's bit 0.
byte_in_both_halves:
        cmp     byte [step], 1
        jne     .word
        mov     al, ah
.word:
        ret

op_swpb:
        xchg    al, ah
        jmp     store

op_sxt:
        cbw
        or      ax, ax
        jmp     not_zero_carry

op_push:
        ; The operand is taken before SP moves. A byte is stored as a byte
        ; in the new stack word.
        mov     di, [msp430_registers + kSp]
        dec     di
        dec     di
        mov     [msp430_registers + kSp], di
        mov     byte [in_register], 0
        jmp     store

op_call:
        mov     di, [msp430_registers + kSp]
        dec     di
        dec     di
        mov     [msp430_registers + kSp], di
        mov     bx, [msp430_registers + kPc]
        mov     [di], bx
        mov     [msp430_registers + kPc], ax
        jmp     next

op_reti:
        mov     si, [msp430_registers + kSp]
        lodsw
        mov     [msp430_registers + kSr], ax
        lodsw
        mov     [msp430_registers + kPc], ax
        mov     [msp430_registers + kSp], si
        jmp     next

; ---------------------------------------------------------------------------
; Jumps: bits 12-10 the condition, 9-0 a signed offset in words from the
; next instruction.

class_jump:
        mov     ax, [msp430_registers + kSr]
        mov     bx, bp
        mov     cl, 9
        shr     bx, cl
        and     bx, 0x000E
        jmp     word [jump_conditions + bx]

jump_ne:
        test    al, kZero
        jz      jump_taken
        jmp     next
jump_eq:
        test    al, kZero
        jnz     jump_taken
        jmp     next
jump_nc:
        test    al, kCarry
        jz      jump_taken
        jmp     next
jump_c:
        test    al, kCarry
        jnz     jump_taken
        jmp     next
jump_n:
        test    al, kNegative
        jnz     jump_taken
        jmp     next
jump_ge:
        call    negative_xor_overflow
        jz      jump_taken
        jmp     next
jump_l:
        call    negative_xor_overflow
        jnz     jump_taken
        jmp     next
jump_taken:
        ; The 10-bit offset, sign-extended and doubled.
        mov     ax, bp
        mov     cl, 6
        shl     ax, cl
        dec     cx
        sar     ax, cl
        add     [msp430_registers + kPc], ax
        jmp     next

; ZF clear when N and V differ (the status register in AX).
negative_xor_overflow:
        shr     al, 1
        shr     al, 1
        xor     al, ah
        test    al, 1
        ret
