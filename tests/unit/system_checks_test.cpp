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
    const Lines calls{kVersion, kEnhancedWindows, kStandardWindows,
                      kTrueVersion, kDiskReset, kCacheCommit};
    EXPECT_EQ(first_lines(*made.pc, calls.size() + 1),
              arguments.empty() ? calls : [&] {
                Lines then = calls;
                then.push_back("out 0x1F3 0xAA");  // the first probe
                return then;
              }());
    size_t interrupts = 0;
    for (const std::string& line : made.pc->trace().lines()) {
      interrupts += line.rfind("int ", 0) == 0;
    }
    EXPECT_EQ(interrupts, calls.size()) << "DOS is asked once, at the start";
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

}  // namespace
