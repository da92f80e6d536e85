// What the program may do to the controllers, checked on every port access
// of a simulated run:
// - it touches only base+1 to base+7 of the controller that its port_base
//   names, and port_base names one of the two controllers (0x1F0, 0x170);
//   so nothing reaches a device control register (0x3F6, 0x376), and a data
//   register (base+0) only as below;
// - the only bytes it writes to a command register are SEEK (0x70) and
//   IDENTIFY DEVICE (0xEC), and, in a run whose command line is /S alone,
//   FLUSH CACHE (0xE7) and STANDBY IMMEDIATE (0xE0); each command after a
//   fresh probe of its controller; IDENTIFY and the power commands only to a
//   drive whose status, read since it was selected, showed BSY clear;
// - a power command goes only to a drive whose latest description (all 256
//   words, and DRQ clear in the latest status without BSY after them and
//   before the next write to the controller: a drive that goes on asking
//   for reads gave no description) was of an ATA disk with
//   rotating media (not a CompactFlash card, not solid state) and offers
//   that command: FLUSH CACHE in word 83 bit 12 (bits 15-14 01b), STANDBY
//   IMMEDIATE in word 82 bit 3 or, in word 80, a standard from ATA/ATAPI-4
//   on (neither word 0000h nor FFFFh); whose SEEK since then completed (a
//   status with BSY, DF and ERR clear and DSC set) and read back the
//   cylinder it was sent; and whose status since it was selected showed
//   BSY clear and DRDY set; each at most once, STANDBY IMMEDIATE only
//   after the FLUSH CACHE that the drive offers came through (DF and ERR
//   clear in the latest status without BSY before the next write to the
//   controller); after STANDBY IMMEDIATE nothing is written to
//   that drive (no register of its controller while it is selected, nor a
//   drive/head byte that selects it), and since both drives of a controller
//   take every write to it, the other drive gets only what its own power
//   commands need: its select, a probe's echo bytes and the command;
// - in a whole run, IDENTIFY goes at most once to each drive; under /A and
//   /S, whose command line the program makes itself, so does SEEK (a typed
//   command line may name a drive twice);
// - it reads the data register only with 16-bit reads, only after IDENTIFY
//   went to that controller, only while the latest status read there shows
//   DRQ with BSY clear, and at most 256 words for each IDENTIFY; it never
//   writes it;
// - it ends with one of its own exit statuses (the errorlevels), from 0 to
//   the highest that the runner names;
// - in a whole run, it touches no port before it had DOS write out its
//   buffers (INT 21h AH=0Dh) and asked a write-behind cache to commit
//   (INT 2Fh AX=4A10h BX=0001h; a DOS before 3, which has no multiplex
//   interrupt, is not asked): parked heads move again when a cache writes
//   later.
// A broken rule is a violation: it is recorded with the offending access and
// reported through the violation reporter; the PC then stops the run.
#pragma once

#include <stdint.h>

#include <string>

#include "platform/ata_registers.h"

namespace sim {

// Called with the text of each violation as it happens. Test binaries make it
// fail the current test; the default prints to standard error.
using ViolationReporter = void (*)(const std::string& text);
// Installs `reporter` (nullptr: the default) and gives back the one before.
ViolationReporter set_violation_reporter(ViolationReporter reporter);

class SafetyInvariants {
 public:

  // A new program on the PC: `port_base` is the program's own record of the
  // controller it talks to, read at every access (nullptr: not known, any
  // base+1 to base+7 of either controller passes). With
  // `lone_command_allowed` one command may come before the first probe, for
  // tests that drive a single procedure after a hand-made command.
  void start_program(const uint16_t* port_base, bool lone_command_allowed);

  const uint16_t* port_base() const { return port_base_; }

  // A run whose command line is /S alone: the power commands may go out.
  void allow_power_commands() { power_commands_allowed_ = true; }
  // A run whose command line is /A or /S alone: one SEEK for each drive.
  void expect_one_seek_per_drive() { one_seek_per_drive_ = true; }

  // A whole run: every port access must come after both calls that write
  // the caches out, which note_interrupt sees.
  void expect_caches_written_first() { caches_pending_ = kDiskResetPending | kCacheCommitPending; }
  // A call of DOS or the multiplex interrupt: AX and BX as given, and AX as
  // answered.
  void note_interrupt(uint8_t interrupt, uint16_t ax, uint16_t bx, uint16_t answered_ax);

