#include "retitler/track_list.h"

#include "retitler/cue_lines.h"
#include "retitler/guarded_io.h"

namespace {

constexpr char space = ' ';
constexpr char tab = 9;
constexpr char backslash = '\\';
constexpr std::string_view record_mark = "# xmcd";
constexpr std::string_view record_title_key = "TTITLE";
constexpr uint32_t highest_record_index = 0xFFFFFFFE;  // its row count still fits

bool is_digit(char byte) {
  return byte >= '0' && byte <= '9';
}

bool is_letter(char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

bool is_blank_line(std::string_view text) {
  return trimmed(text).empty();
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

// A part of a line, 0-based from `from` up to, not including, `to`.
struct Span {
  int from = 0;
  int to = 0;
  int length() const { return to - from; }
};

std::string_view text_in(const ShortLine& line, Span span) {
  return std::string_view(line.bytes + span.from, static_cast<size_t>(span.length()));
}

// A field of a list line: from `from` up to the next tab or the line's end.
Span field_from(const ShortLine& list_line, int from) {
  return Span{from, find_byte<tab>(list_line, from)};
}

// The title's place in a list line; empty when the line holds none.
Span title_span(const ShortLine& list_line) {
  int first_tab = find_byte<tab>(list_line, 0);
  Span title = field_from(list_line, first_tab < list_line.length ? first_tab + 1 : 0);
  if (title.to < list_line.length && is_track_length(text_in(list_line, title))) {
    Span next = field_from(list_line, title.to + 1);
    if (next.length() == 0) return next;  // the length's title cell is empty
    if (!is_track_length(text_in(list_line, next))) return next;
  }
  return title;
}

// The title of a numbered line without tabs: `rest` trimmed, a length at its end taken off:
// "(4:12)", "[4:12]", or "4:12" after a blank.
std::string_view without_length(std::string_view rest) {
  std::string_view text = trimmed(rest);
  if (text.empty()) return text;
  const char last = text.back();
  if (last == ')' || last == ']') {
    size_t open = text.rfind(last == ')' ? '(' : '[');
    if (open != std::string_view::npos &&
        is_track_length(text_part(text, open + 1, text.size() - open - 2))) {
      return trimmed(text_head(text, open));
    }
    return text;
  }
  size_t blank = text.find_last_of(" \t");
  if (blank != std::string_view::npos && is_track_length(text_tail(text, blank + 1))) {
    return trimmed(text_head(text, blank));
  }
  return text;
}

// The separator after a position in a line without tabs: ".", ")" or two blanks or more. How
// long it is; 0 when there is none.
size_t separator_length(std::string_view rest) {
  if (!rest.empty() && (rest[0] == '.' || rest[0] == ')')) return 1;
  size_t blanks = 0;
  while (blanks < rest.size() && is_blank(rest[blanks]))
    ++blanks;
  return blanks >= 2 ? blanks : 0;
}

// A record's line "TTITLEn=value": its index n and its value. False for any other line. An index
// beyond any disc's is taken as the highest there can be, so that the count of rows says so.
bool record_title(std::string_view line, uint32_t* index, std::string_view* value) {
  if (text_head(line, record_title_key.size()) != record_title_key) return false;
  size_t at = record_title_key.size();
  size_t digits = digits_at(line, at, ShortLine::capacity);
  if (digits == 0 || at + digits >= line.size() || line[at + digits] != '=') return false;
  uint64_t number = 0;
  for (size_t i = 0; i < digits; ++i) {
    number = number * 10 + static_cast<uint64_t>(line[at + i] - '0');
    if (number > highest_record_index) number = highest_record_index;
  }
  *index = static_cast<uint32_t>(number);
  *value = text_tail(line, at + digits + 1);
  return true;
}

// A record's value as text: "\n" and "\t" become a space, "\\" a backslash.
ShortLine decoded_value(const ShortLine& raw) {
  ShortLine text;
  for (int at = 0; at < raw.length; ++at) {
    char byte = raw.bytes[at];
    if (byte == backslash && at + 1 < raw.length) {
      char next = raw.bytes[at + 1];
      if (next == 'n' || next == 't' || next == backslash) {
        append(text, next == backslash ? backslash : space);
        ++at;
        continue;
      }
    }
    append(text, byte);
  }
  return text;
}

// The next line of the list, a byte order mark before its first line passed over.
ShortLine next_list_line(RowReader& reader, LineFile& list) {
  ShortLine line = read_guarded(list);
  if (reader.first_line) line = past_byte_order_mark(line);
  reader.first_line = false;
  return line;
}

// A row and whether its title may end inside a character: it was cut at a line's 255 bytes.
struct Row {
  ShortLine title;
  bool ends_at_a_cut = false;
};

Row next_record_row(RowReader& reader, LineFile& list) {
  ShortLine raw;
  size_t offered = 0;
  bool last_piece_cut = false;
  uint32_t index = 0;
  std::string_view value;
  while (record_has_rows_left(reader, list)) {
    record_title(text_of(reader.held), &index, &value);
    if (index != reader.next_row) break;  // a later row's: this one is complete
    append(raw, value);                   // a long title goes on over several lines
    offered += value.size();
    last_piece_cut = reader.held.length == ShortLine::capacity;
    reader.holding = false;
  }
  ++reader.next_row;
  return {decoded_value(raw), offered > ShortLine::capacity || last_piece_cut};
}

// A line's title by the tab rule, and whether it reaches the end of a line that may have been
// cut.
Row tab_row(const ShortLine& list_line) {
  Span span = title_span(list_line);
  return {short_line(text_in(list_line, span)), list_line.length == ShortLine::capacity &&
                                                    span.to == list_line.length &&
                                                    span.length() > 0};
}

// The rows of one possible shape of the list, counted as its lines go by.
struct Tally {
  uint32_t rows = 0;
  uint32_t titled_rows = 0;
  uint32_t artist_titles = 0;
  TextKindScan text;

  void add_row(const Row& row) {
    ++rows;
    const ShortLine& title = row.title;
    if (title.length == 0) return;
    ++titled_rows;
    if (artist_separator(text_of(title)) < title.length) ++artist_titles;
    scan_text_kind(text, text_of(title), row.ends_at_a_cut);
  }

  // Rows with no title, as many as a record's missing indexes.
  void add_untitled_rows(uint32_t count) { rows += count; }
};

ListSurvey survey_of(ListShape shape, const Tally& tally, bool marked_utf8) {
  ListSurvey survey;
  survey.shape = shape;
  survey.rows = tally.rows;
  survey.text = tally.text;
  survey.text.marked_utf8 = marked_utf8;
  survey.titled_rows = tally.titled_rows;
  survey.artist_titles = tally.artist_titles;
  return survey;
}

}  // namespace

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

Positions positions_at(std::string_view text) {
  Positions found;
  size_t letters = 0;
  while (letters < text.size() && is_letter(text[letters]))
    ++letters;
  if (letters > 2) return found;
  size_t digits = digits_at(text, letters, 3);
  if (digits == 0) return found;
  size_t number_end = letters + digits;
  // A disc and a track: the longer one first.
  if (number_end < text.size() && (text[number_end] == '-' || text[number_end] == '.')) {
    size_t track_digits = digits_at(text, number_end + 1, 3);
    if (track_digits > 0) found.lengths[found.count++] = number_end + 1 + track_digits;
  }
  found.lengths[found.count++] = number_end;
  return found;
}

ShortLine track_title(const ShortLine& list_line) {
  return tab_row(list_line).title;
}

bool is_numbered_row(const ShortLine& list_line) {
  int first_tab = find_byte<tab>(list_line, 0);
  if (first_tab == list_line.length) return false;
  std::string_view field = trimmed(text_head(text_of(list_line), static_cast<size_t>(first_tab)));
  Positions positions = positions_at(field);
  for (int i = 0; i < positions.count; ++i) {
    size_t length = positions.lengths[i];
    if (field.size() == length || (field.size() == length + 1 && field[length] == '.')) {
      return true;
    }
  }
  return false;
}

bool is_position_row(const ShortLine& list_line, ShortLine* title, bool* reaches_the_end) {
  std::string_view text = text_of(list_line);
  while (!text.empty() && is_blank(text.front()))
    text.remove_prefix(1);
  Positions positions = positions_at(text);
  for (int i = 0; i < positions.count; ++i) {
    std::string_view rest = text_tail(text, positions.lengths[i]);
    size_t separator = separator_length(rest);
    if (separator == 0) continue;
    std::string_view found = without_length(text_tail(rest, separator));
    *title = short_line(found);
    if (reaches_the_end != nullptr) {
      *reaches_the_end = !found.empty() && found.data() + found.size() == text.data() + text.size();
    }
    return true;
  }
  return false;
}

size_t artist_separator(std::string_view title) {
  size_t found = title.find(artist_separator_text);
  if (found == std::string_view::npos) return title.size();
  if (title.find(artist_separator_text, found + 1) != std::string_view::npos) return title.size();
  return found;
}

bool record_has_rows_left(RowReader& reader, LineFile& list) {
  while (!reader.holding) {
    if (at_end_guarded(list)) return false;
    ShortLine line = next_list_line(reader, list);
    uint32_t index = 0;
    std::string_view value;
    if (!record_title(text_of(line), &index, &value)) continue;  // every other line is ignored
    if (index < reader.next_row) {
      reader.out_of_order = true;  // a row already given: its value comes too late
      continue;
    }
    reader.held = line;
    reader.holding = true;
  }
  return true;
}

ShortLine next_row_title(RowReader& reader, LineFile& list) {
  if (reader.shape == ListShape::record) return next_record_row(reader, list).title;
  while (!at_end_guarded(list)) {
    ShortLine line = next_list_line(reader, list);
    ShortLine title;
    switch (reader.shape) {
      case ListShape::numbered:
        if (is_numbered_row(line)) return track_title(line);
        break;
      case ListShape::numbered_without_tabs:
        if (is_position_row(line, &title)) return title;
        break;
      case ListShape::plain:
        if (is_blank_line(text_of(line))) {
          if (reader.rows_started) return ShortLine{};
          break;
        }
        reader.rows_started = true;
        return track_title(line);
      case ListShape::record:
        break;
    }
  }
  return ShortLine{};
}

ListSurvey survey_list(LineFile& list) {
  RowReader reader;
  if (at_end_guarded(list)) return ListSurvey{};
  ShortLine first = read_guarded(list);
  const bool marked_utf8 = starts_with_byte_order_mark(first);
  first = past_byte_order_mark(first);
  reader.first_line = false;

  if (text_head(text_of(first), record_mark.size()) == record_mark) {
    reader.shape = ListShape::record;
    Tally tally;
    uint32_t index = 0;
    std::string_view value;
    while (record_has_rows_left(reader, list)) {
      // Missing indexes are counted at once: an index may be as high as it likes.
      record_title(text_of(reader.held), &index, &value);
      if (index > reader.next_row) {
        tally.add_untitled_rows(index - reader.next_row);
        reader.next_row = index;
      }
      tally.add_row(next_record_row(reader, list));
    }
    ListSurvey survey = survey_of(ListShape::record, tally, marked_utf8);
    survey.out_of_order = reader.out_of_order;
    return survey;
  }

  // Every other shape is told from all the lines: each possible one is counted as they go by.
  Tally numbered, positions, plain;
  bool positions_possible = true;
  uint32_t blank_rows_waiting = 0;  // blank lines in a plain list: rows if a title follows
  // Once a line is numbered, only the numbered lines matter: the other shapes are no longer
  // counted.
  for (ShortLine line = first;; line = read_guarded(list)) {
    if (is_numbered_row(line)) numbered.add_row(tab_row(line));
    if (numbered.rows == 0) {
      if (find_byte<tab>(line, 0) < line.length) positions_possible = false;  // not that shape
      if (!is_blank_line(text_of(line))) {
        Row row;
        bool reaches_the_end = false;
        if (positions_possible && is_position_row(line, &row.title, &reaches_the_end)) {
          row.ends_at_a_cut = reaches_the_end && line.length == ShortLine::capacity;
          positions.add_row(row);
        } else {
          positions_possible = false;
        }
        for (; blank_rows_waiting > 0; --blank_rows_waiting)
          plain.add_row(Row{});
        plain.add_row(tab_row(line));
      } else if (plain.rows > 0) {
        ++blank_rows_waiting;
      }
    }
    if (at_end_guarded(list)) break;
  }
  if (numbered.rows > 0) return survey_of(ListShape::numbered, numbered, marked_utf8);
  if (positions_possible && positions.rows > 0) {
    return survey_of(ListShape::numbered_without_tabs, positions, marked_utf8);
  }
  return survey_of(ListShape::plain, plain, marked_utf8);
}
