/*
 * Writes the results of a run to files and renders the screen as text. The writers share one path:
 * open_for_writing, then put, then finish, and each step throws DumpError with the path and the
 * system's reason. write_state_dump builds its whole JSON text before write_bytes opens the file,
 * while write_trace goes out in chunks. check_output_files stands apart and only tests the paths
 * before a run. Both text functions build on append_row.
 */
#include "host/dumps.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "host/code_page_437.h"
#include "parking/drive_state.h"

namespace {

struct FileCloser {
  // Reached only when an exception drops an open File, since finish releases it first; the result
  // of fclose is ignored because an error is already on its way.
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

DumpError cannot_write(const std::string& path, int error) {
  return DumpError(path + ": cannot be written: " + std::strerror(error));
}

File open_for_writing(const std::string& path) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    throw cannot_write(path, errno);
  }
  return file;
}

void put(std::FILE* file, const std::string& path, const char* bytes, size_t count) {
  if (std::fwrite(bytes, 1, count, file) != count) {
    throw cannot_write(path, errno);
  }
}

void finish(File file, const std::string& path) {
  // fclose writes out what stdio still buffers, so a full disk may show up only here, after every
  // put succeeded. release() comes first, or the File would close the same stream again.
  if (std::fclose(file.release()) != 0) {
    throw cannot_write(path, errno);
  }
}

// 0 when `path` can be written; else the reason. Sets `created` when it
// made the file.
int check_writable(const std::string& path, bool& created) {
  created = false;
  // O_EXCL makes the call fail with EEXIST when the path is already there, so success proves that
  // this call made the file and the caller may remove it again.
  const int made = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (made >= 0) {
    ::close(made);
    created = true;
    return 0;
  }
  if (errno != EEXIST) return errno;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return errno;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (!S_ISREG(info.st_mode)) {
    // A pipe or a device: opening it could wait for its other end.
    return ::access(path.c_str(), W_OK) == 0 ? 0 : errno;
  }
  // Without O_TRUNC the open tests the permission and leaves the content untouched.
  const int existing = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (existing < 0) return errno;
  ::close(existing);
  return 0;
}

void append_row(std::string& text, const sim::Screen& screen, int row, int columns) {
  std::string line;
  size_t kept = 0;  // bytes up to the last cell that is not a blank
  for (int column = 1; column <= columns; ++column) {
    const uint8_t code = screen.character(column, row);
    append_utf8(line, code_page_437_to_unicode(code));
    // Blanks inside the row stay and those at its end go. The length is kept in bytes, not
    // columns, as one character may take several bytes in UTF-8.
    if (code != ' ' && code != 0) kept = line.size();
  }
  line.resize(kept);
  text += line + "\n";
}

const char* ending_name(sim::Unwind ending) {
  switch (ending) {
    case sim::Unwind::None: return "returned";
    case sim::Unwind::ProgramExit: return "program-exit";
    case sim::Unwind::KeysExhausted: return "keys-exhausted";
    case sim::Unwind::Violation: return "violation";
    case sim::Unwind::Interrupted: return "interrupted";
  }
  return "unknown";
}

std::string hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

// The places whose drive STANDBY IMMEDIATE stopped, as JSON strings.
std::string spun_down_places(sim::Pc& pc) {
  std::string places;
  const char* const names[] = {"p1", "p2", "s1", "s2"};
  // Places 0 and 1 are on the primary channel, 2 and 3 on the secondary, and the low bit picks the
  // drive: place 3 is drive 1 of the secondary, shown as s2.
  for (int place = 0; place < 4; ++place) {
    sim::AtaChannel& channel = place < 2 ? pc.primary() : pc.secondary();
    if (channel.drive(place & 1).spun_down()) {
      places += std::string(places.empty() ? "\"" : ", \"") + names[place] + "\"";
    }
  }
  return places;
}

}  // namespace

