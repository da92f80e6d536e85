// Whole runs of the program on the simulated PC, from load to exit.
#include <gtest/gtest.h>

#include <memory>

#include "host/runner.h"
#include "screens/notice.h"
#include "screens/screen_images.h"
#include "support/screen_assertions.h"

namespace {

using Arguments = std::vector<std::string>;

class RunFlowTest : public ::testing::Test {
 protected:
  RunResult run(const Arguments& arguments, const std::string& keys,
                const sim::MachineConfig& machine = sim::default_machine()) {
    pc_ = std::make_unique<sim::Pc>(machine);
    pc_->type(keys);
    return run_program(*pc_, arguments);
  }

  sim::Pc& pc() { return *pc_; }
  sim::Screen& screen() { return pc_->screen(); }

  bool shows(const uint8_t* image) {
    const std::vector<uint8_t> page = screen().page();
    return std::equal(page.begin(), page.end(), image);
  }

  // The screen left by a run that ended on the closing screen.
  void expect_closing_screen(const RunResult& result, int exit_status = 0) {
    EXPECT_EQ(result.ending, sim::Unwind::None);
    EXPECT_EQ(result.exit_status, exit_status);
    EXPECT_TRUE(shows(kPaintedClosingScreen.bytes));
    EXPECT_EQ(screen().cursor_column(), 1);
    EXPECT_EQ(screen().cursor_row(), 22);
    EXPECT_EQ(screen().cursor_start(), 6);
    EXPECT_EQ(screen().cursor_end(), 7);
  }

 private:
  std::unique_ptr<sim::Pc> pc_;
};

TEST_F(RunFlowTest, WithoutArgumentsTheUsageWaitsForAnyKey) {
  // Keys run out after the first: the usage text is what stands then.
  RunResult result = run({}, "");
  EXPECT_EQ(result.ending, sim::Unwind::KeysExhausted);
  EXPECT_EQ(text_at(screen(), 16, 7, 46), "VELDOR, Morvane Hard Disk Head Parking Utility");
  EXPECT_EQ(row_text(screen(), 9), std::string(12, ' ') + kNoticeLine);
  EXPECT_EQ(row_text(screen(), 12), "Valid command line arguments are as follows:");
  EXPECT_EQ(row_text(screen(), 13), "Typical Argument: veldor [Port][Drive][Cylinder]");
  EXPECT_EQ(row_text(screen(), 14),
            "veldor P11024  parks drive 1 on the primary port at cylinder 1024");
  EXPECT_EQ(row_text(screen(), 15), "");
  EXPECT_EQ(row_text(screen(), 16),
            "Multiple arguments are allowed eg.., veldor p1615 p21024 s1820 s2969");
  EXPECT_EQ(row_text(screen(), 17), "These args will park the following:");
  EXPECT_EQ(row_text(screen(), 18), "Drive 1 on the primary controller at cyl 615");
  EXPECT_EQ(row_text(screen(), 21), "Drive 2 on the secondary controller at cyl 969");
  EXPECT_EQ(row_text(screen(), 22), "veldor /I  lists the drives and the args to park them");
  EXPECT_EQ(row_text(screen(), 23), "veldor /A  parks each disk found at its last cylinder");
  EXPECT_EQ(row_text(screen(), 24), "veldor /S  as /A, then spins each parked disk down");
  EXPECT_EQ(row_text(screen(), 25), std::string(26, ' ') + "Press any key to continue...");
  EXPECT_EQ(screen().cursor_column(), 55);
  EXPECT_EQ(screen().cursor_row(), 25);
  EXPECT_EQ(screen().cursor_start(), 6) << "the cursor shows during the usage text";
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(screen().attribute(column, row), 0x07) << column << "," << row;
    }
  }
  EXPECT_EQ(pc().trace().port_accesses(), 0U) << "no port is touched";

  for (const char* key : {"x", "\r", "\0"}) {
    expect_closing_screen(run({}, std::string(key, 1)));
  }
}

TEST_F(RunFlowTest, FourDrivesParkedThenEnter) {
  RunResult result = run({"p1615", "p21024", "s1820", "s2969"}, "\r");
  expect_closing_screen(result);
  EXPECT_EQ(pc().trace().port_accesses(), 4U * 17U);
  EXPECT_EQ(pc().status_reads(), 4U * 4U);
}

