#include "host/machine_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <toml++/toml.h>

namespace {

constexpr int64_t kLargestCount = INT64_MAX;
constexpr int64_t kLargest32 = 0xFFFFFFFF;
constexpr int64_t kLargest48 = 0xFFFFFFFFFFFF;

// Reads one table, key by key: every key must be known, and each value is
// checked as it is taken.
class TableReader {
 public:
  TableReader(const std::string& file, const toml::table& table, std::string path)
      : file_(file), table_(table), path_(std::move(path)) {}

  using KeyHandler = std::function<void(const toml::node&, const std::string& key)>;

  void read(const std::map<std::string, KeyHandler>& handlers) const {
    for (auto&& [key, node] : table_) {
      const std::string name(key.str());
      const auto handler = handlers.find(name);
      if (handler == handlers.end()) {
        fail(key.source().begin.line, full_key(name), "unknown key (known here: " + known(handlers) + ")");
      }
      handler->second(node, full_key(name));
    }
  }

  [[noreturn]] void fail(const toml::node& node, const std::string& key,
                         const std::string& problem) const {
    fail(node.source().begin.line, key, problem);
  }

  [[noreturn]] void fail(toml::source_index line, const std::string& key,
                         const std::string& problem) const {
    const std::string shown_key = quoted(key) == "\"" + key + "\"" ? key : quoted(key);
    throw MachineFileError(file_ + ":" + std::to_string(line) + ": " + shown_key + ": " + problem);
  }

  int64_t integer(const toml::node& node, const std::string& key, int64_t low,
                  int64_t high) const {
    const toml::value<int64_t>* value = node.as_integer();
    if (value == nullptr || value->get() < low || value->get() > high) {
      fail(node, key, "expected an integer from " + std::to_string(low) + " to " +
                          std::to_string(high) + found(node));
    }
    return value->get();
  }

  // With `hexadecimal` the choices are named as written in the file: 0x3B4.
  int64_t integer_of(const toml::node& node, const std::string& key,
                     std::initializer_list<int64_t> allowed, bool hexadecimal = false) const {
    const toml::value<int64_t>* value = node.as_integer();
    if (value != nullptr) {
      for (const int64_t choice : allowed) {
        if (value->get() == choice) return choice;
      }
    }
    std::string list;
    for (const int64_t choice : allowed) {
      char hex[24];
      std::snprintf(hex, sizeof hex, "0x%llX", static_cast<long long>(choice));
      list += (list.empty() ? "" : ", ") + (hexadecimal ? std::string(hex) : std::to_string(choice));
    }
    fail(node, key, "expected one of " + list + found(node));
  }

  bool boolean(const toml::node& node, const std::string& key) const {
    const toml::value<bool>* value = node.as_boolean();
    if (value == nullptr) {
      fail(node, key, "expected true or false" + found(node));
    }
    return value->get();
  }

  // An integer, or the one word that stands for "for ever".
  uint64_t count_or_word(const toml::node& node, const std::string& key,
                         const std::string& word, uint64_t word_value) const {
    if (const toml::value<std::string>* text = node.as_string(); text && text->get() == word) {
      return word_value;
    }
    if (const toml::value<int64_t>* value = node.as_integer(); value && value->get() >= 0) {
      return static_cast<uint64_t>(value->get());
    }
    fail(node, key, "expected a count from 0 to " + std::to_string(kLargestCount) + " or \"" +
                        word + "\"" + found(node));
  }

  // A text of printable ASCII characters, at most `longest` of them.
  std::string text(const toml::node& node, const std::string& key, size_t longest) const {
    if (const toml::value<std::string>* text = node.as_string()) {
      const std::string& value = text->get();
      bool printable = value.size() <= longest;
      for (const char character : value) {
        printable = printable && character >= ' ' && character <= '~';
      }
      if (printable) return value;
    }
    fail(node, key, "expected a text of at most " + std::to_string(longest) +
                        " printable ASCII characters" + found(node));
  }

  template <typename Choice>
  Choice word(const toml::node& node, const std::string& key,
              const std::map<std::string, Choice>& choices) const {
    if (const toml::value<std::string>* text = node.as_string()) {
      const auto choice = choices.find(text->get());
      if (choice != choices.end()) return choice->second;
    }
    std::string list;
    for (const auto& [name, value] : choices) {
      list += (list.empty() ? "\"" : ", \"") + name + "\"";
    }
    fail(node, key, "expected one of " + list + found(node));
  }

