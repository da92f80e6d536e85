// What the program asks DOS before it touches a controller: a multitasking
// system makes it refuse, and the disk caches are written out first.
#include <gtest/gtest.h>

#include <memory>

#include "host/runner.h"
#include "support/screen_text.h"

namespace {

using Lines = std::vector<std::string>;

const char kVersion[] = "int 0x21 ax 0x3000 bx 0x0000";
const char kEnhancedWindows[] = "int 0x2F ax 0x1600 bx 0x0000";
const char kStandardWindows[] = "int 0x2F ax 0x4680 bx 0x0000";
const char kTrueVersion[] = "int 0x21 ax 0x3306 bx 0x0000";
const char kDiskReset[] = "int 0x21 ax 0x0D00 bx 0x0000";
const char kCacheCommit[] = "int 0x2F ax 0x4A10 bx 0x0001";

const std::string kRefusal =
    "VELDOR cannot park disks under Windows or OS/2: run it from plain DOS.";

struct DosRun {
  std::unique_ptr<sim::Pc> pc;
  RunResult result;
};

DosRun run(sim::DosEnvironment environment, const std::vector<std::string>& arguments,
        bool redirected = false) {
  sim::MachineConfig machine = sim::default_machine();
  machine.dos_environment = environment;
  machine.video.cursor_row = 3;
  machine.video.cursor_start = 0x0D;
  machine.video.cursor_end = 0x0E;
  DosRun made{std::make_unique<sim::Pc>(machine), {}};
  if (redirected) {
    made.pc->redirect_output();
  }
  made.pc->type("\r");
  made.result = run_program(*made.pc, arguments);
  return made;
}

Lines first_lines(const sim::Pc& pc, size_t count) {
  Lines lines = pc.trace().lines();
  lines.resize(std::min(count, lines.size()));
  return lines;
}

TEST(SystemChecksTest, OnPlainDosTheCachesAreWrittenOutBeforeTheFirstPortAccess) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"p11024", "s2969"}, std::vector<std::string>{}}) {
    SCOPED_TRACE(arguments.size());
    const DosRun made = run(sim::DosEnvironment::PlainDos, arguments);
    EXPECT_EQ(made.result.ending, sim::Unwind::None);
    EXPECT_EQ(made.result.exit_status, 0);
    Lines expected{kVersion, kEnhancedWindows, kStandardWindows,
                   kTrueVersion, kDiskReset, kCacheCommit};
    const size_t calls = expected.size();
    if (!arguments.empty()) {
      expected.push_back("out 0x1F3 0xAA");  // the first probe
    }
    EXPECT_EQ(first_lines(*made.pc, calls + 1), expected);
    size_t interrupts = 0;
    for (const std::string& line : made.pc->trace().lines()) {
      interrupts += line.rfind("int ", 0) == 0;
    }
    EXPECT_EQ(interrupts, calls) << "DOS is asked once, at the start";
  }
}

// Each system is told by the first answer that gives it away; the program
// asks nothing after it, prints its line at the cursor and touches nothing.
TEST(SystemChecksTest, UnderWindowsOrOs2OneLineAndErrorlevel5BeforeAnyPortOrPicture) {
  const struct {
    const char* name;
    sim::DosEnvironment environment;
    Lines calls;
  } cases[] = {
      {"os2", sim::DosEnvironment::Os2, {kVersion}},
      {"windows-enhanced", sim::DosEnvironment::WindowsEnhanced, {kVersion, kEnhancedWindows}},
      {"windows-standard", sim::DosEnvironment::WindowsStandard,
       {kVersion, kEnhancedWindows, kStandardWindows}},
      {"windows-nt", sim::DosEnvironment::WindowsNt,
       {kVersion, kEnhancedWindows, kStandardWindows, kTrueVersion}},
  };
  for (const auto& c : cases) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, std::vector<std::string>{"p11024"},
          std::vector<std::string>{"p10"}}) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << arguments.size() << " arguments");
      const DosRun made = run(c.environment, arguments);
      EXPECT_EQ(made.result.ending, sim::Unwind::ProgramExit);
      EXPECT_EQ(made.result.exit_status, 5);
      EXPECT_EQ(made.result.violation, "");
      EXPECT_EQ(made.pc->trace().lines(), c.calls) << "no port, no disk reset";
      const sim::Screen& screen = made.pc->screen();
      for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(row_text(screen, row), row == 3 ? kRefusal : "") << row;
      }
      EXPECT_EQ(screen.cursor_column(), 1);
      EXPECT_EQ(screen.cursor_row(), 4);
      EXPECT_EQ(screen.cursor_start(), 0x0D) << "the cursor is never hidden";
      EXPECT_EQ(screen.cursor_end(), 0x0E);
    }
  }
  const DosRun redirected = run(sim::DosEnvironment::WindowsEnhanced, {"p11024"}, true);
  EXPECT_EQ(redirected.pc->redirected_text(), kRefusal + "\r\n") << "through standard output";
  EXPECT_EQ(row_text(redirected.pc->screen(), 3), "");
}

