#include "retitler/rewrite.h"

#include <cstring>
#include <string_view>

namespace {

constexpr char space = ' ';
constexpr char tab = 9;
constexpr char double_quote = '"';
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";  // UTF-8's

bool is_blank(char byte) {
  return byte == space || byte == tab;
}

// The 0-based position of the first byte at or after `from` that is not blank, or the line's
// length. Lines start with a few blanks at most, so they are looked at one by one.
int non_blank_from(const ShortLine& line, int from) {
  int at = from;
  while (at < line.length && is_blank(line.bytes[at]))
    ++at;
  return at;
}

// Whether the first non-blank bytes at or after `from` are `first`, then `second` unless 0.
bool starts_with(const ShortLine& line, int from, char first, char second = 0) {
  int at = non_blank_from(line, from);
  if (at >= line.length || line.bytes[at] != first) return false;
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

ShortLine slice(const ShortLine& line, Span span) {
  return short_line(text_in(line, span));
}

// Where title_prefix and track_title find their text; the rewrite uses the places themselves,
// so that a TITLE line is built once, without copies of its parts.
Span prefix_span(const ShortLine& line) {
  int quote = find_byte<double_quote>(line, 0);
  return quote < line.length ? Span{0, quote + 1} : Span{};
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

ShortLine joined_title_line(const ShortLine& cue_line, Span prefix, const ShortLine& track_line,
                            Span title) {
  ShortLine line = slice(cue_line, prefix);
  append(line, text_in(track_line, title));
  append(line, double_quote);
  return line;
}

ShortLine read_guarded(LineFile& file) {
  ShortLine line = read_line(file);
  guard_io();
  return line;
}

void write_guarded(LineFile& file, const ShortLine& line) {
  write_line(file, line);
  guard_io();
}

// A byte order mark at the start of the track list is never part of a title.
void drop_byte_order_mark(ShortLine& line) {
  int mark = text_start(line);
  if (mark == 0) return;
  line.length = static_cast<uint8_t>(line.length - mark);
  std::memmove(line.bytes, line.bytes + mark, line.length);
}

bool at_end_guarded(LineFile& file) {
  bool end = at_end(file);
  guard_io();
  return end;
}

}  // namespace

int first_non_blank(const ShortLine& line) {
  int at = non_blank_from(line, 0);
  return at < line.length ? at + 1 : 0;
}

int text_start(const ShortLine& first_line) {
  return text_of(first_line).starts_with(byte_order_mark) ? static_cast<int>(byte_order_mark.size())
                                                          : 0;
}

bool is_file_line(const ShortLine& line, int from) {
  return starts_with(line, from, 'F');
}

bool is_track_line(const ShortLine& line) {
  return starts_with(line, 0, 'T', 'R');
}

bool is_title_line(const ShortLine& line) {
  return starts_with(line, 0, 'T', 'I');
}

ShortLine title_prefix(const ShortLine& line) {
  return slice(line, prefix_span(line));
}

ShortLine track_title(const ShortLine& track_line) {
  return slice(track_line, title_span(track_line));
}

ShortLine rebuild_title_line(const ShortLine& cue_line, const ShortLine& track_line) {
  return joined_title_line(cue_line, prefix_span(cue_line), track_line, title_span(track_line));
}

void retitle(ShortLine& line, const ShortLine& track_line) {
  Span prefix = prefix_span(line);
  Span title = title_span(track_line);
  if (prefix.length() == 0 || title.length() == 0) return;
  line.length = static_cast<uint8_t>(prefix.to);  // the prefix is where it stands already
  append(line, text_in(track_line, title));
  append(line, double_quote);
}

ShortLine retitled_line(const ShortLine& cue_line, const ShortLine& track_line) {
  ShortLine line = cue_line;
  retitle(line, track_line);
  return line;
}

// Both stages test for the end before each line, so a sheet without a FILE line ends the header
// stage at its end, and no stage adds a line the sheet did not have.
void copy_header(LineFile& backup, LineFile& new_sheet) {
  bool first_line = true;
  while (!at_end_guarded(backup)) {
    ShortLine line = read_guarded(backup);
    write_guarded(new_sheet, line);
    // A byte order mark before the sheet's first line is copied, and passed over by the test.
    if (is_file_line(line, first_line ? text_start(line) : 0)) return;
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
      if (first_track_line) drop_byte_order_mark(track_line);
      first_track_line = false;
      retitle(line, track_line);
    }
    write_guarded(new_sheet, line);
  }
}
