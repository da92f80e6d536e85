// I/O ports, text video memory and the BIOS's memory, reached directly.
#include "platform/platform.h"

uint8_t port_in(uint16_t port) {
  uint8_t value;
  asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

uint16_t port_in_word(uint16_t port) {
  uint16_t value;
  asm volatile("inw %w1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

void port_out(uint16_t port, uint8_t value) {
  asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port));
}

// Through FS: the compiled code uses ES for its own string instructions and
// expects it to stay on the program's segment. The offset goes in a 32-bit
// register with its upper half zero, as real-mode addressing requires.
void video_write(uint16_t segment, uint16_t offset, uint8_t value) {
  asm volatile(
      "movw %w[segment], %%fs\n\t"
      "movb %[value], %%fs:(%[offset])"
      :
      : [segment] "r"(segment), [value] "q"(value),
        [offset] "r"(static_cast<uint32_t>(offset))
      : "memory");
}

// A string copy from FS:SI to ES:DI, ES being the program's own segment.
void memory_read(uint16_t segment, uint16_t offset, void* bytes, uint16_t count) {
  asm volatile(
      "movw %w[segment], %%fs\n\t"
      "rep movsb %%fs:(%%si), %%es:(%%di)"
      : "+S"(offset), "+D"(bytes), "+c"(count)
      : [segment] "r"(segment)
      : "memory");
}
