// A channel with a slave and no master: whole runs with their port traces,
// and the answers of each absent_master setting.
#include <gtest/gtest.h>

#include <memory>

#include "host/runner.h"
#include "support/screen_text.h"

namespace {

using Lines = std::vector<std::string>;
using Arguments = std::vector<std::string>;

constexpr const char* kSeekError = "SEEK ERROR! NOT PARKED!";
constexpr const char* kVerdict = "ALL DRIVES WERE NOT PARKED!!!";

// Both controllers present, each with one healthy disk as its slave.
sim::MachineConfig slave_only_machine(sim::AbsentMaster absent_master) {
  sim::MachineConfig machine;
  for (sim::ControllerConfig* controller : {&machine.primary, &machine.secondary}) {
    controller->bus = sim::Bus::Normal;
    controller->absent_master = absent_master;
    controller->slave = sim::healthy_disk();
  }
  return machine;
}

class SlaveOnlyTest : public ::testing::Test {
 protected:
  RunResult run(const Arguments& arguments,
                sim::AbsentMaster absent_master = sim::AbsentMaster::SlaveAnswers) {
    pc_ = std::make_unique<sim::Pc>(slave_only_machine(absent_master));
    return run_program(*pc_, arguments);
  }

  // The port accesses, after the calls of DOS at the start.
  Lines trace() const {
    Lines ports;
    for (const std::string& line : pc_->trace().lines()) {
      if (line.rfind("int ", 0) != 0) ports.push_back(line);
    }
    return ports;
  }
  sim::Pc& pc() { return *pc_; }
  sim::Screen& screen() { return pc_->screen(); }

 private:
  std::unique_ptr<sim::Pc> pc_;
};

// The probe, the loading of the task file and the SEEK for one drive on a
// channel whose master is absent, so that the status read before the
// drive/head write gives 0x00; `settled` is the status read after it.
Lines probe_and_load(const std::string& base, const std::string& device,
                     const std::string& settled) {
  const std::string port = "0x" + base.substr(0, 2);
  return {"out " + port + "3 0xAA", "in " + port + "3 0xAA", "out " + port + "3 0x55",
          "in " + port + "3 0x55", "in " + port + "7 0x00", "out " + port + "1 0x00",
          "out " + port + "2 0x01", "out " + port + "3 0x01", "out " + port + "4 0x00",
          "out " + port + "5 0x04", "out " + port + "6 " + device, "in " + port + "7 " + settled,
          "out " + port + "7 0x70"};
}

// One argument on each controller: its ports' first hex digits and the
// column of its report.
struct OnEachChannel {
  const char* argument;
  const char* base;
  int column;
};

TEST_F(SlaveOnlyTest, TheSlaveAnswersTheProbeForTheAbsentMasterAndIsParked) {
  const OnEachChannel cases[] = {{"p21024", "1F", 33}, {"s21024", "17", 62}};
  for (const auto& c : cases) {
    const RunResult result = run({c.argument});
    EXPECT_EQ(result.ending, sim::Unwind::KeysExhausted) << c.argument;
    Lines expected = probe_and_load(c.base, "0xB0", "0x50");
    const std::string port = std::string("0x") + c.base;
    for (const char* line : {"7 0x50", "7 0x50", "5 0x04", "4 0x00"}) {
      expected.push_back("in " + port + line);
    }
    EXPECT_EQ(trace(), expected) << c.argument;
    EXPECT_EQ(text_at(screen(), c.column, 12, 7), "1024   ") << c.argument;
    EXPECT_EQ(row_text(screen(), 25), "") << c.argument << ": no verdict";
    EXPECT_EQ(pc().bios_waits(), 0U) << c.argument;
  }
}

TEST_F(SlaveOnlyTest, TheAbsentMasterShowsStatusZeroAndIsNotParked) {
  const OnEachChannel cases[] = {{"p11024", "1F", 16}, {"s11024", "17", 45}};
  for (const auto& c : cases) {
    run({c.argument});
    const Lines lines = trace();
    const Lines expected = probe_and_load(c.base, "0xA0", "0x00");
    ASSERT_GT(lines.size(), expected.size()) << c.argument;
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + expected.size()), expected) << c.argument;
    // The seek wait runs out: every status read gives 0x00, and neither the
    // error register nor the cylinder registers are read.
    const std::string status = std::string("in 0x") + c.base + "7 0x00";
    for (size_t at = expected.size(); at < lines.size(); ++at) {
      EXPECT_TRUE(lines[at] == status || lines[at] == "wait 819") << c.argument << " " << lines[at];
    }
    EXPECT_EQ(pc().status_reads(), 2U + 3001U) << c.argument;
    EXPECT_EQ(pc().bios_waits(), 999U) << c.argument;
    EXPECT_EQ(text_at(screen(), c.column, 11, 23), kSeekError) << c.argument;
    EXPECT_EQ(row_text(screen(), 25), std::string(26, ' ') + kVerdict) << c.argument;
  }
}

TEST_F(SlaveOnlyTest, ACommandForTheAbsentMasterLeavesTheSlaveAlone) {
  sim::MachineConfig machine = slave_only_machine(sim::AbsentMaster::SlaveAnswers);
  machine.primary.slave.busy_reads = 5;  // BSY after every command it executes
  sim::Pc pc(machine);
  pc.port_out(0x1F3, 0xAA);  // a probe first, as every park makes one
  pc.port_out(0x1F6, 0xA0);
  pc.port_out(0x1F7, 0x70);
  pc.port_out(0x1F6, 0xB0);
  EXPECT_EQ(pc.port_in(0x1F7), 0x50);
}

