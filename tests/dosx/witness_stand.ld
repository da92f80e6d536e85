/* WITNESS.COM: the stand first (DOS starts a .COM at offset 0x100), then the
   interpreter; the MSP430 window from 0x8000 on stays free. */
OUTPUT_FORMAT(binary)
SECTIONS {
  . = 0x100;
  .text : { *witness_stand.o(.text) *(.text*) }
  .data : { *(.data*) *(.rodata*) }
  .bss : { *(.bss*) *(COMMON) }
  ASSERT(. <= 0x8000, "WITNESS.COM reaches into the MSP430 window at 0x8000")
  /DISCARD/ : { *(.note*) *(.comment) }
}
