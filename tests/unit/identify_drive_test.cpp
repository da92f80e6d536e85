// Asking one drive what it is: the port sequence of IDENTIFY DEVICE, what
// each kind of place gives, and what the words of a description say.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "parking/drive_description.h"
#include "parking/drive_geometry.h"
#include "parking/drive_kind.h"
#include "parking/drive_state.h"
#include "parking/identify_drive.h"
#include "platform/ata_registers.h"
#include "support/simulated_pc_test.h"

namespace {

using Lines = std::vector<std::string>;
using Configure = std::function<void(sim::DriveConfig&)>;

class IdentifyDriveTest : public SimulatedPcTest {
 protected:
  // The primary master as `configure` makes it, asked.
  uint8_t identify_primary_master(const Configure& configure) {
    sim::MachineConfig machine = sim::default_machine();
    configure(machine.primary.master);
    boot(machine);
    select(kPrimaryBase, 0, 0);
    return identify_drive();
  }

  std::string text(uint16_t first, uint16_t words) {
    char buffer[2 * kIdentifyModelWords + 1];
    described_text(first, words, buffer);
    return buffer;
  }

  void expect_geometry(uint16_t cylinders, uint16_t heads, uint16_t sectors) {
    const DriveGeometry geometry = described_geometry();
    EXPECT_EQ(geometry.cylinders, cylinders);
    EXPECT_EQ(geometry.heads, heads);
    EXPECT_EQ(geometry.sectors, sectors);
  }

  bool trace_has(const std::string& line) {
    for (const std::string& each : trace()) {
      if (each == line) return true;
    }
    return false;
  }
};

TEST_F(IdentifyDriveTest, AHealthyDiskIsProbedSelectedAskedAndRead) {
  select(kPrimaryBase, 1, 0);
  EXPECT_EQ(identify_drive(), kPlaceHardDisk);
  const Lines lines = trace();
  // The drive is selected before the probe. Four status reads after the
  // probe and after the command give the drive its 400 ns to show the new
  // status; the fifth is the wait's.
  const Lines question = {"out 0x1F6 0xB0", "out 0x1F3 0xAA", "in 0x1F3 0xAA", "out 0x1F3 0x55",
                          "in 0x1F3 0x55", "in 0x1F7 0x50", "in 0x1F7 0x50", "in 0x1F7 0x50",
                          "in 0x1F7 0x50",  "in 0x1F7 0x50", "out 0x1F7 0xEC", "in 0x1F7 0x58",
                          "in 0x1F7 0x58",  "in 0x1F7 0x58", "in 0x1F7 0x58", "in 0x1F7 0x58"};
  const size_t asked = question.size();
  ASSERT_EQ(lines.size(), asked + kIdentifyWords + 5);
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + asked), question);
  EXPECT_EQ(lines[asked], "inw 0x1F0 0x0040") << "word 0: a fixed disk";
  EXPECT_EQ(lines[asked + 1], "inw 0x1F0 0x07D0") << "word 1: 2,000 cylinders";
  for (size_t word = 0; word < kIdentifyWords; ++word) {
    EXPECT_EQ(lines[asked + word].substr(0, 10), "inw 0x1F0 ") << word;
  }
  EXPECT_EQ(Lines(lines.end() - 5, lines.end()), Lines(5, "in 0x1F7 0x50"))
      << "DRQ cleared after the 256th word";
  expect_geometry(2000, 16, 63);
  EXPECT_EQ(text(kIdentifyModel, kIdentifyModelWords), "SIMULATED DISK");
  EXPECT_EQ(text(kIdentifyFirmware, kIdentifyFirmwareWords), "1.0");
}

