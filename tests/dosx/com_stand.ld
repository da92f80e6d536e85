/* The bench's .COM programs that link VELDOR's 8086 parts (WITNESS.COM,
   MEMREAD.COM): the first object's code at 100h, where DOS starts a .COM,
   then the others'; nothing reaches the MSP430 window of WITNESS.COM at
   8000h. */
OUTPUT_FORMAT(binary)
SECTIONS {
  . = 0x100;
  .text : { *(.text*) }
  .data : { *(.data*) *(.rodata*) }
  .bss : { *(.bss*) *(COMMON) }
  ASSERT(. <= 0x8000, "the program reaches into the MSP430 window at 0x8000")
  /DISCARD/ : { *(.note*) *(.comment) }
}