TEST_F(RunFlowTest, TheStatusScreenStaysUpDuringTheKeyWait) {
  RunResult result = run({"p1615", "p21024", "s1820", "s2969"}, "");
  EXPECT_EQ(result.ending, sim::Unwind::KeysExhausted);
  EXPECT_EQ(text_at(screen(), 33, 10, 7), "615    ");
  EXPECT_EQ(text_at(screen(), 33, 12, 7), "1024   ");
  EXPECT_EQ(text_at(screen(), 62, 10, 7), "820    ");
  EXPECT_EQ(text_at(screen(), 62, 12, 7), "969    ");
  EXPECT_EQ(row_text(screen(), 25), "") << "no verdict when every drive parked";
  EXPECT_EQ(screen().attribute(80, 25), 0x8E);
  EXPECT_EQ(screen().cursor_start(), 0x20) << "hidden while the program runs";
  EXPECT_EQ(screen().cursor_end(), 0);
}

TEST_F(RunFlowTest, ArgumentsSelectControllerDriveAndCylinder) {
  const struct {
    Arguments arguments;
    int column;
    int row;
    const char* field;
  } cases[] = {
      {{"p11024"}, 33, 10, "1024"},
      {{"P21024"}, 33, 12, "1024"},
      {{"S2969"}, 62, 12, "969"},
      {{"p2100", "p123"}, 33, 10, "23"},
      {{"p11024", "S2969"}, 62, 12, "969"},
      {{"p1 615"}, 33, 10, "615"},    // blanks before the number
      {{"p1+20"}, 33, 10, "20"},      // a sign
      {{"p11024x"}, 33, 10, "1024"},  // the number ends at the first non-digit
      {{"p1-5"}, 33, 10, "-5"},       // the drive gets 65531, shown signed
      {{"p140000"}, 33, 10, "-25536"},
      {{"p165535"}, 33, 10, "-1"},    // the highest that fits in 16 bits
  };
  // Drives with every 16-bit cylinder, so that 32768 to 65535 park too.
  sim::MachineConfig machine = sim::default_machine();
  machine.primary.master.cylinders = 0x10000;
  for (const auto& c : cases) {
    run(c.arguments, "", machine);
    EXPECT_EQ(text_at(screen(), c.column, c.row, static_cast<int>(std::string(c.field).size())),
              c.field)
        << c.arguments.back();
  }
}

TEST_F(RunFlowTest, AnInvalidArgumentStopsTheArguments) {
  const struct {
    Arguments arguments;
    std::string printed;  // as it stands on row 24 after the scroll
  } cases[] = {
      {{"p1"}, "invalid argument p1"},
      {{"p"}, "invalid argument p"},
      {{"p10"}, "invalid argument p10"},
      {{"p1abc"}, "invalid argument p1abc"},
      {{"p165536"}, "invalid argument p165536"},
      // A number that does not fit in 16 bits would wrap to another cylinder.
      {{"p165537"}, "invalid argument p165537"},
      {{"p170000"}, "invalid argument p170000"},
      {{"p199999"}, "invalid argument p199999"},
      // A place that is not exactly p, P, s or S and then 1 or 2 would park
      // another drive than the one meant.
      {{"x11024"}, "invalid argument x11024"},
      {{"o11024"}, "invalid argument o11024"},
      {{"p31024"}, "invalid argument p31024"},
      {{"p01024"}, "invalid argument p01024"},
      {{"1024"}, "invalid argument 1024"},
      {{"P 1024"}, "invalid argument P 1024"},
      {{"12"}, "invalid argument 12"},
      {{"p1102400"}, "invalid argument p1102400"},  // too long: refused whole
      {{"", "p11024"}, "invalid argument"},
  };
  for (const auto& c : cases) {
    RunResult result = run(c.arguments, "\r");
    expect_closing_screen(result, 2);
    EXPECT_EQ(pc().trace().port_accesses(), 0U) << c.printed;
    run(c.arguments, "");
    // The line break on row 25 scrolled the status screen up by one row.
    EXPECT_EQ(row_text(screen(), 24), c.printed) << c.printed;
    EXPECT_EQ(text_at(screen(), 35, 3, 12), "VELDOR  v" VELDOR_VERSION) << c.printed;
    EXPECT_EQ(row_text(screen(), 25), "") << c.printed;
    EXPECT_EQ(screen().cursor_column(), 1);
    EXPECT_EQ(screen().cursor_row(), 25);
  }
}

