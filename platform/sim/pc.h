// A simulated IBM PC compatible: screen and console, keyboard, BIOS waits,
// the I/O port bus with its two IDE channels, and standard output. The
// platform operations act on the PC made current with Pc::make_current.
#pragma once

#include <stdint.h>

#include <atomic>
#include <csetjmp>
#include <deque>
#include <functional>
#include <string>

#include "platform/ata_registers.h"
#include "platform/sim/ata_channel.h"
#include "platform/sim/bios_memory.h"
#include "platform/sim/dos_answers.h"
#include "platform/sim/hot_path.h"
#include "platform/sim/machine_config.h"
#include "platform/sim/safety_invariants.h"
#include "platform/sim/screen.h"
#include "platform/sim/trace.h"

namespace sim {

// How control left the program, when it did not return from its entry.
// Interrupted: veldor-sim was asked to stop (a signal, or its escape key).
enum class Unwind : int { None = 0, ProgramExit = 1, KeysExhausted = 2, Violation = 3,
                          Interrupted = 4 };

class Pc {
 public:
  explicit Pc(const MachineConfig& config = default_machine());
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;
  ~Pc();

  void make_current();
  static Pc* current() { return current_; }

  const MachineConfig& config() const { return config_; }
  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  AtaChannel& primary() { return primary_; }
  const AtaChannel& primary() const { return primary_; }
  AtaChannel& secondary() { return secondary_; }
  const AtaChannel& secondary() const { return secondary_; }
  Trace& trace() { return trace_; }
  const Trace& trace() const { return trace_; }
  SafetyInvariants& safety() { return safety_; }

  // The port bus. Unmapped ports read 0xFF. Every access is traced and
  // checked against the safety invariants; an access that breaks one is
  // reported and, when a runner set `exit_point`, stops the run before it
  // reaches the bus (a PC without one carries it out and goes on).
  //
  // A status poll can make 2^32 reads, so a read that gives the byte the
  // last one gave, from a drive that will give it again, takes the short
  // way: it is counted and nothing else. The checks were made on the first
  // read of the run and hold while port_base stays; the count goes to the
  // drive and into the trace before anything else happens on the PC.
  VELDOR_SIM_HOT uint8_t port_in(uint16_t port) {
    if (port == status_run_.port &&
        status_run_.taken < status_run_.limit.load(std::memory_order_relaxed) &&
        *status_run_.port_base == status_run_.base) {
      ++status_run_.taken;
      return status_run_.value;
    }
    return port_in_checked(port);
  }
  void port_out(uint16_t port, uint8_t value);
  // A 16-bit read, as of the data register; checked and traced as the others.
  uint16_t port_in_word(uint16_t port);
  // Hands the status reads counted on the short way to their drive and to the
  // trace. Every other access of the program to the PC (port, pause, DOS
  // call, key, standard output) does it first, through begin_access; the
  // runner does it when a run ends, and whoever reads the trace or a drive
  // after driving the ports by hand does it before.
  void flush_status_reads() { end_status_run(); }
  // When set, every read of a controller register (base+1 to base+7 of
  // either channel) gives what this returns, told the port and what the drive
  // model gave: a drive that may answer anything at all. The drive model
  // still sees every access.
  std::function<uint8_t(uint16_t port, uint8_t modelled)> register_answer;
  // The same for 16-bit reads of either data register.
  std::function<uint16_t(uint16_t port, uint16_t modelled)> word_answer;
  // Reads of either status register.
  uint64_t status_reads() const {
    return trace_.reads_of(kPrimaryBase + kRegisterStatus) +
           trace_.reads_of(kSecondaryBase + kRegisterStatus) + status_run_.taken;
  }

  // A call of DOS (INT 21h) or of the multiplex interrupt (INT 2Fh), answered
  // as the machine's DOS environment does and recorded in the trace.
  CallRegisters call_interrupt(uint8_t interrupt, CallRegisters in);
  // When set, each such call gets what this returns, told the interrupt, the
  // registers given and the environment's answer: a DOS that may answer
  // anything at all.
  std::function<CallRegisters(uint8_t interrupt, CallRegisters in, CallRegisters modelled)>
      interrupt_answer;

