#pragma once
// Writing the tool's messages (messages.h) with their places filled: the run's own lines on
// standard output, guarded like every other line it writes, and the words for people on
// standard error, which are not.

#include <cstdint>
#include <string_view>

#include "textio/line_file.h"

// What a message's places are filled with; a place a message does not have is not used.
struct Fills {
  std::string_view sheet;
  std::string_view backup;
  std::string_view sheet_kind;
  std::string_view list_kind;
  std::string_view shape;
  std::string_view sheet_length;
  std::string_view list_length;
  uint32_t rows = 0;
  uint32_t tracks = 0;
  uint32_t code = 0;
  uint32_t differing = 0;
  uint32_t compared = 0;
  uint32_t track = 0;
};

// Writes `message` with its places filled, and a line end. A name may be as long as a line, so
// the line is written in parts, never cut.
void write_message(LineFile& file, std::string_view message, const Fills& fills = {});
// A line of the run's own on standard output; a failure to write it stops the run.
void say(std::string_view message, const Fills& fills = {});
// Words for people on standard error, after "brenvik: ". They are no part of the run's own
// output: a failure to write them changes nothing of how the run ends.
void tell(std::string_view words, const Fills& fills = {});