void check_output_files(const std::vector<OutputFile>& files) {
  std::vector<std::string> created;
  for (const auto& [option, path] : files) {
    bool made = false;
    const int error = check_writable(path, made);
    if (error != 0) {
      for (const std::string& other : created) ::unlink(other.c_str());
      throw DumpError(option + " " + path + ": cannot be written: " + std::strerror(error));
    }
    // A path given twice is made by its first entry and found existing by the second, so it is
    // listed once for removal.
    if (made) created.push_back(path);
  }
}

void write_screen_dump(const sim::Screen& screen, const std::string& path) {
  const std::vector<uint8_t> page = screen.page();
  File file = open_for_writing(path);
  put(file.get(), path, reinterpret_cast<const char*>(page.data()), page.size());
  finish(std::move(file), path);
}

void write_state_dump(sim::Pc& pc, const RunResult& result, const std::string& path) {
  const sim::Screen& screen = pc.screen();
  // The program's exit status exists only when it ended.
  const bool ended = result.ending == sim::Unwind::None || result.ending == sim::Unwind::ProgramExit;
  std::string json = "{\n";
  json += "  \"exit_status\": " + (ended ? std::to_string(result.exit_status) : "null") + ",\n";
  json += "  \"ending\": \"" + std::string(ending_name(result.ending)) + "\",\n";
  json += "  \"cursor\": [" + std::to_string(screen.cursor_column()) + ", " +
          std::to_string(screen.cursor_row()) + "],\n";
  json += "  \"cursor_shape\": [" + std::to_string(screen.cursor_start()) + ", " +
          std::to_string(screen.cursor_end()) + "],\n";
  json += "  \"video_segment\": \"" + hex4(screen.displayed_segment()) + "\",\n";
  json += "  \"text_mode\": " + std::to_string(screen.mode()) + ",\n";
  json += "  \"console_attribute\": " + std::to_string(screen.console_attribute()) + ",\n";
  json += "  \"status_reads\": " + std::to_string(pc.status_reads()) + ",\n";
  json += "  \"bios_waits\": " + std::to_string(pc.bios_waits()) + ",\n";
  json += "  \"spun_down\": [" + spun_down_places(pc) + "],\n";
  json += "  \"failure_count\": " + std::to_string(failure_count) + "\n";
  json += "}\n";
  write_bytes(json, path);
}

void write_trace(const sim::Trace& trace, const std::string& path) {
  // The size is tested after each copy of a line, so even an entry with a huge repeat count holds
  // little more than these 65536 bytes at a time.
  constexpr size_t kChunk = 1 << 16;
  File file = open_for_writing(path);
  std::string chunk;
  chunk.reserve(kChunk + 64);
  for (const sim::TraceEntry& entry : trace.entries()) {
    const std::string line = sim::Trace::line(entry) + "\n";
    for (uint64_t copy = 0; copy < entry.repeat; ++copy) {
      chunk += line;
      if (chunk.size() >= kChunk) {
        put(file.get(), path, chunk.data(), chunk.size());
        chunk.clear();
      }
    }
  }
  put(file.get(), path, chunk.data(), chunk.size());
  finish(std::move(file), path);
}

void write_bytes(const std::string& bytes, const std::string& path) {
  File file = open_for_writing(path);
  put(file.get(), path, bytes.data(), bytes.size());
  finish(std::move(file), path);
}

std::string screen_text(const sim::Screen& screen) {
  std::string text;
  for (int row = 1; row <= sim::kWindowRows; ++row) append_row(text, screen, row, sim::kColumns);
  return text;
}

std::string screen_text_within(const sim::Screen& screen, int columns, int rows) {
  std::string text;
  size_t kept = 0;  // up to the last row that is not blank
  const int width = columns < sim::kColumns ? columns : sim::kColumns;
  // Stops one row short of the height: rows = 10 gives rows 1 to 9 at most, and 1 or less gives
  // none.
  for (int row = 1; row <= sim::kWindowRows && row < rows; ++row) {
    append_row(text, screen, row, width);
    // Each row ends in a line feed, so a blank one has another line feed just before its own; the
    // size test covers a blank first row. With the rows A, blank, B, blank, the text is kept up to
    // B, the inner blank row included.
    if (text.size() > 1 && text[text.size() - 2] != '\n') kept = text.size();
  }
  text.resize(kept);
  return text;
}
