/* The 8086 part of a .COM program: its start-up at offset 0x100 (DOS loads
   the file there, after the program segment prefix), the interpreter and
   the native operations, their data zeroed in the file. The compiled MSP430
   program (msp430_program.ld) follows from msp430_program on, in the same
   segment. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
  . = 0x100;
  /* One section, its zeroed data too (a few dozen bytes), so that the
     file is the part whole and the compiled program's zeroed data can be
     one block after it. */
  .text : {
    KEEP(*(.text.start))
    *(.text .text.*)
    *(.rodata .rodata.*)
    *(.data .data.*)
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(2);
  }
  msp430_program = .;
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

ASSERT(_start == 0x100, "the start-up is not the first code of the program")