// The exit status is the DOS errorlevel that a batch file tests.
TEST_F(RunFlowTest, TheExitStatusTellsTheEnding) {
  sim::MachineConfig healthy = sim::default_machine();
  sim::MachineConfig failing = sim::default_machine();
  failing.primary.master.fault = sim::Fault::Error;
  sim::MachineConfig no_secondary = failing;
  no_secondary.secondary.bus = sim::Bus::Absent;
  const struct {
    const char* name;
    Arguments arguments;
    const sim::MachineConfig& machine;
    int exit_status;
  } closing_cases[] = {
      {"usage", {}, healthy, 0},
      {"all parked", {"p1615", "p21024", "s1820", "s2969"}, healthy, 0},
      {"one not parked", {"p11024", "s21024"}, failing, 1},
      {"beyond the last cylinder", {"p12000"}, healthy, 1},
      {"invalid first", {"p20", "p11024"}, healthy, 2},
      {"invalid after a good park", {"p11024", "p20"}, healthy, 2},
      {"a typo in the place after a good park", {"p11024", "x21024"}, healthy, 2},
      {"invalid after a failed park", {"p11024", "p20"}, failing, 2},
      {"too long after a good park", {"s1820", "p1102400"}, healthy, 2},
  };
  for (const auto& c : closing_cases) {
    SCOPED_TRACE(c.name);
    expect_closing_screen(run(c.arguments, "\r", c.machine), c.exit_status);
  }
  const struct {
    const char* name;
    Arguments arguments;
  } missing_cases[] = {
      {"missing first", {"s1820", "p11024"}},
      {"missing after a failed park", {"p11024", "s1820"}},
      {"missing before an invalid argument", {"s1820", "p20"}},
  };
  for (const auto& c : missing_cases) {
    RunResult result = run(c.arguments, "\r", no_secondary);
    EXPECT_EQ(result.ending, sim::Unwind::ProgramExit) << c.name;
    EXPECT_EQ(result.exit_status, 3) << c.name;
  }
}

TEST_F(RunFlowTest, AnInvalidArgumentFollowsTheLastReport) {
  RunResult result = run({"p1615", "p20", "s1820"}, "");
  EXPECT_EQ(result.ending, sim::Unwind::KeysExhausted);
  EXPECT_EQ(text_at(screen(), 33, 10, 24), "615invalid argument p20 ");
  EXPECT_EQ(screen().cursor_column(), 1);
  EXPECT_EQ(screen().cursor_row(), 11);
  for (const std::string& line : pc().trace().lines()) {
    EXPECT_EQ(line.find("0x17"), std::string::npos) << "s1820 is never handled: " << line;
  }
  EXPECT_EQ(row_text(screen(), 25), "");
}

TEST_F(RunFlowTest, AFailedDriveBringsTheVerdict) {
  sim::MachineConfig machine = sim::default_machine();
  machine.primary.master.fault = sim::Fault::Error;
  machine.primary.master.error = 0x04;
  RunResult result = run({"p11024", "s21024"}, "");
  EXPECT_EQ(result.ending, sim::Unwind::KeysExhausted);
  EXPECT_EQ(row_text(screen(), 25), "");
  run({"p11024", "s21024"}, "", machine);
  EXPECT_EQ(text_at(screen(), 16, 11, 23), "SEEK ERROR! NOT PARKED!");
  EXPECT_EQ(text_at(screen(), 62, 12, 4), "1024");
  EXPECT_EQ(row_text(screen(), 25), std::string(26, ' ') + "ALL DRIVES WERE NOT PARKED!!!");
  EXPECT_EQ(screen().attribute(27, 25), 0x07) << "the line was cleared first";
}