  // [a, b] of integers from low to high.
  std::pair<int64_t, int64_t> pair(const toml::node& node, const std::string& key,
                                   int64_t low_first, int64_t high_first, int64_t low_second,
                                   int64_t high_second) const {
    const toml::array* array = node.as_array();
    if (array == nullptr || array->size() != 2) {
      fail(node, key, "expected two integers, as in [" + std::to_string(low_first) + ", " +
                          std::to_string(low_second) + "]" + found(node));
    }
    return {integer((*array)[0], key + "[0]", low_first, high_first),
            integer((*array)[1], key + "[1]", low_second, high_second)};
  }

  // [cylinders, heads, sectors]: cylinders from 0 to 65535, heads and
  // sectors from 0 to `largest`.
  sim::Geometry geometry(const toml::node& node, const std::string& key, const char* example,
                         int64_t largest) const {
    const toml::array* array = node.as_array();
    if (array == nullptr || array->size() != 3) {
      fail(node, key, std::string("expected three integers, as in ") + example);
    }
    sim::Geometry geometry;
    geometry.cylinders = static_cast<uint16_t>(integer((*array)[0], key + "[0]", 0, 65535));
    geometry.heads = static_cast<uint16_t>(integer((*array)[1], key + "[1]", 0, largest));
    geometry.sectors = static_cast<uint16_t>(integer((*array)[2], key + "[2]", 0, largest));
    return geometry;
  }

  const toml::table& table(const toml::node& node, const std::string& key) const {
    const toml::table* inner = node.as_table();
    if (inner == nullptr) {
      fail(node, key, "expected a table [" + key + "]" + found(node));
    }
    return *inner;
  }

  const std::string& file() const { return file_; }

 private:
  std::string full_key(const std::string& name) const {
    return path_.empty() ? name : path_ + "." + name;
  }

  static std::string known(const std::map<std::string, KeyHandler>& handlers) {
    std::string list;
    for (const auto& handler : handlers) {
      list += (list.empty() ? "" : ", ") + handler.first;
    }
    return list;
  }

  // A text from the file as an error shows it: in quotes, a character that
  // is not printable ASCII as \xNN, and only its start when it is long.
  static std::string quoted(const std::string& text) {
    constexpr size_t kShownMost = 60;
    std::string shown = "\"";
    for (size_t at = 0; at < text.size() && at < kShownMost; ++at) {
      const unsigned char character = static_cast<unsigned char>(text[at]);
      if (character >= ' ' && character <= '~') {
        shown += static_cast<char>(character);
      } else {
        static const char kDigits[] = "0123456789ABCDEF";
        shown += std::string("\\x") + kDigits[character >> 4] + kDigits[character & 0xF];
      }
    }
    if (text.size() > kShownMost) {
      return shown + "...\" (" + std::to_string(text.size()) + " characters)";
    }
    return shown + "\"";
  }

  static std::string found(const toml::node& node) {
    switch (node.type()) {
      case toml::node_type::integer:
        return ", found " + std::to_string(node.as_integer()->get());
      case toml::node_type::string:
        return ", found " + quoted(node.as_string()->get());
      case toml::node_type::table: return ", found a table";
      case toml::node_type::array: return ", found an array";
      case toml::node_type::floating_point: return ", found a floating-point number";
      case toml::node_type::boolean: return ", found a boolean";
      default: return ", found a date or time";
    }
  }

