// Reading the BIOS's fixed disk parameter tables: where the vectors point,
// the tables that make no sense or are translated, the cylinder a drive is
// parked at, and that nothing but memory is read.
#include <gtest/gtest.h>

#include "parking/bios_disk_table.h"
#include "support/simulated_pc_test.h"

namespace {

using sim::bios_table;

class BiosDiskTableTest : public SimulatedPcTest {
 protected:
  // The cylinder read_bios_disk_table gives for `disk` on a PC whose BIOS
  // holds `made` for that disk and nothing for the other.
  uint16_t park_cylinder(const sim::BiosDiskTable& made, uint8_t disk = 0) {
    sim::MachineConfig machine = sim::default_machine();
    machine.bios.tables[disk] = made;
    boot(machine);
    return read_bios_disk_table(disk);
  }
};

TEST_F(BiosDiskTableTest, ASaneTableParksAtItsLandingZoneElseItsLastCylinder) {
  const struct {
    const char* name;
    sim::BiosDiskTable made;
    uint16_t cylinder;
  } cases[] = {
      {"a landing zone", bios_table(615, 4, 17, 663), 663},
      {"a landing zone inside the disk", bios_table(820, 6, 17, 800), 800},
      {"no landing zone", bios_table(615, 4, 17, 0), 614},
      {"a landing zone the argument cannot take", bios_table(615, 4, 17, 32768), 614},
      {"the largest landing zone", bios_table(1024, 16, 63, 32767), 32767},
      {"the smallest and largest sane numbers", bios_table(4096, 255, 63, 0), 4095},
      {"one cylinder and no landing zone: nowhere to park", bios_table(1, 1, 1, 0), 0},
      {"one cylinder with a landing zone", bios_table(1, 1, 1, 5), 5},
      {"no cylinders", bios_table(0, 4, 17, 663), 0},
      {"too many cylinders", bios_table(4097, 4, 17, 663), 0},
      {"no heads", bios_table(615, 0, 17, 663), 0},
      {"no sectors", bios_table(615, 4, 0, 663), 0},
      {"too many sectors", bios_table(615, 4, 64, 663), 0},
      {"no table", sim::BiosDiskTable{}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(park_cylinder(c.made), c.cylinder);
  }
}

TEST_F(BiosDiskTableTest, ATranslatedTableIsNotTaken) {
  // Its numbers are sane either way, the drive's own and those shown; only
  // drives large enough to describe themselves get one.
  sim::BiosDiskTable translated = bios_table(1000, 16, 63, 0);
  translated.translated = true;
  translated.logical = {500, 32, 63};
  EXPECT_EQ(park_cylinder(translated), 0);
}

TEST_F(BiosDiskTableTest, EachDiskHasItsOwnVector) {
  EXPECT_EQ(park_cylinder(bios_table(820, 6, 17, 821), 1), 821);
  sim::MachineConfig machine = sim::default_machine();
  machine.bios.tables[1] = bios_table(820, 6, 17, 821);
  boot(machine);
  EXPECT_EQ(read_bios_disk_table(0), 0) << "80h has no table";
  EXPECT_EQ(read_bios_disk_table(1), 821);
}

TEST_F(BiosDiskTableTest, ReadingATableTouchesNoPortAndCallsNothing) {
  park_cylinder(bios_table(615, 4, 17, 663));
  EXPECT_TRUE(trace().empty());
  EXPECT_EQ(pc().bios_waits(), 0U);
}

}  // namespace