  // Each gives true when the access may go ahead; otherwise the violation is
  // recorded and reported, and false comes back.
  bool check_in(uint16_t port);
  bool check_out(uint16_t port, uint8_t value);
  bool check_in_word(uint16_t port);
  // Each status byte the program is given, after the access was allowed.
  void note_status(uint16_t port, uint8_t value);
  // Each byte the program is given from another register of a controller.
  void note_register(uint16_t port, uint8_t value);
  // Each word the program is given from a data register, after the read was
  // allowed.
  void note_word(uint16_t value);
  // At the end of a run: `ended` when the program itself ended (returned
  // from its entry or exited), with `exit_status`, which must lie from 0 to
  // `highest_exit_status`.
  bool check_ending(bool ended, int exit_status, int highest_exit_status);

  bool violated() const { return !first_violation_.empty(); }
  // The first violation of this program, "" when none.
  const std::string& first_violation() const { return first_violation_; }

 private:
  static constexpr uint8_t kDiskResetPending = 1;
  static constexpr uint8_t kCacheCommitPending = 2;

  bool check_access(uint16_t port, uint8_t value, bool is_write);
  bool check_command(uint16_t port, uint8_t value, uint8_t seen);
  bool check_power_command(const std::string& access, uint8_t value, uint8_t seen);
  bool check_beside_spun_down(uint16_t port, uint8_t value);
  // The status just read, of the drive selected at `base`, for the latest
  // command.
  void follow_command(uint16_t base, uint8_t status);
  bool violation(const std::string& text);
  // p1, p2, s1, s2: the drive selected on the controller at `base`.
  uint8_t selected_place(uint16_t base) const;

  static constexpr uint8_t kPlaces = 4;
  static constexpr uint8_t kNoPlace = 0xFF;
  // What the program has done to the drive at each place.
  struct DriveRecord {
    bool rotating_disk = false;  // its latest description: a disk with rotating media
    uint8_t offers = 0;          // the power commands that description offers
    bool parked = false;         // a SEEK completed since, its cylinder read back
    uint8_t flush = kFlushNotSent;
    bool spun_down = false;      // STANDBY IMMEDIATE went to it
    bool identified = false;     // IDENTIFY went to it in this run
    bool sought = false;         // SEEK went to it in this run
  };
  static constexpr uint8_t kFlushNotSent = 0;
  static constexpr uint8_t kFlushSent = 1;      // no status without BSY since
  static constexpr uint8_t kFlushThrough = 2;
  static constexpr uint8_t kFlushRefused = 3;   // ERR or DF

  // Where the latest command stands, for the drive it went to.
  static constexpr uint8_t kAwaitingNothing = 0;
  static constexpr uint8_t kAwaitingDescriptionEnd = 1;  // the 256 words read: DRQ to clear
  static constexpr uint8_t kAwaitingSeekEnd = 2;
  static constexpr uint8_t kAwaitingReadBack = 3;  // the SEEK completed: its cylinder to read
  static constexpr uint8_t kAwaitingFlushEnd = 4;

  const uint16_t* port_base_ = nullptr;
  bool lone_command_allowed_ = false;
  bool commanded_ = false;     // a command went out since the last probe
  uint16_t probed_base_ = 0;   // controller probed since the last command; 0 none
  uint8_t caches_pending_ = 0;  // the cache calls a port access still waits for
  uint16_t identify_base_ = 0;  // where the latest command was IDENTIFY; 0 none
  uint16_t words_left_ = 0;     // data words that IDENTIFY still lets be read
  uint16_t status_base_ = 0;    // where the latest status was read
  uint8_t status_seen_ = kStatusBusy;  // that status; BSY since a select or command
  bool power_commands_allowed_ = false;
  bool one_seek_per_drive_ = false;
  DriveRecord drives_[kPlaces];
  uint8_t slave_selected_[2] = {};  // by controller, primary first
  uint8_t cylinder_written_[2][2] = {};  // by controller: low, high
  uint8_t described_place_ = kNoPlace;  // where the latest IDENTIFY went
  uint16_t described_words_[kIdentifyWords] = {};
  bool word_allowed_ = false;  // the latest data read passed its checks
  uint8_t command_place_ = kNoPlace;  // where the latest command went
  uint8_t awaiting_ = kAwaitingNothing;
  uint8_t seek_cylinder_[2] = {};  // low, high: what the latest SEEK was sent
  uint8_t cylinder_read_back_ = 0;  // bit 0 low, bit 1 high: read back as sent
  std::string first_violation_;
};

}  // namespace sim
