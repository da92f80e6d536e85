/* The compiled MSP430 part of a .COM program, in the same segment as its
   8086 part (com_program.ld), from the end of that on: msp430_program is
   given by the link of the 8086 part (link_program.py). */
ENTRY(dos_start)

psp_command_tail_length = 0x80;
psp_command_tail = 0x81;

SECTIONS
{
  . = msp430_program;
  .text : { *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  /* Nothing runs static constructors here. */
  .init_array : {
    __init_array_start = .;
    KEEP(*(.init_array .init_array.* .ctors .ctors.*))
    __init_array_end = .;
  }
  __file_end = .;
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    __bss_end = .;
  }
  /DISCARD/ : { *(.comment) *(.note .note.*) }
}

ASSERT(__init_array_end == __init_array_start,
       "static constructors are not run in a .COM program: make the data constant")
/* The stacks: the compiled code's 512 bytes below the 8086 stack at the top
   of the segment (start.asm), and room for both. */
ASSERT(__bss_end < 0xE000, "program and data leave no room for the stacks")
