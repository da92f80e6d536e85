/* A .COM program: one segment, the file's bytes loaded at offset 0x100 after
   the program segment prefix. Linked to ELF and then flattened with objcopy,
   whole, or from its start-up on to be packed (com_file.ld): the processor
   check is an output section of its own for that. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

psp_command_tail_length = 0x80;
psp_command_tail = 0x81;

SECTIONS
{
  . = 0x100;
  .processor_check : { KEEP(*(.text.processor_check)) }
  .text : {
    KEEP(*(.text.start))
    *(.text .text.*)
  }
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
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

ASSERT(_start == 0x100, "the processor check is not the first code of the file")
ASSERT(processor_check_passed == start_on_386,
       "the processor check does not run straight into the start-up")
ASSERT(__init_array_end == __init_array_start,
       "static constructors are not run in a .COM program: make the data constant")
ASSERT(__bss_end < 0xF000, "program and data leave no room for the stack")
