// The BIOS pause of INT 15h function 86h.
#include "platform/dos/register_block.h"
#include "platform/platform.h"

namespace {

constexpr uint8_t kWait = 0x86;
constexpr uint16_t kBlockMoveTableSize = 48;

// DOSBox 0.74 also carries out the block move of function 87h here: CX words
// from the descriptor table at ES:SI. Pointing ES:SI at a zeroed table keeps
// that harmless; a real BIOS does not look at it.
uint8_t empty_block_move_table[kBlockMoveTableSize];

}  // namespace

void bios_wait_us(uint32_t microseconds) {
  Registers& r = fresh_registers();
  r.ax = register_pair(kWait);
  r.cx = static_cast<uint16_t>(microseconds >> 16);
  r.dx = static_cast<uint16_t>(microseconds);
  r.si = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(empty_block_move_table));
  call_system_services();
}
