#pragma once
// Reads and writes of the sheets and the track list, each guarded: a failure stops the run with
// the run-time error report. Every line passes through them, so they are inline.

#include "textio/line_file.h"
#include "textio/runtime_error.h"

inline ShortLine read_guarded(LineFile& file) {
  ShortLine line = read_line(file);
  guard_io();
  return line;
}

// false at the end; else the next line is in `line`.
inline bool read_next_guarded(LineFile& file, ShortLine& line) {
  const bool read = read_next_line(file, line);
  guard_io();
  return read;
}

inline void write_guarded(LineFile& file, const ShortLine& line) {
  write_line(file, line);
  guard_io();
}

inline bool at_end_guarded(LineFile& file) {
  bool end = at_end(file);
  guard_io();
  return end;
}
