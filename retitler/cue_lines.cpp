#include "retitler/cue_lines.h"

namespace {

constexpr char space = ' ';
constexpr char double_quote = '"';
constexpr char single_quote = '\'';
constexpr std::string_view title_keyword = "TITLE";
constexpr std::string_view performer_keyword = "PERFORMER";

using cue_lines_detail::line_start;
using cue_lines_detail::LineStart;

// Whether the line starts with `first`, then `second` unless 0; both are lower-case letters.
bool starts_with(const ShortLine& line, char first, char second = 0) {
  const LineStart start = line_start(line);
  return start.first == first && (second == 0 || start.second == second);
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
  const int from = line.length;
  append(line, value);
  for (int at = find_byte<double_quote>(line, from); at < line.length;
       at = find_byte<double_quote>(line, at + 1)) {
    line.bytes[at] = single_quote;
  }
  append(line, double_quote);
}

}  // namespace

int first_non_blank(const ShortLine& line) {
  int at = leading_blanks(line);
  return at < line.length ? at + 1 : 0;
}

bool is_header_end(const ShortLine& line) {
  return starts_with(line, 'f');
}

bool is_file_line(const ShortLine& line) {
  return starts_with(line, 'f', 'i');
}

bool is_track_line(const ShortLine& line) {
  return starts_with(line, 't', 'r');
}

bool is_title_line(const ShortLine& line) {
  return starts_with(line, 't', 'i');
}

bool is_performer_line(const ShortLine& line) {
  return starts_with(line, 'p', 'e');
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
  // One line returned on every path, built in the caller's place: no 256-byte slot is copied.
  ShortLine rebuilt;
  if (quote < line.length) {
    append(rebuilt, text_head(text_of(line), static_cast<size_t>(quote) + 1));
  } else if (equals_in_either_case(first_word(line), keyword)) {
    append(rebuilt,
           text_head(text_of(line), static_cast<size_t>(leading_blanks(line)) + keyword.size()));
    append(rebuilt, space);
    append(rebuilt, double_quote);
  } else {
    append(rebuilt, text_of(line));  // no double quote to keep and no keyword: as it was
    return rebuilt;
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
