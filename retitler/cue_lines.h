#pragma once
// What the tool knows of cue sheets: tests on a line's first non-blank bytes (blank is the space
// and the tab; letters in either case), the walk that says which lines are a track's own, and the
// builders of the TITLE and PERFORMER lines it writes.

#include <cstdint>
#include <string_view>

#include "retitler/text.h"
#include "textio/short_line.h"

// The 1-based position of the first byte that is not a space or a tab; 0 when there is none.
int first_non_blank(const ShortLine& line);

// First non-blank byte "F": the line that ends the sheet's header.
bool is_header_end(const ShortLine& line);
// First non-blank bytes "F", "I": a FILE line after the header (FLAGS is not one).
bool is_file_line(const ShortLine& line);
// First non-blank bytes "T", "R".
bool is_track_line(const ShortLine& line);
// First non-blank bytes "T", "I".
bool is_title_line(const ShortLine& line);
// First non-blank bytes "P", "E".
bool is_performer_line(const ShortLine& line);

// Which part of the sheet a line is.
enum class LineRole : uint8_t {
  header,      // before the header's end; copied
  header_end,  // the first line whose first non-blank byte is F (the FILE line)
  album,       // after it, before the first TRACK line (album TITLE and PERFORMER)
  track,       // a TRACK line: a track starts
  title,       // the track's title line: its first TI line before the next TRACK or FILE line
  performer,   // the track's performer line: its first PE line, likewise
  other,       // anything else, FILE lines and second TITLE lines included
};

// The walk over a sheet, line by line, from its first line. Everything that reads a sheet (the
// check before the run, the rewrite, the look one track ahead) walks it this one way.
struct SheetWalk {
  enum class Stage : uint8_t { header, album, track, between_tracks } stage = Stage::header;
  bool first_line = true;
  bool title_seen = false;      // in this track
  bool performer_seen = false;  // in this track
};
// Defined below: every line of the sheet is walked, by the look and by the rewrite, so it is
// inline.
inline LineRole walk_line(SheetWalk& walk, const ShortLine& line);

// The value of a line such as PERFORMER "Various Artists" or PERFORMER VA: its text inside the
// first pair of double quotes, or else the bytes after its first word, blanks trimmed.
std::string_view line_value(const ShortLine& line);

// A track's title line given `title`, which is never empty: the line up to and including its
// first double quote, the title (its own double quotes written as single quotes) and a closing
// double quote, cut at 255 bytes. A line without a double quote whose first word is TITLE itself,
// in either case (an unquoted value, TITLE Racines), keeps its leading blanks and that word, then
// gets a space and the quoted title; any other line stays as it was.
// `rebuilt`, when given, says whether the line was rebuilt rather than kept as it was.
ShortLine rebuild_title_line(const ShortLine& cue_line, std::string_view title,
                             bool* rebuilt = nullptr);
// A track's PERFORMER line given `performer`, the same way.
ShortLine rebuild_performer_line(const ShortLine& cue_line, std::string_view performer,
                                 bool* rebuilt = nullptr);
// New lines for a track that has none: `indent`, the keyword, a space and the quoted value, cut
// at 255 bytes.
ShortLine new_title_line(std::string_view indent, std::string_view title);
ShortLine new_performer_line(std::string_view indent, std::string_view performer);

namespace cue_lines_detail {

// A line's first two non-blank bytes, ASCII letters in lower case; 0 for a byte the line has not.
// Every line of a sheet is tested for how it starts, so the blanks are passed over and the two
// bytes taken once, and each test is then a comparison. Setting the bit of 32 turns A-Z into a-z
// and no other byte into a letter, so a byte and a lower-case letter compare as in either case.
struct LineStart {
  char first = 0;
  char second = 0;
};

inline constexpr char case_bit = 0x20;

// From `from` on: a line that starts with a byte order mark starts after it.
inline LineStart line_start(const ShortLine& line, int from = 0) {
  LineStart start;
  int at = from;
  if (from == 0) {
    at = leading_blanks(line);
  } else {
    while (at < line.length && is_blank(line.bytes[at]))
      ++at;
  }
  if (at < line.length) start.first = static_cast<char>(line.bytes[at] | case_bit);
  if (at + 1 < line.length) start.second = static_cast<char>(line.bytes[at + 1] | case_bit);
  return start;
}

}  // namespace cue_lines_detail

[[gnu::always_inline]] inline LineRole walk_line(SheetWalk& walk, const ShortLine& line) {
  using cue_lines_detail::LineStart;
  using Stage = SheetWalk::Stage;
  // A byte order mark before the sheet's first line is passed over by the tests.
  const int from =
      walk.first_line && walk.stage == Stage::header && starts_with_byte_order_mark(line)
          ? static_cast<int>(utf8_byte_order_mark.size())
          : 0;
  walk.first_line = false;
  const LineStart start = cue_lines_detail::line_start(line, from);
  switch (walk.stage) {
    case Stage::header:
      if (start.first != 'f') return LineRole::header;
      walk.stage = Stage::album;
      return LineRole::header_end;
    case Stage::album:
      // Some sheets name the file first: the album's lines follow the FILE line.
      if (start.first != 't' || start.second != 'r') return LineRole::album;
      break;
    case Stage::track:
    case Stage::between_tracks:
      // Most lines of a track are none of these: INDEX, REM, FLAGS, a second TITLE.
      if (start.first == 't') {
        if (start.second == 'r') break;
        if (start.second == 'i' && walk.stage == Stage::track && !walk.title_seen) {
          walk.title_seen = true;
          return LineRole::title;
        }
      } else if (start.first == 'f') {
        if (start.second == 'i') {
          // A TITLE between a FILE line and the next TRACK line is the file's, not a track's.
          walk.stage = Stage::between_tracks;
        }
      } else if (start.first == 'p') {
        if (start.second == 'e' && walk.stage == Stage::track && !walk.performer_seen) {
          walk.performer_seen = true;
          return LineRole::performer;
        }
      }
      return LineRole::other;
  }
  walk.stage = Stage::track;
  walk.title_seen = false;
  walk.performer_seen = false;
  return LineRole::track;
}