TEST_F(RunFlowTest, AnInvalidArgumentAfterAFailureStillGivesTheVerdict) {
  sim::MachineConfig machine = sim::default_machine();
  machine.primary.master.dsc_from = sim::kForever;
  run({"p11024", "p10"}, "", machine);
  // The failure left the cursor at (1, 25); the message scrolled the screen.
  EXPECT_EQ(row_text(screen(), 24), "invalid argument p10");
  EXPECT_EQ(row_text(screen(), 25), std::string(26, ' ') + "ALL DRIVES WERE NOT PARKED!!!");
}

TEST_F(RunFlowTest, EnterOrTheSecondSpaceEndsTheKeyWaitAndTheRestStay) {
  const struct {
    std::string keys;
    size_t left;  // keys not read
  } cases[] = {
      {"\r", 0}, {"  ", 0}, {" \r", 0}, {"ab\x03\x1b\r", 0}, {std::string("\0\x1c", 2) + "\r", 0},
      {"\r\r", 1}, {"  \r", 1},
  };
  for (const auto& c : cases) {
    expect_closing_screen(run({"p11024"}, c.keys));
    // Whatever is left stays for the next program, as under DOS.
    pc().key_source = nullptr;
    EXPECT_EQ(run_program(pc(), {}).ending,
              c.left == 0 ? sim::Unwind::KeysExhausted : sim::Unwind::None);
  }
}

TEST(KeysTypedAhead, AreDroppedWhenTheWaitBegins) {
  // A drive that fails after a long busy poll: the outcome that an early key
  // would hide.
  sim::MachineConfig slow_failure = sim::default_machine();
  slow_failure.primary.master.busy_reads = 100000;
  slow_failure.primary.master.fault = sim::Fault::Error;
  slow_failure.primary.master.error = 0x04;
  const struct {
    const char* name;
    std::string ahead;
    std::string during_poll;
    Arguments arguments;
    int row;  // the row that shows the outcome at the wait
    const char* shown;
  } cases[] = {
      {"ENTER before the start", "\r", "", {"p21024"}, 12, "1024"},
      {"two SPACEs before the start", "  ", "", {"p21024"}, 12, "1024"},
      {"ENTER during the poll", "", "\r", {"p11024"}, 11, "SEEK ERROR! NOT PARKED!"},
      {"keys at both times", " x", " \r", {"p11024"}, 11, "SEEK ERROR! NOT PARKED!"},
      {"a key before the usage", "x", "", {}, 25, "Press any key to continue..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Pc pc(slow_failure);
    pc.type_ahead(c.ahead);
    pc.type_during_poll(c.during_poll);
    EXPECT_EQ(run_program(pc, c.arguments).ending, sim::Unwind::KeysExhausted) << "still waiting";
    const std::string row = row_text(pc.screen(), c.row);
    EXPECT_NE(row.find(c.shown), std::string::npos) << row;
    EXPECT_EQ(pc.keys_in_buffer(), 0U);
    // The key pressed at the wait ends it; nothing else differs from a run
    // without the early keys.
    sim::Pc early(slow_failure);
    early.type_ahead(c.ahead);
    early.type_during_poll(c.during_poll);
    early.type("\r");
    sim::Pc plain(slow_failure);
    plain.type("\r");
    const RunResult ended = run_program(early, c.arguments);
    EXPECT_EQ(ended.ending, sim::Unwind::None);
    EXPECT_EQ(ended.exit_status, run_program(plain, c.arguments).exit_status);
    EXPECT_TRUE(early.screen().page() == plain.screen().page());
    early.flush_status_reads();
    plain.flush_status_reads();
    EXPECT_EQ(early.trace().lines(), plain.trace().lines());
  }
}

TEST(KeysTypedAhead, AListingReadsNoKeyAndLeavesThemForDos) {
  sim::Pc pc;
  pc.redirect_output();
  pc.type_ahead("ab");
  EXPECT_EQ(run_program(pc, {"/I"}).exit_status, 0);
  EXPECT_EQ(pc.keys_in_buffer(), 2U);
}

TEST_F(RunFlowTest, TheFirstSpaceBlanksTheScreenInTheConsoleAttribute) {
  sim::MachineConfig machine = sim::default_machine();
  machine.video.attribute = 0x9F;
  RunResult result = run({"p11024"}, " ", machine);
  EXPECT_EQ(result.ending, sim::Unwind::KeysExhausted);
  EXPECT_TRUE(window_is_blank(screen(), 0x1F));
  EXPECT_EQ(screen().cursor_column(), 1);
  EXPECT_EQ(screen().cursor_row(), 1);
}

// The BIOS's CRT controller base names the adapter that shows the text; the
// text mode does not: a colour adapter shows B800 in its grey modes too.
TEST_F(RunFlowTest, TheImagesGoToTheSegmentTheAdapterShows) {
  const struct {
    uint8_t mode;
    uint8_t rows;
    uint16_t crt_base;
    uint16_t segment;
  } cases[] = {
      {3, 25, 0x3D4, 0xB800}, {3, 43, 0x3D4, 0xB800}, {3, 50, 0x3D4, 0xB800},
      {7, 25, 0x3B4, 0xB000}, {0, 25, 0x3D4, 0xB800}, {1, 25, 0x3D4, 0xB800},
      {2, 25, 0x3D4, 0xB800},
      {2, 25, 0x3B4, 0xB000},  // a grey mode on a monochrome adapter's emulation
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int{c.mode} << ", CRT base " << c.crt_base);
    sim::MachineConfig machine = sim::default_machine();
    machine.video.mode = c.mode;
    machine.video.rows = c.rows;
    machine.video.crt_base = c.crt_base;
    run({"p11024"}, "", machine);
    ASSERT_EQ(screen().displayed_segment(), c.segment);
    const uint16_t other = c.segment == 0xB800 ? 0xB000 : 0xB800;
    EXPECT_EQ(screen().load(c.segment, 2 * 80 * 24 + 1), 0x8E);
    EXPECT_EQ(screen().load(c.segment, 2 * (80 * 3 + 34)), 'V');
    EXPECT_NE(screen().load(other, 2 * (80 * 3 + 34)), 'V');
    EXPECT_EQ(text_at(screen(), 35, 4, 6), "VELDOR") << "the displayed page shows the picture";
    EXPECT_EQ(text_at(screen(), 33, 10, 5), "1024 ");
  }
}

