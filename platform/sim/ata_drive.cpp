#include "platform/sim/ata_drive.h"

#include "platform/ata_registers.h"

namespace sim {

namespace {

constexpr uint16_t kFixedDisk = 0x0040;  // word 0: a fixed, not removable, device
// Word 0 of a packet device's description: bits 15-14 10b, a removable CD-ROM.
constexpr uint16_t kPacketCdrom = 0x8580;

// Two characters a word, high byte first, padded with blanks.
void put_text(uint16_t* words, uint16_t count, const std::string& text) {
  for (uint16_t at = 0; at < 2 * count; ++at) {
    const uint8_t character = at < text.size() ? static_cast<uint8_t>(text[at]) : ' ';
    words[at / 2] = static_cast<uint16_t>((at & 1) == 0 ? character << 8
                                                        : words[at / 2] | character);
  }
}

uint16_t word_of(uint32_t value) { return value > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(value); }

// A count of `count` words, low word first.
void put_count(uint16_t* words, uint16_t count, uint64_t value) {
  for (uint16_t word = 0; word < count; ++word) {
    words[word] = static_cast<uint16_t>(value >> (16 * word));
  }
}

}  // namespace

AtaDrive::AtaDrive(const DriveConfig& config) : config_(config) {
  busy_for_ = config.busy_reads_at_power_on;
  settled_ = kStatusReady;
  dsc_from_ = 0;
}

void AtaDrive::abort_command() {
  settled_ = kStatusReady | kStatusError;
  error_ = kErrorBitAborted;
  dsc_from_ = config_.type == DeviceType::Cdrom ? kForever : 0;
}

void AtaDrive::offer_description() {
  uint16_t* words = description_;
  const uint32_t cylinders =
      config_.identify_cylinders == kAsSeekLimit ? config_.cylinders : config_.identify_cylinders;
  const Geometry seeks_by{word_of(cylinders), config_.heads, config_.sectors};
  const Geometry fixed = config_.has_default_geometry ? config_.default_geometry : seeks_by;
  words[kIdentifyConfiguration] =
      config_.identify == IdentifyAnswer::NotAta ? kPacketCdrom : kFixedDisk;
  words[kIdentifyMajorVersion] = config_.major_version;
  words[kIdentifyFeatureSets] = config_.feature_sets;
  words[kIdentifyCylinders] = fixed.cylinders;
  words[kIdentifyHeads] = fixed.heads;
  words[kIdentifySectors] = fixed.sectors;
  put_text(words + kIdentifyFirmware, kIdentifyFirmwareWords, config_.firmware);
  put_text(words + kIdentifyModel, kIdentifyModelWords, config_.model);
  const uint64_t by_geometry = uint64_t{fixed.cylinders} * fixed.heads * fixed.sectors;
  const uint64_t sectors = config_.sectors_total == kAsGeometry ? by_geometry : config_.sectors_total;
  put_count(words + kIdentifySectorTotal, 2, sectors > 0xFFFFFFFF ? 0xFFFFFFFF : sectors);
  words[kIdentifyCommandSets] = config_.command_sets;
  constexpr uint16_t k48BitValid = kCommandSetsValid | kCommandSet48BitAddress;
  if (config_.has_sectors_total_48) {
    words[kIdentifyCommandSets] |= k48BitValid;
    put_count(words + kIdentifySectorTotal48, 4, config_.sectors_total_48);
  } else if ((words[kIdentifyCommandSets] & (kCommandSetsValidMask | kCommandSet48BitAddress)) ==
             k48BitValid) {
    // A word 83 that names 48-bit addresses has the count there too.
    put_count(words + kIdentifySectorTotal48, 4, sectors);
  }
  if (config_.compact_flash == CompactFlash::Configuration) {
    words[kIdentifyConfiguration] = kConfigurationCompactFlash;
  } else if (config_.compact_flash == CompactFlash::FeatureSet) {
    words[kIdentifyCommandSets] |= kCommandSetsValid | kCommandSetCompactFlash;
  }
  words[kIdentifyRotationRate] = config_.rotation_rate;
  if (config_.has_default_geometry) {
    words[kIdentifyValidity] = kValidityCurrentGeometry;
    words[kIdentifyCurrentCylinders] = seeks_by.cylinders;
    words[kIdentifyCurrentHeads] = seeks_by.heads;
    words[kIdentifyCurrentSectors] = seeks_by.sectors;
  }
  words_left_ = kIdentifyWords;
  settled_ = kStatusReady | kStatusDataRequest;
}

void AtaDrive::take_power_command(PowerAnswer answer, bool stops_platters) {
  dsc_from_ = 0;
  switch (answer) {
    case PowerAnswer::CarriesOut:
      spun_down_ = stops_platters;
      if (stops_platters) {
        busy_for_ = busy_for_ > kForever - config_.standby_busy_reads
                        ? kForever
                        : busy_for_ + config_.standby_busy_reads;
      }
      break;
    case PowerAnswer::Aborts:
      abort_command();
      break;
    case PowerAnswer::NeverFinishes:
      busy_for_ = kForever;
      break;
  }
}

uint16_t AtaDrive::read_data() {
  if (words_left_ == 0) {
    return 0;
  }
  const uint16_t word = description_[kIdentifyWords - words_left_];
  if (--words_left_ == 0 && config_.identify != IdentifyAnswer::DataRequestStays) {
    settled_ = static_cast<uint8_t>(settled_ & ~kStatusDataRequest);
  }
  return word;
}

void AtaDrive::command(uint8_t code) {
  reads_ = 0;
  busy_for_ = config_.busy_reads;
  error_ = 0;
  dsc_from_ = config_.dsc_from;
  settled_ = kStatusReady;
  words_left_ = 0;
  // Any command spins the platters up again.
  spun_down_ = false;
  if (config_.type == DeviceType::Disk && code == kCommandFlushCache) {
    take_power_command(config_.flush_cache, false);
    return;
  }
  if (config_.type == DeviceType::Disk && code == kCommandStandbyImmediate) {
    take_power_command(config_.standby_immediate, true);
    return;
  }
  if (code == kCommandIdentify) {
    dsc_from_ = 0;
    if (config_.type == DeviceType::Cdrom ||
        config_.identify == IdentifyAnswer::PacketSignature) {
      // A packet device aborts and shows its signature.
      abort_command();
      latched_[kRegisterCylinderLow] = kAtapiSignatureLow;
      latched_[kRegisterCylinderHigh] = kAtapiSignatureHigh;
    } else if (config_.identify == IdentifyAnswer::Aborts) {
      abort_command();
    } else if (config_.identify != IdentifyAnswer::NoDataRequest) {
      offer_description();
    }
    return;
  }
  if (config_.type == DeviceType::Cdrom || (code & kCommandSeekMask) != kCommandSeek) {
    // A packet device, like a disk given a command it does not know, aborts.
    abort_command();
    return;
  }
  const uint32_t cylinder = uint32_t{latched_[kRegisterCylinderHigh]} << 8 | latched_[kRegisterCylinderLow];
  if (cylinder >= config_.cylinders) {
    settled_ = kStatusReady | kStatusError;
    error_ = config_.beyond_error;
    dsc_from_ = 0;
    return;
  }
  switch (config_.fault) {
    case Fault::DriveFault:
      settled_ |= kStatusDriveFault;
      break;
    case Fault::Error:
      settled_ |= kStatusError;
      error_ = config_.error;
      break;
    case Fault::WrongReadback:
      latched_[kRegisterCylinderLow] = static_cast<uint8_t>(config_.readback & 0xFF);
      latched_[kRegisterCylinderHigh] = static_cast<uint8_t>(config_.readback >> 8);
      break;
    case Fault::None:
      break;
  }
}

}  // namespace sim
