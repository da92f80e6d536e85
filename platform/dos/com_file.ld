/* The file of a packed .COM program: the file's check of itself, the
   processor check, the unpacker, the packed program and the file's check value
   (com_program.ld links the program itself). Linked to ELF and flattened
   with objcopy; the build then writes the check value (tools/build/check_value.py). */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(self_check)

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.text.self_check))
    KEEP(*(.text.processor_check))
    KEEP(*(.text.unpack_program))
  }
  .rodata : {
    KEEP(*(.rodata.processor_check))
    KEEP(*(.rodata.packed_program))
    LONG(0)  /* the check value */
  }
  __file_end = .;
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

/* The table of the file's check lies in the paragraphs behind the file. */
check_table_paragraphs = (__file_end + 15) >> 4;
/* The program unpacks to where it was linked: from the end of its own
   processor check on, which com_program.ld puts first, at 0x100. The file
   moves up by whole paragraphs, enough that all of it lies above the
   unpacked program. */
unpacked_program_start = 0x100 + (processor_check_passed - _start);
unpacked_program_end = unpacked_program_start + unpacked_program_size;
unpack_shift = (unpacked_program_end - 0x100 + 15) >> 4;

ASSERT(self_check == 0x100, "the file's check of itself is not the first code of the file")
ASSERT(self_check_passed == _start,
       "the file's check does not run straight into the processor check")
ASSERT(processor_check_passed == unpack_program,
       "the processor check does not run straight into the unpacker")
ASSERT(unpack_shift * 16 >= __file_end - 0x100,
       "the file would move onto itself: it is larger than the program it holds")
ASSERT(unpack_shift * 16 + __file_end < 0xF000, "the moved file leaves no room for the stack")
