#pragma once
// A side of the seam that keeps files in memory, for the unit tests of the text files and the
// rewrite, the fuzz targets and the benchmarks. Error numbers are those the real sides give: 2
// for a missing file, 183 for a taken name at a move, 80 at a create, 6 for a handle that is not
// open for the call.
//
// A handle follows its file as a real one does: a file moved while open is read under its new
// name. Each file has an index of its own (its facts' `index`, on volume 1), given at its first
// use and kept through moves; a file a test puts at a name itself takes the index that name had,
// if any, so a test that puts another file at a name erases the name from `indexes` as well.

#include <cstdint>
#include <map>
#include <string>

#include "textio/os.h"

struct MemoryOs {
  std::map<std::string, std::string> files;
  std::map<std::string, uint64_t> indexes;  // the files' own numbers, by name
  uint64_t next_index = 1;
  uint32_t read_limit = 0;   // when not 0, no read hands back more bytes than this
  uint32_t write_limit = 0;  // when not 0, writes take at most this many bytes in all (a full disk)
  bool keep_writes = true;   // false: written bytes are counted and dropped (a sink)
  int reads = 0;
  int writes = 0;
  uint64_t bytes_written = 0;  // since the side was put in use
};

// Puts `memory` in front of the real side until the guard ends.
struct MemoryOsInUse {
  explicit MemoryOsInUse(MemoryOs& memory);
  ~MemoryOsInUse();
  MemoryOsInUse(const MemoryOsInUse&) = delete;
  MemoryOsInUse& operator=(const MemoryOsInUse&) = delete;
};