TEST_F(IdentifyDriveTest, EachKindOfPlace) {
  const struct {
    const char* name;
    std::function<void(sim::MachineConfig&)> configure;
    uint8_t kind;
    bool asked;  // IDENTIFY went out
  } cases[] = {
      {"no controller", [](sim::MachineConfig& m) { m.primary.bus = sim::Bus::Absent; },
       kPlaceNoController, false},
      {"empty channel", [](sim::MachineConfig& m) { m.primary.bus = sim::Bus::Zero; },
       kPlaceNoController, false},
      {"no drive", [](sim::MachineConfig& m) { m.primary.master = sim::DriveConfig{}; },
       kPlaceNoDrive, false},
      {"busy for ever", [](sim::MachineConfig& m) {
         m.primary.master.busy_reads_at_power_on = sim::kForever; }, kPlaceBusy, false},
      {"CD-ROM", [](sim::MachineConfig& m) { m.primary.master.type = sim::DeviceType::Cdrom; },
       kPlaceAtapi, true},
      {"aborts", [](sim::MachineConfig& m) {
         m.primary.master.identify = sim::IdentifyAnswer::Aborts; }, kPlaceRefused, true},
      {"no DRQ", [](sim::MachineConfig& m) {
         m.primary.master.identify = sim::IdentifyAnswer::NoDataRequest; },
       kPlaceNoDescription, true},
      {"DRQ still shown after the 256 words", [](sim::MachineConfig& m) {
         m.primary.master.identify = sim::IdentifyAnswer::DataRequestStays; },
       kPlaceNoDescription, true},
      {"a description that is not an ATA device's", [](sim::MachineConfig& m) {
         m.primary.master.identify = sim::IdentifyAnswer::NotAta; }, kPlaceAtapi, true},
      {"busy a while after the question", [](sim::MachineConfig& m) {
         m.primary.master.busy_reads = 5000; }, kPlaceHardDisk, true},
      {"busy for ever after the question", [](sim::MachineConfig& m) {
         m.primary.master.busy_reads = sim::kForever; }, kPlaceNoDescription, true},
      {"busy a while from power-on", [](sim::MachineConfig& m) {
         m.primary.master.busy_reads_at_power_on = 5000; }, kPlaceHardDisk, true},
  };
  for (const auto& c : cases) {
    sim::MachineConfig machine = sim::default_machine();
    c.configure(machine);
    boot(machine);
    select(kPrimaryBase, 0, 0);
    EXPECT_EQ(identify_drive(), c.kind) << c.name;
    EXPECT_EQ(trace_has("out 0x1F7 0xEC"), c.asked) << c.name;
  }
}

TEST_F(IdentifyDriveTest, ADriveThatStaysBusyIsGivenUpOnWithinBounds) {
  // About a second of pauses before the question, ten after it.
  identify_primary_master([](sim::DriveConfig& d) { d.busy_reads_at_power_on = sim::kForever; });
  EXPECT_EQ(pc().bios_waits(), 1220U);
  EXPECT_LE(pc().status_reads(), 4U + 1220U * 1025U);
  identify_primary_master([](sim::DriveConfig& d) { d.busy_reads = sim::kForever; });
  EXPECT_EQ(pc().bios_waits(), 12200U);
}

TEST_F(IdentifyDriveTest, AnAbortIsTakenForAPacketDeviceOnlyWithItsSignature) {
  sim::MachineConfig machine = sim::default_machine();
  machine.primary.master.type = sim::DeviceType::Cdrom;
  boot(machine);
  select(kPrimaryBase, 0, 0);
  EXPECT_EQ(identify_drive(), kPlaceAtapi);
  const Lines lines = trace();
  EXPECT_EQ(Lines(lines.end() - 3, lines.end()),
            (Lines{"in 0x1F7 0x41", "in 0x1F4 0x14", "in 0x1F5 0xEB"}));

  // A disk that aborts leaves the cylinder registers as they were.
  EXPECT_EQ(identify_primary_master([](sim::DriveConfig& d) {
              d.identify = sim::IdentifyAnswer::Aborts; }),
            kPlaceRefused);
  EXPECT_FALSE(trace_has("inw 0x1F0 0x0040")) << "no data read after an abort";
}

TEST_F(IdentifyDriveTest, TheGeometryIsTheCurrentTranslationWhenTheDriveReportsOne) {
  identify_primary_master([](sim::DriveConfig& d) {
    d.cylinders = 4092;
    d.heads = 16;
    d.has_default_geometry = true;
    d.default_geometry = {8184, 8, 63};
  });
  EXPECT_EQ(identify_words[kIdentifyCylinders], 8184);
  expect_geometry(4092, 16, 63);

  // Without the validity bit the drive seeks by its default geometry; the
  // description stays as the drive gave it.
  identify_primary_master([](sim::DriveConfig& d) {
    d.cylinders = 820;
    d.heads = 6;
    d.sectors = 17;
  });
  EXPECT_EQ(identify_words[kIdentifyValidity] & kValidityCurrentGeometry, 0);
  expect_geometry(820, 6, 17);
  EXPECT_EQ(identify_words[kIdentifyCurrentCylinders], 0) << "words 54 to 56 untouched";
}

