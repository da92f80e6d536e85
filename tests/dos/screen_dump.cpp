// VDUMP, test equipment for the DOSBox checks of VELDOR.COM, built on the same
// DOS platform:
//   VDUMP FILE      writes a dump of the screen to FILE
//   VDUMP /K NAME   stays resident and writes NAME01.DMP, NAME02.DMP, ... each
//                   time a program asks DOS for a key without echo (NAME at
//                   most 6 characters)
// A dump holds the 4000 bytes of the displayed text page (B000:0000 in the
// monochrome mode 7, else B800:0000), then the BIOS's cursor position
// of page 0 (column, row, from 0; at 0040:0050) and cursor shape (end line,
// start line; at 0040:0060). Exit status 0 on success, 1 on failure.
#include "platform/dos/interrupt_call.h"
#include "platform/platform.h"

// The end of the program's memory and its INT 21h handler (key_hook.asm).
extern "C" char __bss_end[];
extern "C" uint16_t previous_dos_handler[2];
extern "C" void key_hook_entry();

namespace {

constexpr uint16_t kColourTextSegment = 0xB800;
constexpr uint16_t kMonochromeTextSegment = 0xB000;
constexpr uint8_t kMonochromeTextMode = 7;
constexpr uint16_t kPageSize = 4000;
constexpr uint16_t kBiosDataSegment = 0x0040;
constexpr uint16_t kVideoMode = 0x49;
constexpr uint16_t kCursorPosition = 0x50;
constexpr uint16_t kCursorShape = 0x60;
constexpr uint16_t kDumpSize = kPageSize + 4;
constexpr uint8_t kDosInterrupt = 0x21;
constexpr uint16_t kDosVector = kDosInterrupt * 4;  // in the interrupt table at 0000:0000
constexpr uint8_t kSetVector = 0x25;
constexpr uint8_t kKeepResident = 0x31;
constexpr uint8_t kCreateFile = 0x3C;
constexpr uint8_t kCloseFile = 0x3E;
constexpr uint8_t kWriteFile = 0x40;
constexpr uint8_t kNameMax = 6;

uint8_t dump[kDumpSize];
char resident_name[kNameMax + 1];
uint8_t keys_seen = 0;  // up to 99 dumps

uint8_t far_read(uint16_t segment, uint16_t offset) {
  uint8_t value = 0;
  memory_read(segment, offset, &value, 1);
  return value;
}

void copy_far(uint16_t segment, uint16_t offset, uint8_t* to, uint16_t count) {
  memory_read(segment, offset, to, count);
}

uint16_t near_offset(const void* pointer) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer));
}

bool write_dump(const char* file_name) {
  const bool monochrome = far_read(kBiosDataSegment, kVideoMode) == kMonochromeTextMode;
  copy_far(monochrome ? kMonochromeTextSegment : kColourTextSegment, 0, dump, kPageSize);
  copy_far(kBiosDataSegment, kCursorPosition, dump + kPageSize, 2);
  copy_far(kBiosDataSegment, kCursorShape, dump + kPageSize + 2, 2);
  Registers& r = interrupt_registers;
  r.ax = register_pair(kCreateFile);
  r.cx = 0;
  r.dx = near_offset(file_name);
  call_dos_services();
  if (r.carry) {
    return false;
  }
  const uint16_t handle = r.ax;
  r.ax = register_pair(kWriteFile);
  r.bx = handle;
  r.cx = kDumpSize;
  r.dx = near_offset(dump);
  call_dos_services();
  const bool written = !r.carry && r.ax == kDumpSize;
  r.ax = register_pair(kCloseFile);
  r.bx = handle;
  call_dos_services();
  return written && !r.carry;
}

// NAME, the count in two digits, ".DMP": NAME01.DMP for the first key.
void numbered_name(char* to, const char* name, uint8_t number) {
  text_copy(to, name);
  to += text_length(to);
  *to++ = static_cast<char>('0' + number / 10U);
  *to++ = static_cast<char>('0' + number % 10U);
  text_copy(to, ".DMP");
}

[[noreturn]] void stay_resident(const char* name) {
  text_copy(resident_name, name);
  previous_dos_handler[0] = static_cast<uint16_t>(far_read(0, kDosVector) |
                                                  far_read(0, kDosVector + 1) << 8);
  previous_dos_handler[1] = static_cast<uint16_t>(far_read(0, kDosVector + 2) |
                                                  far_read(0, kDosVector + 3) << 8);
  Registers& r = interrupt_registers;
  r.ax = register_pair(kSetVector, kDosInterrupt);
  r.dx = near_offset(reinterpret_cast<const void*>(key_hook_entry));
  call_dos_services();
  constexpr uint16_t kParagraph = 16;
  r.ax = register_pair(kKeepResident, 0);
  r.dx = static_cast<uint16_t>((near_offset(__bss_end) + kParagraph - 1) / kParagraph);
  call_dos_services();
  __builtin_unreachable();
}

}  // namespace

// Called by key_hook.asm on the resident stacks.
extern "C" void key_hook_dump() {
  constexpr uint8_t kDumpsMax = 99;
  if (keys_seen == kDumpsMax) {
    return;
  }
  char file_name[kNameMax + sizeof("00.DMP")];
  numbered_name(file_name, resident_name, ++keys_seen);
  write_dump(file_name);
}

namespace {

bool is_resident_option(const char* argument) {
  return argument[0] == '/' && (argument[1] == 'K' || argument[1] == 'k') && argument[2] == 0;
}

}  // namespace

// The DOS start-up calls the program's entry by this name.
int veldor_main(int argument_count, char** arguments) {
  if (argument_count == 3 && is_resident_option(arguments[1]) &&
      text_length(arguments[2]) <= kNameMax) {
    stay_resident(arguments[2]);
  }
  if (argument_count == 2) {
    return write_dump(arguments[1]) ? 0 : 1;
  }
  console_print("usage: VDUMP FILE | VDUMP /K NAME\n");
  return 1;
}