  const std::string& file_;
  const toml::table& table_;
  std::string path_;
};

void read_video(const TableReader& outer, const toml::node& node, const std::string& key,
                sim::VideoConfig& video) {
  const TableReader reader(outer.file(), outer.table(node, key), key);
  reader.read({
      {"mode", [&](const toml::node& value, const std::string& name) {
         video.mode = static_cast<uint8_t>(reader.integer_of(value, name, {2, 3, 7}));
       }},
      {"cursor_shape", [&](const toml::node& value, const std::string& name) {
         const auto [start, end] = reader.pair(value, name, 0, 255, 0, 255);
         video.cursor_start = static_cast<uint8_t>(start);
         video.cursor_end = static_cast<uint8_t>(end);
       }},
      {"cursor", [&](const toml::node& value, const std::string& name) {
         const auto [column, row] = reader.pair(value, name, 1, 80, 1, 25);
         video.cursor_column = static_cast<uint8_t>(column);
         video.cursor_row = static_cast<uint8_t>(row);
       }},
      {"attribute", [&](const toml::node& value, const std::string& name) {
         video.attribute = static_cast<uint8_t>(reader.integer(value, name, 0, 255));
       }},
      {"rows", [&](const toml::node& value, const std::string& name) {
         video.rows = static_cast<uint8_t>(reader.integer_of(value, name, {25, 43, 50}));
       }},
      {"scroll_fill", [&](const toml::node& value, const std::string& name) {
         video.scroll_fill_from_cursor =
             reader.word<bool>(value, name, {{"grey", false}, {"cursor", true}});
       }},
      {"crt_base", [&](const toml::node& value, const std::string& name) {
         video.crt_base =
             static_cast<uint16_t>(reader.integer_of(value, name, {0x3B4, 0x3D4}, true));
       }},
  });
}

sim::PowerAnswer power_answer(const TableReader& reader, const toml::node& value,
                              const std::string& name) {
  return reader.word<sim::PowerAnswer>(value, name,
                                       {{"carries-out", sim::PowerAnswer::CarriesOut},
                                        {"aborts", sim::PowerAnswer::Aborts},
                                        {"never-finishes", sim::PowerAnswer::NeverFinishes}});
}

void read_drive(const TableReader& outer, const toml::node& node, const std::string& key,
                sim::DriveConfig& drive) {
  const TableReader reader(outer.file(), outer.table(node, key), key);
  drive = sim::healthy_disk();
  reader.read({
      {"type", [&](const toml::node& value, const std::string& name) {
         drive.type = reader.word<sim::DeviceType>(
             value, name, {{"disk", sim::DeviceType::Disk}, {"cdrom", sim::DeviceType::Cdrom}});
       }},
      {"cylinders", [&](const toml::node& value, const std::string& name) {
         drive.cylinders = static_cast<uint32_t>(reader.integer(value, name, 0, 65536));
       }},
      {"beyond_error", [&](const toml::node& value, const std::string& name) {
         drive.beyond_error = static_cast<uint8_t>(reader.integer(value, name, 0, 255));
       }},
      {"busy_reads", [&](const toml::node& value, const std::string& name) {
         drive.busy_reads = reader.count_or_word(value, name, "forever", sim::kForever);
       }},
      {"dsc_from", [&](const toml::node& value, const std::string& name) {
         drive.dsc_from = reader.count_or_word(value, name, "never", sim::kForever);
       }},
      {"fault", [&](const toml::node& value, const std::string& name) {
         drive.fault = reader.word<sim::Fault>(value, name,
                                               {{"none", sim::Fault::None},
                                                {"drive-fault", sim::Fault::DriveFault},
                                                {"error", sim::Fault::Error},
                                                {"wrong-readback", sim::Fault::WrongReadback}});
       }},
      {"error", [&](const toml::node& value, const std::string& name) {
         drive.error = static_cast<uint8_t>(reader.integer(value, name, 0, 255));
       }},
      {"readback", [&](const toml::node& value, const std::string& name) {
         drive.readback = static_cast<uint16_t>(reader.integer(value, name, 0, 65535));
       }},
      {"busy_at_start", [&](const toml::node& value, const std::string& name) {
         drive.busy_reads_at_power_on = reader.count_or_word(value, name, "forever", sim::kForever);
       }},
      {"identify_cylinders", [&](const toml::node& value, const std::string& name) {
         drive.identify_cylinders = static_cast<uint32_t>(reader.integer(value, name, 0, 65535));
       }},
      {"heads", [&](const toml::node& value, const std::string& name) {
         drive.heads = static_cast<uint16_t>(reader.integer(value, name, 0, 65535));
       }},
      {"sectors", [&](const toml::node& value, const std::string& name) {
         drive.sectors = static_cast<uint16_t>(reader.integer(value, name, 0, 65535));
       }},
      {"default_geometry", [&](const toml::node& value, const std::string& name) {
         drive.has_default_geometry = true;
         drive.default_geometry = reader.geometry(value, name, "[16383, 16, 63]", 65535);
       }},
      {"model", [&](const toml::node& value, const std::string& name) {
         drive.model = reader.text(value, name, sim::kModelLength);
       }},
      {"firmware", [&](const toml::node& value, const std::string& name) {
         drive.firmware = reader.text(value, name, sim::kFirmwareLength);
       }},
      {"identify_word_80", [&](const toml::node& value, const std::string& name) {
         drive.major_version = static_cast<uint16_t>(reader.integer(value, name, 0, 65535));
       }},
      {"identify_word_82", [&](const toml::node& value, const std::string& name) {
         drive.feature_sets = static_cast<uint16_t>(reader.integer(value, name, 0, 65535));
       }},
      {"identify_word_83", [&](const toml::node& value, const std::string& name) {
         drive.command_sets = static_cast<uint16_t>(reader.integer(value, name, 0, 65535));
       }},
      {"flush_cache", [&](const toml::node& value, const std::string& name) {
         drive.flush_cache = power_answer(reader, value, name);
       }},
      {"standby_immediate", [&](const toml::node& value, const std::string& name) {
         drive.standby_immediate = power_answer(reader, value, name);
       }},
      {"sectors_total", [&](const toml::node& value, const std::string& name) {
         drive.sectors_total = static_cast<uint64_t>(reader.integer(value, name, 0, kLargest32));
       }},
      {"sectors_total_48", [&](const toml::node& value, const std::string& name) {
         drive.has_sectors_total_48 = true;
         drive.sectors_total_48 = static_cast<uint64_t>(reader.integer(value, name, 0, kLargest48));
       }},
      {"compact_flash", [&](const toml::node& value, const std::string& name) {
         drive.compact_flash = reader.word<sim::CompactFlash>(
             value, name,
             {{"none", sim::CompactFlash::None},
              {"configuration", sim::CompactFlash::Configuration},
              {"feature-set", sim::CompactFlash::FeatureSet}});
       }},
      {"rotation_rate", [&](const toml::node& value, const std::string& name) {
         drive.rotation_rate = static_cast<uint16_t>(reader.integer(value, name, 0, 65535));
       }},
      {"identify", [&](const toml::node& value, const std::string& name) {
         drive.identify = reader.word<sim::IdentifyAnswer>(
             value, name,
             {{"answers", sim::IdentifyAnswer::Description},
              {"aborts", sim::IdentifyAnswer::Aborts},
              {"no-data-request", sim::IdentifyAnswer::NoDataRequest},
              {"packet-signature", sim::IdentifyAnswer::PacketSignature},
              {"data-request-stays", sim::IdentifyAnswer::DataRequestStays},
              {"not-ata", sim::IdentifyAnswer::NotAta}});
       }},
  });
}

void read_bios_table(const TableReader& outer, const toml::node& node, const std::string& key,
                     sim::BiosDiskTable& table) {
  const TableReader reader(outer.file(), outer.table(node, key), key);
  table = sim::BiosDiskTable();
  table.present = true;
  reader.read({
      {"cylinders", [&](const toml::node& value, const std::string& name) {
         table.cylinders = static_cast<uint16_t>(reader.integer(value, name, 0, 65535));
       }},
      {"heads", [&](const toml::node& value, const std::string& name) {
         table.heads = static_cast<uint8_t>(reader.integer(value, name, 0, 255));
       }},
      {"sectors", [&](const toml::node& value, const std::string& name) {
         table.sectors = static_cast<uint8_t>(reader.integer(value, name, 0, 255));
       }},
      {"landing_zone", [&](const toml::node& value, const std::string& name) {
         table.landing_zone = static_cast<uint16_t>(reader.integer(value, name, 0, 65535));
       }},
      {"translated", [&](const toml::node& value, const std::string& name) {
         table.translated = true;
         table.logical = reader.geometry(value, name, "[1024, 64, 63]", 255);
       }},
  });
}

void read_bios(const TableReader& outer, const toml::node& node, const std::string& key,
               sim::BiosConfig& bios) {
  const TableReader reader(outer.file(), outer.table(node, key), key);
  reader.read({
      {"hard_disks", [&](const toml::node& value, const std::string& name) {
         bios.hard_disks = static_cast<int>(reader.integer(value, name, 0, 255));
       }},
      {"wait_call", [&](const toml::node& value, const std::string& name) {
         bios.wait_call = reader.boolean(value, name);
       }},
      {"disk80", [&](const toml::node& value, const std::string& name) {
         read_bios_table(reader, value, name, bios.tables[0]);
       }},
      {"disk81", [&](const toml::node& value, const std::string& name) {
         read_bios_table(reader, value, name, bios.tables[1]);
       }},
  });
}

void read_controller(const TableReader& outer, const toml::node& node, const std::string& key,
                     sim::ControllerConfig& controller) {
  const TableReader reader(outer.file(), outer.table(node, key), key);
  controller.bus = sim::Bus::Normal;
  reader.read({
      {"bus", [&](const toml::node& value, const std::string& name) {
         controller.bus = reader.word<sim::Bus>(value, name,
                                                {{"normal", sim::Bus::Normal},
                                                 {"zero", sim::Bus::Zero},
                                                 {"echo-stuck", sim::Bus::EchoStuck}});
       }},
      {"absent_master", [&](const toml::node& value, const std::string& name) {
         controller.absent_master = reader.word<sim::AbsentMaster>(
             value, name,
             {{"slave-answers", sim::AbsentMaster::SlaveAnswers},
              {"nobody-answers", sim::AbsentMaster::NobodyAnswers},
              {"phantom-master", sim::AbsentMaster::PhantomMaster},
              {"slave-answers-with-abort", sim::AbsentMaster::SlaveAnswersWithAbort}});
       }},
      {"absent_slave", [&](const toml::node& value, const std::string& name) {
         controller.absent_slave = reader.word<sim::AbsentSlave>(
             value, name,
             {{"nobody-answers", sim::AbsentSlave::NobodyAnswers},
              {"master-answers", sim::AbsentSlave::MasterAnswers}});
       }},
      {"master", [&](const toml::node& value, const std::string& name) {
         read_drive(reader, value, name, controller.master);
       }},
      {"slave", [&](const toml::node& value, const std::string& name) {
         read_drive(reader, value, name, controller.slave);
       }},
  });
}

}  // namespace

