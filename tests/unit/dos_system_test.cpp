// The DOS build's calls into DOS, over its register block, with DOS played
// here: what each call puts in the registers and what it reads back.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/dos/interrupt_call.h"
#include "platform/platform.h"
#include "platform/standard_output.h"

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

constexpr Registers kLeftOver = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, true};

// What an earlier call left in the block (a carry, a pointer in SI, a count
// in CX) reaches no later one: each starts from zeros and sets its own.
TEST(DosRegisterBlockTest, EachCallStartsFromAClearedBlock) {
  std::vector<Registers> given;
  dos = [&given](Registers& r) {
    given.push_back(r);
    r = kLeftOver;
  };
  interrupt_registers = kLeftOver;
  dos_version();
  dos_disk_reset();
  console_read_key();
  console_input_ended();
  handle1_write("x", 1);
  ASSERT_EQ(given.size(), 5U);  // 4400h refused: no 4406h
  for (const Registers& r : given) {
    SCOPED_TRACE(testing::Message() << "AX " << std::hex << r.ax);
    EXPECT_NE(r.ax, 0xFFFF);
    EXPECT_EQ(r.si, 0);
    EXPECT_FALSE(r.carry);
    if (r.ax >> 8 != 0x40) {
      EXPECT_EQ(r.cx, 0);
      EXPECT_EQ(r.dx, 0);
    }
  }
}

// A full disk takes fewer bytes than asked with the carry clear; a refusal
// sets it. Either way the log is not whole, and the console (handle 2) hears
// of it once, at the end; a write taken whole says nothing.
TEST(DosStandardOutputTest, AWriteThatDosCutsShortOrRefusesIsToldOnTheConsole) {
  const struct {
    const char* name;
    std::function<void(Registers&)> answer;
    bool told;
  } cases[] = {
      {"taken whole", [](Registers& r) { r.ax = r.cx; }, false},
      {"cut short", [](Registers& r) { r.ax = static_cast<uint16_t>(r.cx - 1); }, true},
      {"nothing taken", [](Registers& r) { r.ax = 0; }, true},
      {"refused", [](Registers& r) { r.ax = 5; r.carry = true; }, true},
  };
  constexpr uint16_t kFileOnDriveC = 0x0002;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int file_writes = 0;
    int console_writes = 0;
    dos = [&](Registers& r) {
      ASSERT_EQ(r.ax >> 8, 0x40);
      if (r.bx == 1) {
        ++file_writes;
        c.answer(r);
      } else {
        ASSERT_EQ(r.bx, 2);
        ++console_writes;
        r.ax = r.cx;
      }
    };
    standard_output_start(kFileOnDriveC);
    for (int character = 0; character < 600; ++character) {
      standard_output_put('x');  // more than the buffer: two writes
    }
    standard_output_close();
    EXPECT_EQ(file_writes, c.told ? 1 : 2) << "after a failed write none follows";
    EXPECT_EQ(console_writes, c.told ? 1 : 0);
  }
}

// The console and a serial line have no end: their status tells only whether
// a key waits now. A file at its end and the NUL device will give nothing.
TEST(DosStandardInputTest, OnlyAFileAtItsEndOrTheNulDeviceEndsTheInput) {
  const struct {
    const char* name;
    bool information_refused;
    uint16_t device;
    bool status_refused;
    uint8_t status;
    bool ended;
    bool status_asked;
  } cases[] = {
      {"console, no key waiting", false, 0x80D3, false, 0x00, false, false},
      {"serial line, no byte waiting", false, 0x80C0, false, 0x00, false, false},
      {"NUL", false, 0x8084, false, 0xFF, true, false},
      {"file at its end", false, 0x0002, false, 0x00, true, true},
      {"file with bytes left", false, 0x0002, false, 0xFF, false, true},
      {"file whose status DOS refuses", false, 0x0002, true, 0x00, false, true},
      {"a DOS that refuses the information", true, 0x0002, false, 0x00, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool status_asked = false;
    dos = [&](Registers& r) {
      ASSERT_EQ(r.bx, 0) << "handle 0, standard input";
      if (r.ax == 0x4400) {
        r.dx = c.device;
        r.carry = c.information_refused;
      } else {
        ASSERT_EQ(r.ax, 0x4406);
        status_asked = true;
        r.ax = static_cast<uint16_t>(0x4400 | c.status);
        r.carry = c.status_refused;
      }
    };
    EXPECT_EQ(console_input_ended(), c.ended);
    EXPECT_EQ(status_asked, c.status_asked);
  }
}

}  // namespace
