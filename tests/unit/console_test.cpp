// The console, keyboard and standard output of the simulated PC, through the
// platform operations the program calls.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/standard_output.h"
#include "support/safety_violations.h"
#include "support/screen_assertions.h"
#include "support/simulated_pc_test.h"

namespace {

class ConsoleTest : public SimulatedPcTest {
 protected:
  void boot_video(uint8_t mode, uint8_t rows, uint8_t attribute) {
    sim::MachineConfig machine = sim::default_machine();
    machine.video.mode = mode;
    machine.video.rows = rows;
    machine.video.attribute = attribute;
    boot(machine);
  }
};

TEST_F(ConsoleTest, GotoOutsideTheWindowLeavesTheCursor) {
  console_goto(10, 5);
  for (const auto& [column, row] : {std::pair{0, 5}, {81, 5}, {10, 26}, {10, 0}, {-1, -1}}) {
    console_goto(static_cast<int16_t>(column), static_cast<int16_t>(row));
    EXPECT_EQ(screen().cursor_column(), 10) << column << "," << row;
    EXPECT_EQ(screen().cursor_row(), 5) << column << "," << row;
  }
  console_goto(80, 25);
  EXPECT_EQ(screen().cursor_column(), 80);
  EXPECT_EQ(screen().cursor_row(), 25);
}

TEST_F(ConsoleTest, TheConsoleAttributeIsTheStartCellsWithoutBlink) {
  boot_video(3, 25, 0x9F);
  EXPECT_EQ(screen().console_attribute(), 0x1F);
  console_goto(40, 12);
  console_clear();
  EXPECT_TRUE(window_is_blank(screen(), 0x1F));
  EXPECT_EQ(screen().cursor_column(), 1);
  EXPECT_EQ(screen().cursor_row(), 1);
}

TEST_F(ConsoleTest, ClearToEndOfLineBlanksFromTheCursorOn) {
  console_print("0123456789");
  console_goto(4, 1);
  console_clear_eol();
  EXPECT_EQ(row_text(screen(), 1), "012");
  EXPECT_EQ(screen().cursor_column(), 4);
}

TEST_F(ConsoleTest, PrintedTextKeepsTheAttributesVideoMemoryHolds) {
  for (uint16_t offset = 0; offset < 160; offset += 2) {
    video_write(0xB800, offset + 1, 0x4E);
  }
  console_goto(1, 1);
  console_print("Ab%d", 7);
  EXPECT_EQ(text_at(screen(), 1, 1, 3), "Ab7");
  EXPECT_EQ(screen().attribute(1, 1), 0x4E);
  EXPECT_EQ(screen().attribute(3, 1), 0x4E);
  EXPECT_EQ(screen().cursor_column(), 4);
}

TEST_F(ConsoleTest, VideoWritesDoNotMoveTheCursor) {
  console_goto(7, 7);
  video_write(0xB800, 0, 'X');
  EXPECT_EQ(screen().character(1, 1), 'X');
  EXPECT_EQ(screen().cursor_column(), 7);
  EXPECT_EQ(screen().cursor_row(), 7);
}

TEST_F(ConsoleTest, ALineBreakOnTheLastRowScrollsTheScreen) {
  // The row brought in is light grey on black whatever the console attribute
  // and the attribute of the row that scrolled away; or, as an IBM BIOS
  // fills it, in the attribute of the cell under the cursor.
  for (const auto& [from_cursor, fill] : {std::pair{false, 0x07}, {true, 0x4E}}) {
    sim::MachineConfig machine = sim::default_machine();
    machine.video.attribute = 0x1F;
    machine.video.scroll_fill_from_cursor = from_cursor;
    boot(machine);
    for (uint16_t offset = 2 * 80 * 24; offset < 2 * 80 * 25; offset += 2) {
      video_write(0xB800, offset + 1, 0x4E);
    }
    console_goto(1, 1);
    console_print("top");
    console_goto(1, 2);
    console_print("second");
    console_goto(5, 25);
    console_print("end\n");
    EXPECT_EQ(row_text(screen(), 1), "second");
    EXPECT_EQ(row_text(screen(), 24), "    end");
    EXPECT_EQ(row_text(screen(), 25), "");
    for (int column = 1; column <= 80; ++column) {
      EXPECT_EQ(screen().attribute(column, 24), 0x4E) << column;
      EXPECT_EQ(screen().attribute(column, 25), fill) << "the row brought in, " << column;
    }
    EXPECT_EQ(screen().cursor_column(), 1);
    EXPECT_EQ(screen().cursor_row(), 25);
  }
}

TEST_F(ConsoleTest, TextWrapsAfterTheLastColumn) {
  console_goto(79, 3);
  console_print("xyz");
  EXPECT_EQ(text_at(screen(), 79, 3, 2), "xy");
  EXPECT_EQ(text_at(screen(), 1, 4, 1), "z");
  console_goto(80, 25);
  console_print("!");
  EXPECT_EQ(row_text(screen(), 24).back(), '!') << "wrapping from (80, 25) scrolls";
  EXPECT_EQ(screen().cursor_row(), 25);
}

TEST_F(ConsoleTest, EachFormatPrintsItsArgumentAndOthersPrintAsWritten) {
  pc().redirect_output();
  load_program(pc());
  console_print("%d|%d|%d|%d|%d", 0, -5, 32767, -32768, 65535);
  console_print("[%s][%s]", "p1 x", "");
  console_print("100%% %q");
  standard_output_flush();
  EXPECT_EQ(pc().redirected_text(), "0|-5|32767|-32768|-1[p1 x][]100% %q");
}

TEST_F(ConsoleTest, ALineBreakGoesOutAsCarriageReturnAndLineFeed) {
  pc().redirect_output();
  load_program(pc());
  console_print("a\nb");
  standard_output_flush();
  EXPECT_EQ(pc().redirected_text(), "a\r\nb");
}

TEST_F(ConsoleTest, OutputThatIsNotTheConsoleIsALogOfLines) {
  // DOS's device information word for handle 1 decides: the console, a
  // file, NUL (a character device, not the console), a printer.
  const struct {
    uint16_t device;
    bool log;
  } cases[] = {{0x80D3, false}, {0x0002, true}, {0x8084, true}, {0x80A0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    pc().redirect_output();
    load_program(pc());
    const size_t before = pc().redirected_text().size();
    standard_output_start(c.device);
    EXPECT_EQ(console_new_log_line(), c.log) << "nothing written yet: no line to end";
    console_print("a");
    EXPECT_EQ(console_new_log_line(), c.log);
    EXPECT_EQ(console_new_log_line(), c.log) << "an empty line is not ended again";
    console_print("b\n");
    console_new_log_line();
    console_print("c");
    standard_output_close();
    EXPECT_EQ(pc().redirected_text().substr(before), c.log ? "a\r\nb\r\nc\r\n" : "ab\r\nc");
  }
}

TEST_F(ConsoleTest, RedirectedOutputIsBufferedIn512ByteBlocks) {
  pc().redirect_output();
  load_program(pc());
  const std::string line(99, 'x');
  for (int count = 0; count < 5; ++count) {
    console_print("%s\n", line.c_str());  // 101 bytes each
  }
  EXPECT_EQ(pc().redirected_text(), "") << "505 bytes still in the buffer";
  console_print("%s\n", line.c_str());
  EXPECT_EQ(pc().redirected_text().size(), 512U);
  standard_output_flush();
  EXPECT_EQ(pc().redirected_text().size(), 606U);
  EXPECT_EQ(row_text(screen(), 1), "") << "nothing reaches the screen";
  console_goto(3, 3);
  EXPECT_EQ(screen().cursor_row(), 3) << "cursor moves still act on the screen";
}

TEST_F(ConsoleTest, AKeyWithoutACharacterGivesZeroThenItsScanCode) {
  pc().type("a");
  pc().type_key_without_character(0x3B);
  pc().type("\x03");
  EXPECT_EQ(console_read_key(), 'a');
  EXPECT_EQ(console_read_key(), 0);
  EXPECT_EQ(console_read_key(), 0x3B);
  EXPECT_EQ(console_read_key(), 3) << "Ctrl-C is an ordinary code";
}

TEST_F(ConsoleTest, ColourTextWithFiftyRowsIsModeThreeWithATwentyFiveRowWindow) {
  boot_video(3, 50, 0x07);
  EXPECT_EQ(console_text_mode(), 3);
  console_goto(1, 26);
  EXPECT_EQ(screen().cursor_row(), 1);
  console_goto(1, 25);
  console_print("\n");
  EXPECT_EQ(screen().cursor_row(), 25) << "the window's last row is 25";
}

TEST_F(ConsoleTest, TheDisplayedPageFollowsTheTextMode) {
  const struct {
    uint8_t mode;
    uint16_t segment;
  } cases[] = {{3, 0xB800}, {7, 0xB000}, {2, 0xB800}};
  for (const auto& c : cases) {
    boot_video(c.mode, 25, 0x07);
    EXPECT_EQ(screen().displayed_segment(), c.segment) << int{c.mode};
    video_write(c.segment, 2, 'Q');
    EXPECT_EQ(screen().character(2, 1), 'Q') << int{c.mode};
  }
}

TEST_F(ConsoleTest, TheCursorShapeReadsBackAsItWasSet) {
  uint8_t start = 0;
  uint8_t end = 0;
  bios_get_cursor_shape(&start, &end);
  EXPECT_EQ(start, 6);
  EXPECT_EQ(end, 7);
  bios_set_cursor_shape(0x20, 0);
  bios_get_cursor_shape(&start, &end);
  EXPECT_EQ(start, 0x20);
  EXPECT_EQ(end, 0);
}

TEST_F(ConsoleTest, EachBiosPauseIsTracedWithItsLength) {
  bios_wait_us(819);
  bios_wait_us(819);
  EXPECT_EQ(trace(), (std::vector<std::string>{"wait 819", "wait 819"}));
}

TEST_F(ConsoleTest, UnmappedPortsFloatHigh) {
  // Reads ports the program never may: the bus, not the program, is tested.
  const ViolationCatcher on_purpose;
  EXPECT_EQ(port_in(0x2F8), 0xFF);
  sim::MachineConfig machine = sim::default_machine();
  machine.primary.bus = sim::Bus::Absent;
  boot(machine);
  EXPECT_EQ(port_in(0x1F7), 0xFF);
  EXPECT_EQ(port_in(0x177), 0x50);
}

TEST_F(ConsoleTest, TheAnsweringHookGivesEveryControllerRegisterRead) {
  std::vector<std::pair<uint16_t, uint8_t>> asked;
  pc().register_answer = [&asked](uint16_t port, uint8_t modelled) {
    asked.emplace_back(port, modelled);
    return uint8_t{0x51};
  };
  drive_state.port_base = 0x1F0;
  EXPECT_EQ(port_in(0x1F7), 0x51);
  EXPECT_EQ(port_in(0x1F7), 0x51) << "a repeated status read is asked too";
  EXPECT_EQ(port_in(0x1F3), 0x51);
  drive_state.port_base = 0x170;
  EXPECT_EQ(port_in(0x177), 0x51);
  EXPECT_EQ(asked, (std::vector<std::pair<uint16_t, uint8_t>>{
                       {0x1F7, 0x50}, {0x1F7, 0x50}, {0x1F3, 0x00}, {0x177, 0x50}}));
  EXPECT_EQ(pc().status_reads(), 3U) << "the drive model still sees the reads";
  const ViolationCatcher on_purpose;
  EXPECT_EQ(port_in(0x2F8), 0xFF) << "not a controller register";
  EXPECT_EQ(asked.size(), 4U);
}

}  // namespace