sim::MachineConfig load_machine_file(const std::string& path) {
  // A folder opens as an empty stream on Linux, so it is looked for first.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    throw MachineFileUnreadable(path + ": " + std::strerror(errno));
  }
  if (S_ISDIR(info.st_mode)) {
    throw MachineFileUnreadable(path + ": " + std::strerror(EISDIR));
  }
  if (!std::ifstream(path)) {
    throw MachineFileUnreadable(path + ": " + std::strerror(errno != 0 ? errno : EACCES));
  }
  std::ifstream file(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return read_machine_text(text, path);
}

sim::MachineConfig read_machine_text(const std::string& text, const std::string& path) {
  toml::table document;
  try {
    document = toml::parse(text, path);
  } catch (const toml::parse_error& error) {
    throw MachineFileError(path + ":" + std::to_string(error.source().begin.line) +
                           ": not a valid TOML file: " + std::string(error.description()));
  }
  // Everything not described is absent: no controller, no drive.
  sim::MachineConfig machine;
  const TableReader reader(path, document, "");
  reader.read({
      {"processor", [&](const toml::node& value, const std::string& name) {
         machine.processor = reader.word<sim::Processor>(value, name,
                                                         {{"8086", sim::Processor::I8086},
                                                          {"286", sim::Processor::I286},
                                                          {"386", sim::Processor::I386}});
       }},
      {"dos_environment", [&](const toml::node& value, const std::string& name) {
         machine.dos_environment = reader.word<sim::DosEnvironment>(
             value, name,
             {{"plain-dos", sim::DosEnvironment::PlainDos},
              {"windows-enhanced", sim::DosEnvironment::WindowsEnhanced},
              {"windows-standard", sim::DosEnvironment::WindowsStandard},
              {"windows-nt", sim::DosEnvironment::WindowsNt},
              {"os2", sim::DosEnvironment::Os2}});
       }},
      {"video", [&](const toml::node& value, const std::string& name) {
         read_video(reader, value, name, machine.video);
       }},
      {"bios", [&](const toml::node& value, const std::string& name) {
         read_bios(reader, value, name, machine.bios);
       }},
      {"primary", [&](const toml::node& value, const std::string& name) {
         read_controller(reader, value, name, machine.primary);
       }},
      {"secondary", [&](const toml::node& value, const std::string& name) {
         read_controller(reader, value, name, machine.secondary);
       }},
  });
  return machine;
}
