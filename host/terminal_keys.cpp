#include "host/terminal_keys.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <string>

#include "host/ending_signals.h"

namespace {

constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kDelete = 0x7F;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kCarriageReturn = 0x0D;
// The rest of an escape sequence arrives at once; a lone ESC key does not
// go on, so a short wait tells them apart.
constexpr int kSequenceWaitMs = 40;
constexpr int kWaitForever = -1;

struct SequenceKey {
  const char* sequence;  // after ESC
  uint8_t scan_code;
};

// The sequences of common terminals (xterm, VT220, the Linux console).
constexpr SequenceKey kSequenceKeys[] = {
    {"[A", 0x48}, {"[B", 0x50}, {"[C", 0x4D}, {"[D", 0x4B},     // cursor keys
    {"OA", 0x48}, {"OB", 0x50}, {"OC", 0x4D}, {"OD", 0x4B},
    {"[H", 0x47}, {"[F", 0x4F}, {"OH", 0x47}, {"OF", 0x4F},     // Home, End
    {"[1~", 0x47}, {"[7~", 0x47}, {"[4~", 0x4F}, {"[8~", 0x4F},
    {"[2~", 0x52}, {"[3~", 0x53}, {"[5~", 0x49}, {"[6~", 0x51},  // Ins, Del, PgUp, PgDn
    {"OP", 0x3B}, {"OQ", 0x3C}, {"OR", 0x3D}, {"OS", 0x3E},     // F1-F4
    {"[[A", 0x3B}, {"[[B", 0x3C}, {"[[C", 0x3D}, {"[[D", 0x3E}, {"[[E", 0x3F},
    {"[11~", 0x3B}, {"[12~", 0x3C}, {"[13~", 0x3D}, {"[14~", 0x3E}, {"[15~", 0x3F},
    {"[17~", 0x40}, {"[18~", 0x41}, {"[19~", 0x42}, {"[20~", 0x43}, {"[21~", 0x44},
    {"[23~", 0x85}, {"[24~", 0x86},                              // F11, F12
};

bool ends_sequence(uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

}  // namespace

TerminalKeys::TerminalKeys(int fd, std::function<void()> while_waiting)
    : fd_(fd), while_waiting_(std::move(while_waiting)) {}

bool TerminalKeys::read_byte(uint8_t& byte, int timeout_ms) {
  while (!gone_) {
    if (timeout_ms == kWaitForever && while_waiting_) {
      while_waiting_();
    }
    struct pollfd ready = {fd_, POLLIN, 0};
    const int events = poll(&ready, 1, timeout_ms);
    if (events < 0) {
      if (errno == EINTR) {
        if (ending_signals::caught() != 0) return false;  // asked to stop
        continue;  // a resize: draw again, go on waiting
      }
      gone_ = true;
      break;
    }
    if (events == 0) {
      return false;  // nothing within the time
    }
    const ssize_t got = ::read(fd_, &byte, 1);
    if (got == 1) return true;
    if (got < 0 && errno == EINTR && ending_signals::caught() != 0) return false;
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    gone_ = true;
  }
  return false;
}

// After ESC: a known sequence becomes 0 and its scan code, an unknown one is
// dropped whole, and ESC followed by nothing is the ESC key itself.
void TerminalKeys::decode_escape() {
  std::string sequence;
  uint8_t byte = 0;
  if (!read_byte(byte, kSequenceWaitMs)) {
    codes_.push_back(kEscape);
    return;
  }
  if (byte != '[' && byte != 'O') {
    codes_.push_back(kEscape);
    codes_.push_back(byte);
    return;
  }
  sequence.push_back(static_cast<char>(byte));
  // SS3 sequences are one byte long; CSI ones end with a final byte.
  while (read_byte(byte, kSequenceWaitMs)) {
    sequence.push_back(static_cast<char>(byte));
    const bool ss3_done = sequence[0] == 'O' && sequence.size() == 2;
    const bool csi_done = sequence[0] == '[' && sequence.size() >= 2 && ends_sequence(byte) &&
                          !(sequence == "[[");
    if (ss3_done || csi_done) break;
  }
  // Modifiers (as in "[1;5A", Ctrl with a cursor key) do not change the key.
  const size_t modifier = sequence.find(';');
  if (modifier != std::string::npos && sequence.size() >= 2) {
    const char final_byte = sequence.back();
    sequence = sequence.substr(0, modifier);
    if (sequence == "[1") sequence = "[";
    sequence.push_back(final_byte);
  }
  for (const SequenceKey& key : kSequenceKeys) {
    if (sequence == key.sequence) {
      codes_.push_back(0);
      codes_.push_back(key.scan_code);
      return;
    }
  }
}

bool TerminalKeys::next(uint8_t& code) {
  while (codes_.empty()) {
    uint8_t byte = 0;
    if (!read_byte(byte, kWaitForever)) {
      return false;
    }
    if (byte == kEscape) {
      decode_escape();
    } else {
      // The key marked Backspace sends DEL on most terminals; the PC's gives 8.
      codes_.push_back(byte == kDelete ? kBackspace : byte);
    }
  }
  code = codes_.front();
  codes_.pop_front();
  return true;
}

bool next_byte_key(int fd, uint8_t& code) {
  for (;;) {
    const ssize_t got = ::read(fd, &code, 1);
    if (got == 1) {
      // A line of a pipe or file ends in a line feed where a terminal gives
      // CR for the ENTER key.
      if (code == kLineFeed) code = kCarriageReturn;
      return true;
    }
    if (got < 0 && errno == EINTR && ending_signals::caught() == 0) continue;
    return false;
  }
}
