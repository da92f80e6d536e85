/* CPUCHECK.COM: the processor check between the harness's two parts. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(harness_start)

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.text.harness_before))
    KEEP(*(.text.processor_check))
    KEEP(*(.text.harness_after))
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  /DISCARD/ : { *(.comment) *(.note .note.*) }
}

ASSERT(harness_start == 0x100, "the harness does not start the file")
ASSERT(processor_check_passed == harness_after,
       "the processor check does not run straight into the harness")