TEST_F(IdentifyDriveTest, TextsComeHighByteFirstWithoutTheirPadding) {
  const struct {
    const char* model;
    const char* shown;
  } cases[] = {
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD"},
      {"QEMU HARDDISK", "QEMU HARDDISK"},
      {"  LEADING", "  LEADING"},
      {"", ""},
      {"ODD", "ODD"},
  };
  for (const auto& c : cases) {
    identify_primary_master([&c](sim::DriveConfig& d) { d.model = c.model; });
    EXPECT_EQ(text(kIdentifyModel, kIdentifyModelWords), c.shown) << c.model;
  }
  // Zero bytes pad like blanks; other control characters show as '?'.
  identify_primary_master([](sim::DriveConfig&) {});
  identify_words[kIdentifyFirmware] = 0x4107;
  identify_words[kIdentifyFirmware + 1] = 0x4200;
  identify_words[kIdentifyFirmware + 2] = 0x0000;
  identify_words[kIdentifyFirmware + 3] = 0x0000;
  EXPECT_EQ(text(kIdentifyFirmware, kIdentifyFirmwareWords), "A?B");
}

TEST_F(IdentifyDriveTest, ACompactFlashCardIsAHardDiskThoughWord0HasBit15) {
  // 848Ah is a card's own word 0; any other word 0 with bit 15 set is no
  // ATA device.
  EXPECT_EQ(identify_primary_master([](sim::DriveConfig& drive) {
              drive.compact_flash = sim::CompactFlash::Configuration;
            }),
            kPlaceHardDisk);
  EXPECT_EQ(identify_words[kIdentifyConfiguration], kConfigurationCompactFlash);
  EXPECT_TRUE(described_without_heads());
}

TEST_F(IdentifyDriveTest, TheDescriptionGivesTheCapacityAndKindTheMachineFileSays) {
  const struct {
    const char* name;
    Configure configure;
    // Word 83 holds FLUSH CACHE by default (bit 12, with bits 15-14 01b).
    uint16_t sectors_low, sectors_high, command_sets, rotation_rate;
    uint16_t wide[4];
  } cases[] = {
      {"by default, cylinders x heads x sectors", [](sim::DriveConfig&) {},
       2000 * 16 * 63 & 0xFFFF, 2000 * 16 * 63 >> 16, 0x5000, 0, {0, 0, 0, 0}},
      {"a capacity of its own", [](sim::DriveConfig& d) { d.sectors_total = 0x12345678; },
       0x5678, 0x1234, 0x5000, 0, {0, 0, 0, 0}},
      {"48-bit addresses",
       [](sim::DriveConfig& d) {
         d.has_sectors_total_48 = true;
         d.sectors_total_48 = 0x123456789ABC;
       },
       2000 * 16 * 63 & 0xFFFF, 2000 * 16 * 63 >> 16, 0x5400, 0, {0x9ABC, 0x5678, 0x1234, 0}},
      {"the CompactFlash feature set",
       [](sim::DriveConfig& d) { d.compact_flash = sim::CompactFlash::FeatureSet; },
       2000 * 16 * 63 & 0xFFFF, 2000 * 16 * 63 >> 16, 0x5004, 0, {0, 0, 0, 0}},
      {"no rotating media", [](sim::DriveConfig& d) { d.rotation_rate = 1; },
       2000 * 16 * 63 & 0xFFFF, 2000 * 16 * 63 >> 16, 0x5000, 1, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(identify_primary_master(c.configure), kPlaceHardDisk);
    EXPECT_EQ(identify_words[kIdentifySectorTotal], c.sectors_low);
    EXPECT_EQ(identify_words[kIdentifySectorTotal + 1], c.sectors_high);
    EXPECT_EQ(identify_words[kIdentifyCommandSets], c.command_sets);
    EXPECT_EQ(identify_words[kIdentifyRotationRate], c.rotation_rate);
    for (uint16_t word = 0; word < 4; ++word) {
      EXPECT_EQ(identify_words[kIdentifySectorTotal48 + word], c.wide[word]) << word;
    }
  }
}

}  // namespace