TEST_F(SlaveOnlyTest, EachSettingAnswersForTheAbsentMasterInItsOwnWay) {
  // With the master selected: the sector number register after 0xAA went
  // in, the status and error before any command, then the status, error and
  // cylinder low register after a SEEK to cylinder 0x0F.
  const struct {
    const char* name;
    sim::AbsentMaster setting;
    uint8_t echo, status, error, status_after, error_after, cylinder_after;
  } cases[] = {
      {"slave-answers", sim::AbsentMaster::SlaveAnswers, 0xAA, 0x00, 0x00, 0x00, 0x00, 0x0F},
      {"nobody-answers", sim::AbsentMaster::NobodyAnswers, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
      {"phantom-master", sim::AbsentMaster::PhantomMaster, 0xAA, 0x50, 0x00, 0x50, 0x00, 0x0F},
      {"slave-answers-with-abort", sim::AbsentMaster::SlaveAnswersWithAbort, 0xAA, 0x00, 0x00,
       0x00, 0x04, 0x0F},
  };
  for (const auto& c : cases) {
    sim::Pc pc(slave_only_machine(c.setting));
    pc.port_out(0x173, 0xAA);
    EXPECT_EQ(pc.port_in(0x173), c.echo) << c.name;
    EXPECT_EQ(pc.port_in(0x177), c.status) << c.name;
    EXPECT_EQ(pc.port_in(0x171), c.error) << c.name;
    pc.port_out(0x174, 0x0F);
    pc.port_out(0x175, 0x00);
    pc.port_out(0x176, 0xA0);
    pc.port_out(0x177, 0x70);
    EXPECT_EQ(pc.port_in(0x177), c.status_after) << c.name;
    EXPECT_EQ(pc.port_in(0x171), c.error_after) << c.name;
    EXPECT_EQ(pc.port_in(0x174), c.cylinder_after) << c.name;
    // The slave itself answers as a slave whatever the setting.
    pc.port_out(0x176, 0xB0);
    EXPECT_EQ(pc.port_in(0x177), 0x50) << c.name;
    EXPECT_EQ(pc.port_in(0x171), 0x00) << c.name;
  }
}

std::string padded(const std::string& text, size_t width) {
  return text + std::string(width - text.size(), ' ');
}

TEST_F(SlaveOnlyTest, EachSettingEndsTheSameRunItsOwnWay) {
  // p21024 p11024: what drive 2's and drive 1's lines and the missing
  // controller line show at the end.
  const struct {
    const char* name;
    sim::AbsentMaster setting;
    const char* drive_2;
    const char* drive_1;
    const char* failure_line;
    const char* controller_line;
  } cases[] = {
      {"slave-answers", sim::AbsentMaster::SlaveAnswers, "1024", "0   ", kSeekError, ""},
      {"nobody-answers", sim::AbsentMaster::NobodyAnswers, "0   ", "0   ", "",
       "Controller not found!"},
      {"phantom-master", sim::AbsentMaster::PhantomMaster, "1024", "1024", "", ""},
      {"slave-answers-with-abort", sim::AbsentMaster::SlaveAnswersWithAbort, "1024", "0   ",
       kSeekError, ""},
  };
  for (const auto& c : cases) {
    run({"p21024", "p11024"}, c.setting);
    EXPECT_EQ(text_at(screen(), 33, 12, 4), c.drive_2) << c.name;
    EXPECT_EQ(text_at(screen(), 33, 10, 4), c.drive_1) << c.name;
    EXPECT_EQ(text_at(screen(), 16, 11, 23), padded(c.failure_line, 23)) << c.name;
    EXPECT_EQ(text_at(screen(), 17, 14, 21), padded(c.controller_line, 21)) << c.name;
  }
}

// A phantom master stands in for a master that is not there, and only then:
// it takes any cylinder a SEEK can name, and a master that is there answers
// as itself, here a disk too small for cylinder 1024.
TEST_F(SlaveOnlyTest, APhantomMasterTakesTheAbsentMastersPlaceOnly) {
  sim::DriveConfig small_disk = sim::healthy_disk(1000);
  const struct {
    const char* name;
    sim::DriveConfig master;
    const char* argument;
    const char* drive_1;
    const char* failure_line;
  } cases[] = {
      // Cylinder 0xFFFF, the last a SEEK names, shown as the signed -1.
      {"no master, the last cylinder", sim::DriveConfig{}, "p165535", "-1   ", ""},
      {"a master of its own", small_disk, "p11024", "0    ", kSeekError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim::MachineConfig machine = slave_only_machine(sim::AbsentMaster::PhantomMaster);
    machine.primary.master = c.master;
    sim::Pc pc(machine);
    const RunResult result = run_program(pc, {c.argument, "p21024"});
    EXPECT_EQ(result.ending, sim::Unwind::KeysExhausted);
    EXPECT_EQ(text_at(pc.screen(), 33, 10, 5), c.drive_1);
    EXPECT_EQ(text_at(pc.screen(), 16, 11, 23), padded(c.failure_line, 23));
    EXPECT_EQ(text_at(pc.screen(), 33, 12, 4), "1024") << "the slave is parked either way";
  }
}

}  // namespace