TEST_F(RunFlowTest, TheCursorShapeComesBackAsFoundOrAsDefaults) {
  const struct {
    uint8_t start, end, restored_start, restored_end;
  } cases[] = {
      {6, 7, 6, 7},       {0, 7, 6, 7},       {0, 0, 6, 9},   {0x20, 0, 0x20, 9},
      {0x80, 0x90, 6, 9}, {0x0D, 0x0E, 13, 14}, {0x7F, 0xFF, 0x7F, 9},
      {1, 1, 1, 1},
  };
  for (const auto& c : cases) {
    for (const Arguments& arguments : {Arguments{}, Arguments{"p11024"}}) {
      sim::MachineConfig machine = sim::default_machine();
      machine.video.cursor_start = c.start;
      machine.video.cursor_end = c.end;
      run(arguments, "\r", machine);
      EXPECT_EQ(screen().cursor_start(), c.restored_start) << int{c.start};
      EXPECT_EQ(screen().cursor_end(), c.restored_end) << int{c.end};
    }
  }
}

TEST_F(RunFlowTest, AMissingControllerEndsTheRunAtOnce) {
  sim::MachineConfig machine = sim::default_machine();
  machine.secondary.bus = sim::Bus::Absent;
  machine.primary.master.fault = sim::Fault::Error;
  machine.primary.master.error = 0x04;
  RunResult result = run({"p11024", "s1820", "p21024"}, "\r", machine);
  EXPECT_EQ(result.ending, sim::Unwind::ProgramExit);
  EXPECT_EQ(result.exit_status, 3);
  EXPECT_EQ(text_at(screen(), 45, 14, 21), "Controller not found!");
  EXPECT_EQ(screen().cursor_column(), 66);
  EXPECT_EQ(screen().cursor_row(), 14);
  EXPECT_EQ(text_at(screen(), 19, 25, 15), "Aborted command") << "no verdict";
  EXPECT_EQ(text_at(screen(), 33, 12, 1), "0") << "p21024 is never handled";
  EXPECT_EQ(screen().cursor_start(), 6) << "the cursor shape is put back";
  EXPECT_EQ(screen().cursor_end(), 7);
  RunResult next = run_program(pc(), {});
  EXPECT_EQ(next.ending, sim::Unwind::None) << "the ENTER was never read";
}

