#include "platform/sim/pc.h"

#include <algorithm>

namespace sim {

Pc* Pc::current_ = nullptr;

Pc::Pc(const MachineConfig& config)
    : config_(config),
      screen_(config.video),
      primary_(config.primary),
      secondary_(config.secondary),
      memory_(config.bios, crt_base_of(config.video)) {}

Pc::~Pc() {
  if (current_ == this) {
    current_ = nullptr;
  }
}

void Pc::make_current() { current_ = this; }

uint8_t Pc::port_in_checked(uint16_t port) {
  begin_access();
  const bool permitted = safety_.check_in(port);
  if (!permitted) {
    stop_on_violation();
  }
  AtaChannel* channel = channel_for(port);
  const uint8_t offset = static_cast<uint8_t>(port & kRegisterMask);
  uint8_t value = channel != nullptr ? channel->read(offset) : kFloatingBus;
  const bool answered = register_answer && offset != 0 && is_controller_port(port);
  if (answered) {
    value = register_answer(port, value);
  }
  trace_.record_port(Access::In, port, value);
  if (offset == kRegisterStatus && is_controller_port(port)) {
    safety_.note_status(port, value);
  } else if (is_controller_port(port)) {
    safety_.note_register(port, value);
  }
  if (channel != nullptr && offset == kRegisterStatus && permitted && !answered) {
    start_status_run(port, value, *channel);
  }
  return value;
}

void Pc::start_status_run(uint16_t port, uint8_t value, AtaChannel& channel) {
  AtaDrive* drive = channel.answering_drive();
  if (drive == nullptr) {
    return;
  }
  status_run_.port = port;
  status_run_.base = static_cast<uint16_t>(port & ~kRegisterMask);
  status_run_.port_base =
      safety_.port_base() != nullptr ? safety_.port_base() : &status_run_.base;
  status_run_.value = value;
  status_run_.taken = 0;
  status_run_.drive = drive;
  const uint64_t reads_ahead = drive->same_status_reads_ahead();
  if (on_status_run) {
    on_status_run(port, channel.selected(), value, reads_ahead);
  }
  status_run_.limit.store(reads_ahead, std::memory_order_relaxed);
  // An interrupt that came just before the store above would be lost in it.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (interrupted()) {
    status_run_.limit.store(0, std::memory_order_relaxed);
  }
}

void Pc::port_out(uint16_t port, uint8_t value) {
  begin_access();
  if (!safety_.check_out(port, value)) {
    stop_on_violation();
  }
  trace_.record_port(Access::Out, port, value);
  if (AtaChannel* channel = channel_for(port)) {
    channel->write(static_cast<uint8_t>(port & kRegisterMask), value);
  }
}

uint16_t Pc::port_in_word(uint16_t port) {
  begin_access();
  if (!safety_.check_in_word(port)) {
    stop_on_violation();
  }
  AtaChannel* channel = channel_for(port);
  uint16_t value = channel != nullptr
                       ? channel->read_word(static_cast<uint8_t>(port & kRegisterMask))
                       : kFloatingWord;
  if (word_answer && is_controller_port(port)) {
    value = word_answer(port, value);
  }
  trace_.record_port(Access::InWord, port, value);
  safety_.note_word(value);
  return value;
}

void Pc::stop_on_violation() {
  if (exit_point != nullptr) {
    unwind(Unwind::Violation);
  }
}

CallRegisters Pc::call_interrupt(uint8_t interrupt, CallRegisters in) {
  begin_access();
  trace_.record_interrupt(interrupt, in.ax, in.bx);
  const CallRegisters modelled = dos_answer(config_.dos_environment, interrupt, in);
  const CallRegisters out = interrupt_answer ? interrupt_answer(interrupt, in, modelled) : modelled;
  safety_.note_interrupt(interrupt, in.ax, in.bx, out.ax);
  return out;
}

void Pc::bios_wait(uint32_t microseconds) {
  begin_access();
  ++bios_waits_;
  bios_wait_microseconds_ += microseconds;
  trace_.record_wait(microseconds);
}

void Pc::type(const std::string& codes) {
  for (char code : codes) {
    keys_.push_back(static_cast<uint8_t>(code));
  }
}

void Pc::type_key_without_character(uint8_t scan_code) {
  keys_.push_back(0);
  keys_.push_back(scan_code);
}

void Pc::type_ahead(const std::string& codes) {
  keyboard_buffer_.insert(keyboard_buffer_.end(), codes.begin(), codes.end());
}

void Pc::type_during_poll(const std::string& codes) { keys_during_poll_ += codes; }

void Pc::keys_after_poll() {
  type_ahead(keys_during_poll_);
  keys_during_poll_.clear();
}

void Pc::flush_keyboard() {
  keyboard_buffer_.clear();
  keys_during_poll_.clear();
}

uint8_t Pc::read_key() {
  begin_access();
  if (input_ != Input::Console) {
    if (input_ == Input::File && input_read_ < input_file_.size()) {
      return static_cast<uint8_t>(input_file_[input_read_++]);
    }
    // DOS gives 0 for ever; a program that keeps asking would never end.
    if (++reads_past_input_end_ > kReadsPastInputEndMax) {
      unwind(Unwind::KeysExhausted);
    }
    return 0;
  }
  if (!keyboard_buffer_.empty()) {
    const uint8_t code = keyboard_buffer_.front();
    keyboard_buffer_.pop_front();
    return code;
  }
  if (keys_.empty()) {
    uint8_t code = 0;
    const bool got = key_source && key_source(code);
    // The key source gives up when an interrupt woke its wait.
    stop_when_interrupted();
    if (!got) {
      unwind(Unwind::KeysExhausted);
    }
    return code;
  }
  const uint8_t code = keys_.front();
  keys_.pop_front();
  return code;
}

bool Pc::write_handle1(const char* bytes, uint16_t count) {
  begin_access();
  if (!redirected_) {
    handle1_text_.append(bytes, count);
    for (uint16_t at = 0; at < count; ++at) {
      screen_.teletype(static_cast<uint8_t>(bytes[at]));
    }
    return true;
  }
  if (output_refused_) {
    return false;
  }
  const size_t taken = std::min<size_t>(count, output_room_);
  output_room_ -= taken;
  handle1_text_.append(bytes, taken);
  redirected_text_.append(bytes, taken);
  return taken == count;
}

void Pc::write_handle2(const char* bytes, uint16_t count) {
  begin_access();
  handle2_text_.append(bytes, count);
  for (uint16_t at = 0; at < count; ++at) {
    screen_.teletype(static_cast<uint8_t>(bytes[at]));
  }
}

void Pc::unwind(Unwind why) {
  if (exit_point == nullptr) {
    std::abort();
  }
  std::longjmp(*exit_point, static_cast<int>(why));
}

}  // namespace sim
