// What a simulated PC is made of: its video state at start-up and its two
// IDE channels, each drive healthy by default and able to misbehave.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <initializer_list>
#include <string>

namespace sim {

constexpr uint64_t kForever = ~uint64_t{0};  // busy_reads for ever, dsc_from never

enum class Bus : uint8_t {
  Absent,     // no controller: the bus floats and reads 0xFF
  Normal,
  Zero,       // a controller with no drive on it: every register reads 0
  EchoStuck,  // the sector number register always reads 0xAA
};

enum class DeviceType : uint8_t { None, Disk, Cdrom };

// What a channel with a slave and no master answers while the program has
// the absent master selected.
enum class AbsentMaster : uint8_t {
  SlaveAnswers,           // the ATA rule: the slave answers for it, status 0x00
  NobodyAnswers,          // every register reads 0x00
  PhantomMaster,          // a master that is not there acts as a disk of its own
  SlaveAnswersWithAbort,  // as SlaveAnswers, but the error register reads 0x04
                          // once a command went to the master
};

// What a channel with a master and no slave answers while the program has
// the absent slave selected.
enum class AbsentSlave : uint8_t {
  NobodyAnswers,  // every register reads 0x00, as on DOSBox-X
  MasterAnswers,  // the ATA rule, as on QEMU: the master answers for it, status 0x00
};

enum class Fault : uint8_t { None, DriveFault, Error, WrongReadback };

// How a disk takes IDENTIFY DEVICE.
enum class IdentifyAnswer : uint8_t {
  Description,    // its 256 words
  Aborts,         // as drives from before the command did
  NoDataRequest,  // clears BSY, but never asks for the words to be read
  PacketSignature,  // aborts and shows the signature of a packet device, as a
                    // CD-ROM does
  DataRequestStays,  // its 256 words, and DRQ still shows after the last
  NotAta,            // 256 words whose word 0 has bit 15 set: no ATA device's
};

// How a disk takes FLUSH CACHE or STANDBY IMMEDIATE.
enum class PowerAnswer : uint8_t {
  CarriesOut,     // BSY for busy_reads reads, then ready
  Aborts,         // ERR with the aborted-command bit, as a drive without it does
  NeverFinishes,  // BSY for ever
};

constexpr size_t kModelLength = 40;
constexpr uint32_t kAsSeekLimit = ~uint32_t{0};  // identify_cylinders: as `cylinders`
constexpr size_t kFirmwareLength = 8;
constexpr uint64_t kAsGeometry = ~uint64_t{0};  // sectors_total: words 1 x 3 x 6

// How a drive says that it is a CompactFlash card, if it does.
enum class CompactFlash : uint8_t {
  None,
  Configuration,  // word 0 is 848Ah
  FeatureSet,     // word 83 has the CompactFlash feature set bit (bit 2)
};

// A drive's geometry as its description gives it.
struct Geometry {
  uint16_t cylinders = 0;
  uint16_t heads = 0;
  uint16_t sectors = 0;
};

// The processor family, as far as the program's start-up tells them apart.
enum class Processor : uint8_t {
  I8086,  // also the 8088 and its clones
  I286,
  I386,   // an 80386 or anything later
};

// The system that DOS runs under, as far as the program asks it: each answers
// DOS's version calls and the multiplex interrupt (INT 2Fh) as it does.
enum class DosEnvironment : uint8_t {
  PlainDos,         // DOS 5: AH=30h gives 5.00, AX=3306h 5.00; INT 2Fh unanswered
  WindowsEnhanced,  // Windows 3.10 in enhanced mode: AX=1600h gives AL=03h AH=0Ah
  WindowsStandard,  // Windows in standard mode: AX=4680h gives AX=0
  WindowsNt,        // Windows NT, 2000, XP: AX=3306h gives the true version 5.50
  Os2,              // OS/2 2.x: AH=30h gives the major version 20 (AL=14h)
};

struct DriveConfig {
  DeviceType type = DeviceType::None;
  uint32_t cylinders = 2000;
  uint8_t beyond_error = 0x10;  // a SEEK at or beyond `cylinders` ends with ERR
  uint64_t busy_reads = 0;      // status reads showing BSY after each command
  uint64_t dsc_from = 0;        // after SEEK, DSC shows from this status read on
  Fault fault = Fault::None;
  uint8_t error = 0x04;         // error register with Fault::Error
  uint16_t readback = 0;        // cylinder given back with Fault::WrongReadback
  uint64_t busy_reads_at_power_on = 0;
  // What IDENTIFY DEVICE gives. `identify_cylinders` (`cylinders` unless
  // set) with `heads` and `sectors` is the geometry the drive seeks by; with
  // `default_geometry` set it is the current translation (word 53 bit 0 set)
  // and the default one is given apart.
  IdentifyAnswer identify = IdentifyAnswer::Description;
  uint32_t identify_cylinders = kAsSeekLimit;
  uint16_t heads = 16;
  uint16_t sectors = 63;
  bool has_default_geometry = false;
  Geometry default_geometry;
  // Words 80, 82 and 83 of the description: the standards it meets (none
  // said), the power management feature set, FLUSH CACHE.
  uint16_t major_version = 0x0000;
  uint16_t feature_sets = 0x4008;
  uint16_t command_sets = 0x5000;
  PowerAnswer flush_cache = PowerAnswer::CarriesOut;
  PowerAnswer standby_immediate = PowerAnswer::CarriesOut;
  // Status reads showing BSY after a STANDBY IMMEDIATE it carries out, on
  // top of busy_reads: the platters coming to a stop.
  uint64_t standby_busy_reads = 0;
  std::string model = "SIMULATED DISK";  // at most 40 characters
  std::string firmware = "1.0";          // at most 8
  // The capacity: words 60-61 (kAsGeometry: the default geometry's
  // cylinders x heads x sectors, at most 2^32 - 1), and words 100-103 with
  // word 83 bit 10 when `has_sectors_total_48` is set.
  uint64_t sectors_total = kAsGeometry;
  bool has_sectors_total_48 = false;
  uint64_t sectors_total_48 = 0;
  CompactFlash compact_flash = CompactFlash::None;
  uint16_t rotation_rate = 0;  // word 217: 0 not reported, 1 no rotating media
};

struct ControllerConfig {
  Bus bus = Bus::Absent;
  AbsentMaster absent_master = AbsentMaster::SlaveAnswers;
  AbsentSlave absent_slave = AbsentSlave::NobodyAnswers;
  DriveConfig master;
  DriveConfig slave;
};

// A fixed disk parameter table that the BIOS's set-up filled for one of its
// hard disks, 80h (INT 41h) or 81h (INT 46h). `cylinders`, `heads` and
// `sectors` are the drive's own geometry; a translated table (byte 3 A0h)
// also gives the geometry the BIOS shows its callers.
struct BiosDiskTable {
  bool present = false;  // else its vector is 0000:0000
  uint16_t cylinders = 0;
  uint8_t heads = 0;
  uint8_t sectors = 0;
  uint16_t landing_zone = 0;
  bool translated = false;
  Geometry logical;  // with `translated`
};

constexpr int kBiosTableCount = 2;
constexpr int kAsTables = -1;  // hard_disks: as many as there are tables

struct BiosConfig {
  int hard_disks = kAsTables;  // the count at 0040:0075
  // INT 15h AH=86h, the pause; an XT-class BIOS lacks it and sets the carry.
  bool wait_call = true;
  BiosDiskTable tables[kBiosTableCount];
};

constexpr uint16_t kCrtBaseAsMode = 0;  // crt_base: 3B4h in mode 7, else 3D4h

struct VideoConfig {
  uint8_t mode = 3;  // 3 colour, 7 monochrome, 2 grey
  // The CRT controller base that the BIOS keeps at 0040:0063, which tells
  // the active adapter: 3B4h monochrome (shows B000), 3D4h colour (B800).
  uint16_t crt_base = kCrtBaseAsMode;
  uint8_t cursor_start = 6;
  uint8_t cursor_end = 7;
  uint8_t cursor_column = 1;
  uint8_t cursor_row = 1;
  uint8_t attribute = 0x07;  // of the cell under the cursor at start-up
  uint8_t rows = 25;         // rows the adapter shows
  // The row that scrolling brings in: light grey on black (DOSBox's BIOS),
  // or the attribute of the cell under the cursor (an IBM BIOS, DOSBox-X's).
  bool scroll_fill_from_cursor = false;
};

struct MachineConfig {
  Processor processor = Processor::I386;
  DosEnvironment dos_environment = DosEnvironment::PlainDos;
  VideoConfig video;
  BiosConfig bios;
  ControllerConfig primary;
  ControllerConfig secondary;
};

inline uint16_t crt_base_of(const VideoConfig& video) {
  constexpr uint8_t kMonochromeMode = 7;
  if (video.crt_base != kCrtBaseAsMode) {
    return video.crt_base;
  }
  return video.mode == kMonochromeMode ? 0x3B4 : 0x3D4;
}

inline DriveConfig healthy_disk(uint32_t cylinders = 2000) {
  DriveConfig drive;
  drive.type = DeviceType::Disk;
  drive.cylinders = cylinders;
  return drive;
}

inline BiosDiskTable bios_table(uint16_t cylinders, uint8_t heads, uint8_t sectors,
                                uint16_t landing_zone) {
  BiosDiskTable table;
  table.present = true;
  table.cylinders = cylinders;
  table.heads = heads;
  table.sectors = sectors;
  table.landing_zone = landing_zone;
  return table;
}

// Colour text, cursor 6-7, attribute 0x07 and four healthy 2,000-cylinder disks.
inline MachineConfig default_machine() {
  MachineConfig machine;
  for (ControllerConfig* controller : {&machine.primary, &machine.secondary}) {
    controller->bus = Bus::Normal;
    controller->master = healthy_disk();
    controller->slave = healthy_disk();
  }
  return machine;
}

}  // namespace sim