TEST_F(RunFlowTest, RedirectedOutputGoesToTheFileAndThePicturesToTheScreen) {
  // VELDOR /? > HELP.TXT: the usage as lines, and no key asked for, since
  // the prompt would go into the file.
  auto pc = std::make_unique<sim::Pc>(sim::default_machine());
  pc->redirect_output();
  RunResult result = run_program(*pc, {"/?"});
  EXPECT_EQ(result.ending, sim::Unwind::None) << "no key was read";
  EXPECT_EQ(result.exit_status, 0);
  const std::string& text = pc->redirected_text();
  EXPECT_EQ(text.substr(0, 48), "VELDOR, Morvane Hard Disk Head Parking Utility\r\n")
      << "the title has a line of its own";
  EXPECT_EQ(text.substr(48, std::string(kNoticeLine).size()), kNoticeLine);
  EXPECT_NE(text.find("\r\n\r\n\r\nValid command line arguments are as follows:\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("cylinder 1024\r\n\r\nMultiple"), std::string::npos);
  EXPECT_EQ(text.find("Press any key"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 52), "veldor /S  as /A, then spins each parked disk down\r\n");
  EXPECT_EQ(text.find("\n\n"), std::string::npos) << "every line break is CR LF";
  const std::vector<uint8_t> page = pc->screen().page();
  EXPECT_TRUE(std::equal(page.begin(), page.end(), kPaintedClosingScreen.bytes));

  auto parking = std::make_unique<sim::Pc>(sim::default_machine());
  parking->redirect_output();
  RunResult ended = run_program(*parking, {"p11024", "p20"});
  EXPECT_EQ(ended.ending, sim::Unwind::KeysExhausted);
  EXPECT_EQ(parking->redirected_text(), "") << "512 bytes not yet full";
  EXPECT_EQ(text_at(parking->screen(), 33, 10, 4), "0   ") << "the result is not on the screen";

  sim::MachineConfig no_primary = sim::default_machine();
  no_primary.primary.bus = sim::Bus::Absent;
  auto missing = std::make_unique<sim::Pc>(no_primary);
  missing->redirect_output();
  run_program(*missing, {"p11024"});
  EXPECT_EQ(missing->redirected_text(), "p1 Controller not found!\r\n") << "written out at exit";
}

TEST(RedirectedOutput, EachReportHasALineOfItsOwnThatNamesItsDrive) {
  sim::MachineConfig failing = sim::default_machine();
  failing.primary.slave.fault = sim::Fault::Error;
  failing.primary.slave.error = 0x10;  // ID not found
  failing.secondary.bus = sim::Bus::Absent;
  sim::MachineConfig left_out;
  left_out.primary.bus = sim::Bus::Normal;
  left_out.primary.master = sim::healthy_disk(615);
  left_out.secondary.bus = sim::Bus::Normal;
  left_out.secondary.slave = sim::healthy_disk(40000);
  const struct {
    const char* name;
    const sim::MachineConfig& machine;
    Arguments arguments;
    const char* log;
  } cases[] = {
      {"two drives parked", sim::default_machine(), {"p11024", "s2969"}, "p1 1024\r\ns2 969\r\n"},
      {"a failed park with its cause, then the verdict", failing, {"p1615", "p21024"},
       "p1 615\r\np2 SEEK ERROR! NOT PARKED!\r\n"
       "p2 Invalid Cylinder try a lower cylinder number\r\nALL DRIVES WERE NOT PARKED!!!\r\n"},
      {"an invalid argument after a park", sim::default_machine(), {"p11024", "p10"},
       "p1 1024\r\ninvalid argument p10 \r\n"},
      {"a missing controller", failing, {"p1615", "s21024"}, "p1 615\r\ns2 Controller not found!\r\n"},
      {"a disk left out by /A", left_out, {"/A"}, "p1 614\r\ns2 NOT PARKED!\r\nALL DRIVES WERE NOT PARKED!!!\r\n"},
      {"the listing stays as it is", left_out, {"/I"},
       "p1  hard disk SIMULATED DISK, firmware 1.0\r\n    615 cylinders, 16 heads, 63 sectors, 317 MB\r\n"
       "p2  no drive\r\ns1  no drive\r\ns2  hard disk SIMULATED DISK, firmware 1.0\r\n"
       "    40000 cylinders, 16 heads, 63 sectors, 20 GB\r\n"
       "    left out: over 32768 cylinders, park it by hand\r\n\r\n"
       "Parks the others:\r\nVELDOR p1614\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Pc pc(c.machine);
    pc.redirect_output();
    pc.type("\r");
    run_program(pc, c.arguments);
    EXPECT_EQ(pc.redirected_text(), c.log);
  }
}

// The compiled code needs an 80386: the start-up looks before anything else.
TEST_F(RunFlowTest, AProcessorOlderThanA386GetsOneLineAndErrorlevel4) {
  const std::string message = "VELDOR needs an 80386 or later processor.";
  for (const sim::Processor processor : {sim::Processor::I8086, sim::Processor::I286}) {
    for (const Arguments& arguments : {Arguments{}, Arguments{"p11024"}, Arguments{"p10"}}) {
      SCOPED_TRACE(testing::Message() << "processor " << int{static_cast<uint8_t>(processor)}
                                      << ", " << arguments.size() << " arguments");
      sim::MachineConfig machine = sim::default_machine();
      machine.processor = processor;
      machine.video.cursor_row = 3;
      machine.video.cursor_start = 0x0D;
      machine.video.cursor_end = 0x0E;
      RunResult result = run(arguments, "\r", machine);
      EXPECT_EQ(result.ending, sim::Unwind::ProgramExit);
      EXPECT_EQ(result.exit_status, 4);
      EXPECT_EQ(result.violation, "");
      // The line at the cursor, then CR LF; nothing else on the screen.
      for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(row_text(screen(), row), row == 3 ? message : "") << row;
      }
      EXPECT_EQ(screen().cursor_column(), 1);
      EXPECT_EQ(screen().cursor_row(), 4);
      EXPECT_EQ(screen().cursor_start(), 0x0D) << "the cursor is never hidden";
      EXPECT_EQ(screen().cursor_end(), 0x0E);
      EXPECT_EQ(pc().trace().entries().size(), 0U) << "no port is touched, DOS is not asked";
    }
  }
  sim::MachineConfig machine = sim::default_machine();
  machine.processor = sim::Processor::I286;
  sim::Pc redirected(machine);
  redirected.redirect_output();
  EXPECT_EQ(run_program(redirected, {"p11024"}).exit_status, 4);
  EXPECT_EQ(redirected.redirected_text(), message + "\r\n") << "DOS prints it to handle 1";
  EXPECT_EQ(row_text(redirected.screen(), 1), "");
}

TEST_F(RunFlowTest, ANulInTheTailIsReadAsAnyOtherCharacterOfItsWord) {
  const std::string nul(1, '\0');
  const struct {
    std::string tail;
    int exit_status;
    int seeks;
  } cases[] = {
      // One word of 13 characters: refused whole, nothing parked.
      {"p11024" + nul + "s21024", 2, 0},
      {"p11024" + nul + nul, 2, 0},
      {nul + "p110240", 2, 0},
      // Up to 7 characters the rules of each position hold, as for an x.
      {"p11024" + nul, 0, 1},     // the cylinder ends at the first non-digit
      {"p" + nul + "1024", 2, 0},  // the NUL is no drive digit
      {"p1" + nul + "1024", 2, 0},  // no digits in the cylinder
      {"/A" + nul, 2, 0},           // no switch: /A and a third character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exit_status);
    run({}, "");
    pc().type("\r");
    const RunResult result = run_program_with_tail(pc(), c.tail);
    EXPECT_EQ(result.exit_status, c.exit_status);
    pc().flush_status_reads();
    int seeks = 0;
    for (const std::string& line : pc().trace().lines()) {
      seeks += line == "out 0x1F7 0x70" || line == "out 0x177 0x70";
    }
    EXPECT_EQ(seeks, c.seeks);
  }
  run({}, "");
  run_program_with_tail(pc(), "p11024" + nul + "s21024");
  EXPECT_EQ(row_text(screen(), 24), "invalid argument p11024\xFFs21024");
}

TEST_F(RunFlowTest, AQuotedArgumentWithBlanksReadsItsNumberPastThem) {
  run({}, "");
  RunResult result = run_program_with_tail(pc(), " \"p1 615\"  s2969\r");
  EXPECT_EQ(result.ending, sim::Unwind::KeysExhausted);
  EXPECT_EQ(text_at(screen(), 33, 10, 3), "615");
  EXPECT_EQ(text_at(screen(), 62, 12, 3), "969");
}

// VELDOR /A < NUL, or a key file that ends without a CR: DOS gives 0 at once
// for every read past the end, so the wait ends there as ENTER would.
TEST(RedirectedInput, AtItsEndTheKeyWaitsEndAsEnterWould) {
  const struct {
    const char* name;
    bool nul;
    std::string file;
    bool blanked;
  } inputs[] = {
      {"NUL", true, "", false},
      {"an empty file", false, "", false},
      {"a file without a CR", false, "x\x1A", false},
      {"a file with one SPACE", false, " ", true},
  };
  for (const Arguments& arguments : {Arguments{"p11024"}, Arguments{"/A"}, Arguments{}}) {
    for (const auto& input : inputs) {
      SCOPED_TRACE(testing::Message() << input.name << ", "
                                      << (arguments.empty() ? "usage" : arguments[0]));
      sim::Pc pc(sim::default_machine());
      if (input.nul) {
        pc.redirect_input_from_nul();
      } else {
        pc.redirect_input(input.file);
      }
      const RunResult result = run_program(pc, arguments);
      EXPECT_EQ(result.ending, sim::Unwind::None);
      EXPECT_EQ(result.exit_status, 0);
      const std::vector<uint8_t> page = pc.screen().page();
      EXPECT_TRUE(std::equal(page.begin(), page.end(), kPaintedClosingScreen.bytes));
    }
  }
  // The keys of the file count as typed ones until it ends: ENTER ends the
  // wait, and what follows it is left for DOS.
  sim::Pc pc(sim::default_machine());
  pc.redirect_input("a\rb");
  EXPECT_EQ(run_program(pc, {"p11024"}).ending, sim::Unwind::None);
  EXPECT_TRUE(pc.handle0_input_ready());
}

// A log that DOS does not take whole (a full disk, or a write refused) is
// told on the screen at the end; a whole one adds nothing to the screen.
TEST(RedirectedOutput, ALogThatDosDidNotTakeWholeIsToldOnTheScreen) {
  const std::string notice = "VELDOR could not write all its messages: the disk may be full.\r\n";
  const struct {
    const char* name;
    size_t room;
    bool refused;
    std::string kept;
  } cases[] = {
      {"room for all", SIZE_MAX, false, "p1 1024\r\np2 1024\r\n"},
      {"a full disk", 12, false, "p1 1024\r\np2 "},
      {"no room at all", 0, false, ""},
      {"writes refused", SIZE_MAX, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Pc pc(sim::default_machine());
    pc.redirect_output(c.room);
    if (c.refused) {
      pc.refuse_output();
    }
    pc.type("\r");
    const RunResult result = run_program(pc, {"p11024", "p21024"});
    EXPECT_EQ(result.exit_status, 0) << "the drives were parked all the same";
    EXPECT_EQ(pc.redirected_text(), c.kept);
    const bool whole = c.kept == "p1 1024\r\np2 1024\r\n";
    EXPECT_EQ(pc.handle2_text(), whole ? "" : notice);
    EXPECT_EQ(row_text(pc.screen(), 22), whole ? "" : notice.substr(0, notice.size() - 2))
        << "below the closing screen, where the DOS prompt comes";
  }
}

}  // namespace
