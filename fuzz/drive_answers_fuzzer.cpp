// Drives that answer anything: behind a fuzzer-chosen command line, every
// read of a controller register gives a fuzzer-chosen byte, and every read of
// a data register (a description after IDENTIFY) a fuzzer-chosen word. Status bytes come
// in runs of up to kLongestRun reads, so a drive stays busy only briefly;
// once the input is used up every register reads 0 (not busy, no seek
// complete), and each later park runs its whole seek wait.
#include <stddef.h>
#include <stdint.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "fuzz_run.h"
#include "platform/ata_registers.h"
#include "platform/command_tail.h"

namespace {

constexpr uint16_t kLongestRun = 256;

// The stream of answers, taken from the input as the program reads.
class Answers {
 public:
  explicit Answers(FuzzedDataProvider& input) : input_(input) {}

  uint8_t answer(uint16_t port, uint8_t modelled) {
    ++given_;
    switch (port & kRegisterMask) {
      case kRegisterStatus:
        return status();
      case kRegisterSectorNumber:  // the probe's echo
      case kRegisterCylinderLow:
      case kRegisterCylinderHigh:
        // Often what the drive model gives, so that probes and read-backs
        // also succeed.
        return input_.ConsumeBool() ? modelled : input_.ConsumeIntegral<uint8_t>();
      default:  // the error register, and any other
        return input_.ConsumeIntegral<uint8_t>();
    }
  }

  uint16_t word(uint16_t modelled) {
    ++words_given_;
    return input_.ConsumeBool() ? modelled : input_.ConsumeIntegral<uint16_t>();
  }

  uint64_t given() const { return given_; }
  uint64_t words_given() const { return words_given_; }

 private:
  uint8_t status() {
    if (left_ == 0) {
      value_ = input_.ConsumeIntegral<uint8_t>();
      left_ = input_.ConsumeIntegralInRange<uint16_t>(1, kLongestRun);
    }
    --left_;
    return value_;
  }

  FuzzedDataProvider& input_;
  uint8_t value_ = 0;
  uint16_t left_ = 0;
  uint64_t given_ = 0;
  uint64_t words_given_ = 0;
};

// Reads of base+1 to base+7 of both controllers, as the trace holds them.
uint64_t controller_register_reads(sim::Pc& pc) {
  uint64_t reads = 0;
  for (const uint16_t base : {kPrimaryBase, kSecondaryBase}) {
    for (uint16_t offset = 1; offset <= kRegisterStatus; ++offset) {
      reads += pc.trace().reads_of(static_cast<uint16_t>(base + offset));
    }
  }
  return reads;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string tail = input.ConsumeRandomLengthString(kCommandTailMax);
  Answers answers(input);

  const sim::MachineConfig machine = sim::default_machine();
  sim::Pc pc(machine);
  pc.register_answer = [&answers](uint16_t port, uint8_t modelled) {
    return answers.answer(port, modelled);
  };
  pc.word_answer = [&answers](uint16_t, uint16_t modelled) { return answers.word(modelled); };
  run_and_require_clean_ending(pc, machine, tail);
  // A read that the drive model answered alone fuzzes nothing.
  require(answers.given() == controller_register_reads(pc), "reads not answered by the fuzzer");
  require(answers.words_given() ==
              pc.trace().reads_of(kPrimaryBase) + pc.trace().reads_of(kSecondaryBase),
          "data reads not answered by the fuzzer");
  return 0;
}
