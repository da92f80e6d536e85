/* The file of a packed .COM program: the processor check, the file's check
   of itself, the unpacker, the packed program and the file's check value
   (com_program.ld links the program itself). Linked to ELF and flattened
   with objcopy; the build then writes the check value (tools/build/check_value.py). */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.text.processor_check))
    KEEP(*(.text.self_check))
    KEEP(*(.text.unpack_program))
  }
  .rodata : {
    KEEP(*(.rodata.processor_check))
    KEEP(*(.rodata.self_check))
    KEEP(*(.rodata.packed_program))
    SHORT(0)  /* the check value */
  }
  __file_end = .;
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

/* The program unpacks from the end of the processor check on, as it was
   linked. The file moves up by whole paragraphs, enough that all of it lies
   above the unpacked program. */
unpacked_program_end = processor_check_passed + unpacked_program_size;
unpack_shift = (unpacked_program_end - 0x100 + 15) >> 4;

ASSERT(_start == 0x100, "the processor check is not the first code of the file")
ASSERT(processor_check_passed == self_check,
       "the processor check does not run straight into the file's check")
ASSERT(self_check_passed == unpack_program,
       "the file's check does not run straight into the unpacker")
ASSERT(unpack_shift * 16 >= __file_end - 0x100,
       "the file would move onto itself: it is larger than the program it holds")
ASSERT(unpack_shift * 16 + __file_end < 0xF000, "the moved file leaves no room for the stack")
