// Block copy and fill: the compilers call these for structure copies and
// clears even in freestanding code (clang more often than g++), and there is
// no C library here. DS and ES both hold the program's segment.
#include <stddef.h>

// Kept through link-time optimisation: the calls appear only in the final code.
extern "C" [[gnu::used]] void* memcpy(void* destination, const void* source, size_t count) {
  void* to = destination;
  asm volatile("rep movsb" : "+D"(to), "+S"(source), "+c"(count) : : "memory");
  return destination;
}

extern "C" [[gnu::used]] void* memset(void* destination, int value, size_t count) {
  void* to = destination;
  asm volatile("rep stosb" : "+D"(to), "+c"(count) : "a"(value) : "memory");
  return destination;
}
