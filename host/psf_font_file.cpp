/*
 * Reads a whole font file into memory through zlib and hands the bytes to the parser.
 */
#include "host/psf_font.h"

#include <zlib.h>

namespace {

std::vector<uint8_t> read_gzip_or_plain(const std::string& path) {
  // gzread reads files that are not compressed just as they are.
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) {
    throw FontError(path + ": cannot be read");
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[8192];
  int got = 0;
  while ((got = gzread(file, chunk, sizeof chunk)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  gzclose(file);
  // got keeps the last result, 0 at the end or negative on an error; testing it after gzclose
  // releases the file either way.
  if (got < 0) {
    throw FontError(path + ": cannot be decompressed");
  }
  return bytes;
}

}  // namespace

PsfFont PsfFont::load(const std::string& path) { return parse(read_gzip_or_plain(path), path); }
