#include "retitler/cue_lines.h"

namespace {

constexpr char space = ' ';
constexpr char double_quote = '"';
constexpr char single_quote = '\'';
constexpr std::string_view title_keyword = "TITLE";
constexpr std::string_view performer_keyword = "PERFORMER";

// Whether the first non-blank bytes are `first`, then `second` unless 0, in either case.
bool starts_with(const ShortLine& line, char first, char second = 0) {
  int at = leading_blanks(line);
  if (at == line.length || !is_letter(line.bytes[at], first)) return false;
  return second == 0 || (at + 1 < line.length && is_letter(line.bytes[at + 1], second));
}

// The line's first word: its bytes from the first non-blank one up to a blank or the end.
std::string_view first_word(const ShortLine& line) {
  std::string_view text = text_tail(text_of(line), static_cast<size_t>(leading_blanks(line)));
  size_t end = 0;
  while (end < text.size() && !is_blank(text[end]))
    ++end;
  return text_head(text, end);
}

// Appends the value and a closing double quote; the value's own double quotes become single
// ones, which every cue reader takes as text.
void append_quoted_value(ShortLine& line, std::string_view value) {
  for (char byte : value)
    append(line, byte == double_quote ? single_quote : byte);
  append(line, double_quote);
}

}  // namespace

int first_non_blank(const ShortLine& line) {
  int at = leading_blanks(line);
  return at < line.length ? at + 1 : 0;
}

bool is_header_end(const ShortLine& line) {
  return starts_with(line, 'F');
}

bool is_file_line(const ShortLine& line) {
  return starts_with(line, 'F', 'I');
}

bool is_track_line(const ShortLine& line) {
  return starts_with(line, 'T', 'R');
}

bool is_title_line(const ShortLine& line) {
  return starts_with(line, 'T', 'I');
}

bool is_performer_line(const ShortLine& line) {
  return starts_with(line, 'P', 'E');
}

LineRole walk_line(SheetWalk& walk, const ShortLine& line) {
  using Stage = SheetWalk::Stage;
  const bool first_line = walk.first_line;
  walk.first_line = false;
  switch (walk.stage) {
    case Stage::header:
      // A byte order mark before the sheet's first line is passed over by the test.
      if (!is_header_end(first_line ? past_byte_order_mark(line) : line)) return LineRole::header;
      walk.stage = Stage::album;
      return LineRole::header_end;
    case Stage::album:
      // Some sheets name the file first: the album's lines follow the FILE line.
      if (!is_track_line(line)) return LineRole::album;
      break;
    case Stage::track:
    case Stage::between_tracks:
      if (is_track_line(line)) break;
      if (is_file_line(line)) {
        // A TITLE between a FILE line and the next TRACK line is the file's, not a track's.
        walk.stage = Stage::between_tracks;
        return LineRole::other;
      }
      if (walk.stage == Stage::track && !walk.title_seen && is_title_line(line)) {
        walk.title_seen = true;
        return LineRole::title;
      }
      if (walk.stage == Stage::track && !walk.performer_seen && is_performer_line(line)) {
        walk.performer_seen = true;
        return LineRole::performer;
      }
      return LineRole::other;
  }
  walk.stage = Stage::track;
  walk.title_seen = false;
  walk.performer_seen = false;
  return LineRole::track;
}

std::string_view line_value(const ShortLine& line) {
  std::string_view text = text_of(line);
  size_t quote = text.find(double_quote);
  if (quote != std::string_view::npos) {
    size_t closing = text.find(double_quote, quote + 1);
    return text_part(text, quote + 1,
                     closing == std::string_view::npos ? closing : closing - quote - 1);
  }
  size_t word_end = static_cast<size_t>(leading_blanks(line)) + first_word(line).size();
  return trimmed(text_tail(text, word_end));
}

namespace {

ShortLine rebuild_value_line(const ShortLine& line, std::string_view keyword,
                             std::string_view value, bool* rebuilt_it) {
  if (rebuilt_it != nullptr) *rebuilt_it = false;
  int quote = find_byte<double_quote>(line, 0);
  ShortLine rebuilt;
  if (quote < line.length) {
    append(rebuilt, text_head(text_of(line), static_cast<size_t>(quote) + 1));
  } else if (equals_in_either_case(first_word(line), keyword)) {
    append(rebuilt,
           text_head(text_of(line), static_cast<size_t>(leading_blanks(line)) + keyword.size()));
    append(rebuilt, space);
    append(rebuilt, double_quote);
  } else {
    return line;  // no double quote to keep and no keyword to put one behind: as it was
  }
  append_quoted_value(rebuilt, value);
  if (rebuilt_it != nullptr) *rebuilt_it = true;
  return rebuilt;
}

ShortLine new_value_line(std::string_view indent, std::string_view keyword,
                         std::string_view value) {
  ShortLine line = short_line(indent);
  append(line, keyword);
  append(line, space);
  append(line, double_quote);
  append_quoted_value(line, value);
  return line;
}

}  // namespace

ShortLine rebuild_title_line(const ShortLine& cue_line, std::string_view title, bool* rebuilt) {
  return rebuild_value_line(cue_line, title_keyword, title, rebuilt);
}

ShortLine rebuild_performer_line(const ShortLine& cue_line, std::string_view performer,
                                 bool* rebuilt) {
  return rebuild_value_line(cue_line, performer_keyword, performer, rebuilt);
}

ShortLine new_title_line(std::string_view indent, std::string_view title) {
  return new_value_line(indent, title_keyword, title);
}

ShortLine new_performer_line(std::string_view indent, std::string_view performer) {
  return new_value_line(indent, performer_keyword, performer);
}