  // A byte of memory, as the BIOS left it; reading it touches no port.
  uint8_t memory_read(uint16_t segment, uint16_t offset) const { return memory_.read(segment, offset); }

  // BIOS pauses.
  void bios_wait(uint32_t microseconds);
  uint64_t bios_waits() const { return bios_waits_; }
  uint64_t bios_wait_microseconds() const { return bios_wait_microseconds_; }

  // Keyboard: codes in order. A key without a character is 0 then its scan
  // code. type() gives the keys pressed while the program waits for one:
  // when they run out the source is asked for one more. Keys typed earlier
  // wait in the BIOS keyboard buffer, which a read empties first:
  // type_ahead() puts them there now (before the program starts, say),
  // type_during_poll() once the program's first poll of a drive's status
  // (two or more reads that give the same byte) is over.
  void type(const std::string& codes);
  void type_key_without_character(uint8_t scan_code);
  void type_ahead(const std::string& codes);
  void type_during_poll(const std::string& codes);
  std::function<bool(uint8_t& code)> key_source;
  // Told as a poll of a drive's status begins: the status port, the drive
  // selected on that channel (0 or 1), the status it gives and how many more
  // reads it will answer with the same byte (the poll's short way, above).
  std::function<void(uint16_t port, int drive, uint8_t status, uint64_t same_reads_ahead)>
      on_status_run;
  uint8_t read_key();
  // Empties the BIOS keyboard buffer; keys still to come during a poll were
  // typed before this too, and go with it. The keys of type() and of the
  // source are not in the buffer: each is read when the program waits.
  void flush_keyboard();
  size_t keys_in_buffer() const { return keyboard_buffer_.size(); }

  // Standard input: the keys above, from the console; or, as with "< FILE"
  // under DOS, the bytes of a file, after whose end a read gives 0 at once;
  // or the NUL device, which gives nothing. handle0_device_information() is
  // what DOS answers for handle 0: the console 80D3h, a file on drive C:
  // 0002h, NUL 8084h. A run that reads past the end more than a thousand
  // times, as one that waits there for ever would, ends as when the keys
  // run out.
  void redirect_input(const std::string& bytes) {
    input_ = Input::File;
    input_file_ = bytes;
    input_read_ = 0;
  }
  void redirect_input_from_nul() { input_ = Input::Nul; }
  uint16_t handle0_device_information() const {
    return input_ == Input::Console ? kConsoleDevice
           : input_ == Input::File  ? kFileOnDriveC
                                    : kNulDevice;
  }
  // INT 21h AX=4406h for handle 0: whether the file still holds a byte.
  bool handle0_input_ready() const {
    return input_ != Input::File || input_read_ < input_file_.size();
  }

  // Standard output: the console, or a file as with "> FILE" under DOS.
  // handle1_device_information() is what DOS answers for handle 1 (INT 21h
  // AX=4400h, DX): the console 80D3h, or a file on drive C: 0002h. The file's
  // disk has room for `room` bytes: a write beyond them is cut short, as DOS
  // cuts it on a full disk. refuse_output() makes DOS refuse every write to
  // the file (the carry set).
  void redirect_output(size_t room = SIZE_MAX) {
    redirected_ = true;
    output_room_ = room;
  }
  void refuse_output() { output_refused_ = true; }
  uint16_t handle1_device_information() const {
    return redirected_ ? kFileOnDriveC : kConsoleDevice;
  }
  bool output_redirected() const { return redirected_; }
  const std::string& redirected_text() const { return redirected_text_; }
  // Everything written to handle 1, redirected or not.
  const std::string& handle1_text() const { return handle1_text_; }
  // Gives whether DOS took every byte.
  bool write_handle1(const char* bytes, uint16_t count);
  // Standard error: always the console.
  void write_handle2(const char* bytes, uint16_t count);
  const std::string& handle2_text() const { return handle2_text_; }

  // The program's exit: unwinds to the runner that set `exit_point`.
  std::jmp_buf* exit_point = nullptr;
  int exit_status = -1;
  [[noreturn]] void unwind(Unwind why);

