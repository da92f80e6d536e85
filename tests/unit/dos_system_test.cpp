// The DOS build's calls into DOS, over its register block, with DOS played
// here: what each call puts in the registers and what it reads back.
#include <gtest/gtest.h>

#include <functional>

#include "platform/dos/interrupt_call.h"
#include "platform/platform.h"

Registers interrupt_registers;

namespace {

// What INT 21h does to the registers.
std::function<void(Registers&)> dos;

}  // namespace

extern "C" void call_dos_services() { dos(interrupt_registers); }
extern "C" void call_multiplex_services() {}

namespace {

constexpr uint16_t kGetTrueVersion = 0x3306;

// A DOS before 5 does not know AX=3306h: AL=FFh, BX as it was. Whatever an
// earlier call left in BX (the OEM number and serial that AH=30h gives, or
// what a resident program's INT 2Fh handler left) must not be read as a
// version; only Windows NT's 5.50 (BX=3205h) is one that counts.
TEST(DosSystemTest, TheTrueVersionIsReadOnlyFromADosThatGivesIt) {
  const struct {
    const char* name;
    std::function<void(Registers&)> answer;
    uint16_t version;
  } cases[] = {
      {"DOS 3.30", [](Registers& r) { r.ax = 0x33FF; }, 0},
      {"DOS 5.00", [](Registers& r) { r.bx = 0x0005; }, 0x0005},
      {"Windows NT", [](Registers& r) { r.bx = 0x3205; }, 0x3205},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uint16_t asked = 0;
    dos = [&c, &asked](Registers& r) {
      asked = r.ax;
      c.answer(r);
    };
    interrupt_registers.bx = 0x3205;  // left by an earlier call
    EXPECT_EQ(dos_true_version(), c.version);
    EXPECT_EQ(asked, kGetTrueVersion);
  }
}

}  // namespace
