#include "retitler/rewrite.h"

#include <bit>
#include <string_view>

#include "textio/runtime_error.h"

namespace {

constexpr char space = ' ';
constexpr char tab = 9;
constexpr char double_quote = '"';
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";  // UTF-8's

bool is_blank(char byte) {
  return byte == space || byte == tab;
}

// How many blanks the line starts with. Every line is tested, and lines start with a few blanks
// at most: a line of sixteen bytes or more has its first sixteen looked at together, and only a
// shorter line, or one that starts with more blanks, goes on byte by byte.
inline int leading_blanks(const ShortLine& line) {
  int at = 0;
#if defined(__SSE2__)
  if (line.length >= 16) {
    using short_line_search::marked;
    at = std::countr_one(marked<space>(line.bytes) | marked<tab>(line.bytes));
    if (at < 16) return at;
  }
#endif
  while (at < line.length && is_blank(line.bytes[at]))
    ++at;
  return at;
}

// Whether the first non-blank bytes are `first`, then `second` unless 0.
inline bool starts_with(const ShortLine& line, char first, char second = 0) {
  int at = leading_blanks(line);
  if (at == line.length || line.bytes[at] != first) return false;
  return second == 0 || (at + 1 < line.length && line.bytes[at + 1] == second);
}

// A part of a line, 0-based from `from` up to, not including, `to`.
struct Span {
  int from = 0;
  int to = 0;
  int length() const { return to - from; }
};

std::string_view text_in(const ShortLine& line, Span span) {
  return std::string_view(line.bytes + span.from, static_cast<size_t>(span.length()));
}

// A field of a track-list line: from `from` up to the next tab or the line's end.
Span field_from(const ShortLine& track_line, int from) {
  return Span{from, find_byte<tab>(track_line, from)};
}

bool is_digit(char byte) {
  return byte >= '0' && byte <= '9';
}

// How many digits stand at `at`, counting `most` at most.
size_t digits_at(std::string_view text, size_t at, size_t most) {
  size_t count = 0;
  while (count < most && at + count < text.size() && is_digit(text[at + count]))
    ++count;
  return count;
}

size_t spaces_from(std::string_view text, size_t at) {
  while (at < text.size() && text[at] == space)
    ++at;
  return at;
}

// A track's length as a disc page shows it, and nothing else: optional spaces, 1 to 3 digits,
// ":" and 2 digits, optionally ":" and 2 more, optional spaces ("4:12", " 1:02:03 ").
bool is_track_length(std::string_view text) {
  size_t at = spaces_from(text, 0);
  size_t minutes = digits_at(text, at, 3);
  if (minutes == 0) return false;
  at += minutes;
  for (int part = 0; part < 2; ++part) {
    bool colon_and_two_digits =
        at < text.size() && text[at] == ':' && digits_at(text, at + 1, 2) == 2;
    if (!colon_and_two_digits) {
      if (part == 0) return false;
      break;
    }
    at += 3;
  }
  return spaces_from(text, at) == text.size();
}

// The text after the first tab (from the start when there is none) up to the next tab. A disc
// page shows a track as number, length, title: when that text is a length and a further field
// follows that is neither empty nor a length itself, the title is that field.
Span title_span(const ShortLine& track_line) {
  int first_tab = find_byte<tab>(track_line, 0);
  Span title = field_from(track_line, first_tab < track_line.length ? first_tab + 1 : 0);
  if (title.to < track_line.length && is_track_length(text_in(track_line, title))) {
    Span next = field_from(track_line, title.to + 1);
    if (next.length() > 0 && !is_track_length(text_in(track_line, next))) return next;
  }
  return title;
}

// Every line of a sheet passes through the guarded reads and writes, so they are inline.
inline ShortLine read_guarded(LineFile& file) {
  ShortLine line = read_line(file);
  guard_io();
  return line;
}

inline void write_guarded(LineFile& file, const ShortLine& line) {
  write_line(file, line);
  guard_io();
}

// The line without a UTF-8 byte order mark it may start with. Only a file's first line can
// carry one.
ShortLine past_byte_order_mark(const ShortLine& line) {
  const size_t mark_size = byte_order_mark.size();
  if (line.length < mark_size || std::string_view(line.bytes, mark_size) != byte_order_mark) {
    return line;
  }
  std::string_view rest = text_of(line);
  rest.remove_prefix(byte_order_mark.size());
  return short_line(rest);
}

inline bool at_end_guarded(LineFile& file) {
  bool end = at_end(file);
  guard_io();
  return end;
}

}  // namespace

int first_non_blank(const ShortLine& line) {
  int at = leading_blanks(line);
  return at < line.length ? at + 1 : 0;
}

bool is_file_line(const ShortLine& line) {
  return starts_with(line, 'F');
}

bool is_track_line(const ShortLine& line) {
  return starts_with(line, 'T', 'R');
}

bool is_title_line(const ShortLine& line) {
  return starts_with(line, 'T', 'I');
}

ShortLine title_prefix(const ShortLine& line) {
  int quote = find_byte<double_quote>(line, 0);
  return quote < line.length ? short_line(text_in(line, Span{0, quote + 1})) : ShortLine{};
}

ShortLine track_title(const ShortLine& track_line) {
  return short_line(text_in(track_line, title_span(track_line)));
}

ShortLine rebuild_title_line(const ShortLine& cue_line, const ShortLine& track_line) {
  ShortLine line = title_prefix(cue_line);
  ShortLine title = track_title(track_line);
  if (line.length > 0 && title.length > 0) {
    append(line, title);
    append(line, double_quote);
  } else {
    line = cue_line;  // without a quote to keep or a title to put behind it, as it was
  }
  return line;  // the one line returned is built where the caller wants it
}

// Both stages test for the end before each line, so a sheet without a FILE line ends the header
// stage at its end, and no stage adds a line the sheet did not have.
void copy_header(LineFile& backup, LineFile& new_sheet) {
  bool first_line = true;
  while (!at_end_guarded(backup)) {
    ShortLine line = read_guarded(backup);
    write_guarded(new_sheet, line);
    // A byte order mark before the sheet's first line is copied, and passed over by the test.
    if (first_line ? is_file_line(past_byte_order_mark(line)) : is_file_line(line)) return;
    first_line = false;
  }
}

void rewrite_tracks(LineFile& backup, LineFile& new_sheet, LineFile& track_list) {
  // The lines between the FILE line and the first TRACK line are the album's, when the sheet
  // names its file first: their TITLE line is the album's own, and stays.
  bool in_tracks = false;
  bool first_track_line = true;
  while (!at_end_guarded(backup)) {
    ShortLine line = read_guarded(backup);
    if (!in_tracks) {
      in_tracks = is_track_line(line);
    } else if (is_title_line(line)) {
      // Every TITLE line takes one track-list line, used or not, so the titles after it stay
      // in step.
      ShortLine track_line = read_guarded(track_list);
      // A byte order mark at the start of the track list is never part of a title.
      if (first_track_line) track_line = past_byte_order_mark(track_line);
      first_track_line = false;
      write_guarded(new_sheet, rebuild_title_line(line, track_line));
      continue;
    }
    write_guarded(new_sheet, line);
  }
}