  // Asks the running program to stop: its next port access, pause, DOS call,
  // key wait or write of standard output unwinds with Unwind::Interrupted. Safe in a signal handler. A
  // status run in progress is cut short, so a poll of 2^32 reads stops at
  // once while the short way stays as it was.
  void interrupt() {
    interrupted_.store(true, std::memory_order_relaxed);
    status_run_.limit.store(0, std::memory_order_relaxed);
  }
  bool interrupted() const { return interrupted_.load(std::memory_order_relaxed); }

 private:
  static constexpr uint16_t kConsoleDevice = 0x80D3;
  static constexpr uint16_t kFileOnDriveC = 0x0002;
  static constexpr uint16_t kNulDevice = 0x8084;
  static constexpr uint8_t kFloatingBus = 0xFF;
  static constexpr uint16_t kFloatingWord = 0xFFFF;

  // Status reads that repeat the last one, counted but not yet handed on.
  struct StatusRun {
    uint16_t port = 0;
    uint16_t base = 0;
    const uint16_t* port_base = &base;  // the program's, or `base` when not known
    uint8_t value = 0;
    uint64_t taken = 0;
    // 0: no run. Atomic only so that interrupt() may clear it from a signal
    // handler; a relaxed load is a plain load.
    std::atomic<uint64_t> limit{0};
    AtaDrive* drive = nullptr;
  };

  // Kept out of line, so that an optimizer that sees both (the web page's
  // link-time one) can still put the short way of port_in into the poll.
  __attribute__((noinline)) uint8_t port_in_checked(uint16_t port);
  void start_status_run(uint16_t port, uint8_t value, AtaChannel& channel);
  void end_status_run() {
    if (status_run_.taken != 0) {
      status_run_.drive->take_reads(status_run_.taken);
      trace_.extend_open_entry(status_run_.taken);
      status_run_.taken = 0;
      keys_after_poll();
    }
    status_run_.limit.store(0, std::memory_order_relaxed);
  }
  void keys_after_poll();
  // The one way in of every access but the short way of port_in: the
  // pending status reads go to their drive and the trace, and a stop asked
  // for takes effect, before the access does anything.
  void begin_access() {
    end_status_run();
    stop_when_interrupted();
  }
  void stop_on_violation();
  void stop_when_interrupted() {
    if (interrupted() && exit_point != nullptr) {
      unwind(Unwind::Interrupted);
    }
  }

  static bool is_controller_port(uint16_t port) {
    const uint16_t base = port & static_cast<uint16_t>(~kRegisterMask);
    return base == kPrimaryBase || base == kSecondaryBase;
  }
  VELDOR_SIM_HOT AtaChannel* channel_for(uint16_t port) {
    const uint16_t base = port & static_cast<uint16_t>(~kRegisterMask);
    AtaChannel* channel = base == kPrimaryBase     ? &primary_
                          : base == kSecondaryBase ? &secondary_
                                                   : nullptr;
    return channel != nullptr && channel->present() ? channel : nullptr;
  }

  static Pc* current_;
  MachineConfig config_;
  Screen screen_;
  AtaChannel primary_;
  AtaChannel secondary_;
  BiosMemory memory_;
  Trace trace_;
  SafetyInvariants safety_;
  StatusRun status_run_;
  uint64_t bios_waits_ = 0;
  uint64_t bios_wait_microseconds_ = 0;
  std::deque<uint8_t> keys_;
  std::deque<uint8_t> keyboard_buffer_;
  std::string keys_during_poll_;
  std::atomic<bool> interrupted_{false};
  static_assert(std::atomic<uint64_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
                "a signal handler may store to them");
  enum class Input : uint8_t { Console, File, Nul };
  Input input_ = Input::Console;
  std::string input_file_;
  size_t input_read_ = 0;
  // Reads after the end of a redirected input, each answered 0; past this
  // many the run counts as one that waits for ever.
  static constexpr uint32_t kReadsPastInputEndMax = 1000;
  uint32_t reads_past_input_end_ = 0;
  bool redirected_ = false;
  size_t output_room_ = SIZE_MAX;
  bool output_refused_ = false;
  std::string redirected_text_;
  std::string handle1_text_;
  std::string handle2_text_;
};

}  // namespace sim
