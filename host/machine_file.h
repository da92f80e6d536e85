// Machine descriptions: a simulated PC written as a TOML file.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/sim/machine_config.h"

// A file that cannot be read, is not TOML, or holds an unknown key, a value
// of the wrong type or out of range. The message gives file, line and key.
class MachineFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file could not be opened at all: missing, a folder, not readable.
class MachineFileUnreadable : public MachineFileError {
 public:
  using MachineFileError::MachineFileError;
};

// Tables left out mean no controller or no drive; keys left out keep the
// values of a healthy device (machine_config.h).
sim::MachineConfig load_machine_file(const std::string& path);
// The same for the text of a machine file; `path` names it in the errors.
sim::MachineConfig read_machine_text(const std::string& text, const std::string& path);