// The answers at the edges of each rule, and a DOS 2, which has no multiplex
// interrupt to ask.
TEST(SystemChecksTest, EachAnswerIsReadAsTheSystemsGiveIt) {
  const struct {
    const char* name;
    uint8_t interrupt;
    uint16_t call;       // AX of the call answered
    sim::CallRegisters answer;
    bool refused;
  } cases[] = {
      {"DOS 9", 0x21, 0x3000, {0x0009, 0}, false},
      {"OS/2 1.x", 0x21, 0x3000, {0x000A, 0}, true},
      {"DOS 7.10", 0x21, 0x3000, {0x0A07, 0}, false},
      {"no enhanced Windows", 0x2F, 0x1600, {0x1600, 0}, false},
      {"no enhanced Windows, 80h", 0x2F, 0x1600, {0x1680, 0}, false},
      {"Windows/386 2.x, 01h", 0x2F, 0x1600, {0x1601, 0}, true},
      {"Windows/386 2.x, FFh", 0x2F, 0x1600, {0x16FF, 0}, true},
      {"Windows 95", 0x2F, 0x1600, {0x0004, 0}, true},
      {"standard Windows unanswered", 0x2F, 0x4680, {0x4680, 0}, false},
      {"standard Windows answers 1", 0x2F, 0x4680, {0x0001, 0}, false},
      {"true version 5.50", 0x21, 0x3306, {0x3306, 0x3205}, true},
      {"true version 5.00", 0x21, 0x3306, {0x3306, 0x0005}, false},
      {"true version 7.10", 0x21, 0x3306, {0x3306, 0x0A07}, false},
      {"true version unknown to DOS 4", 0x21, 0x3306, {0x33FF, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Pc pc;
    pc.interrupt_answer = [&c](uint8_t interrupt, sim::CallRegisters in,
                               sim::CallRegisters modelled) {
      return interrupt == c.interrupt && in.ax == c.call ? c.answer : modelled;
    };
    pc.type("\r");
    const RunResult result = run_program(pc, {"p11024"});
    EXPECT_EQ(result.exit_status, c.refused ? 5 : 0);
  }

}

// DOS 3 is the first with the multiplex interrupt: from it on Windows is
// asked about and the cache committed. DOS 3 and 4 do not know AX=3306h:
// they give AL=FFh and leave BX as it was.
TEST(SystemChecksTest, TheMultiplexInterruptIsAskedFromDos3On) {
  const struct {
    const char* name;
    uint16_t version;  // AX of INT 21h AH=30h
    Lines calls;
  } cases[] = {
      {"DOS 2.11", 0x0B02, {kVersion, kTrueVersion, kDiskReset}},
      {"DOS 3.30", 0x1E03,
       {kVersion, kEnhancedWindows, kStandardWindows, kTrueVersion, kDiskReset, kCacheCommit}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Pc pc;
    const uint16_t version = c.version;
    pc.interrupt_answer = [version](uint8_t interrupt, sim::CallRegisters in,
                                    sim::CallRegisters modelled) {
      if (interrupt != 0x21) return modelled;
      if (in.ax == 0x3000) return sim::CallRegisters{version, 0};
      if (in.ax == 0x3306) return sim::CallRegisters{0x33FF, in.bx};
      return modelled;
    };
    pc.type("\r");
    const RunResult result = run_program(pc, {"p11024"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.violation, "");
    Lines expected = c.calls;
    expected.push_back("out 0x1F3 0xAA");
    EXPECT_EQ(first_lines(pc, expected.size()), expected);
  }
}

}  // namespace
