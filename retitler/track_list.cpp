#include "retitler/track_list.h"

#include "retitler/guarded_io.h"
#include "retitler/text.h"
#include "retitler/track_lengths.h"

namespace {

constexpr char space = ' ';
constexpr char tab = 9;
constexpr char backslash = '\\';
constexpr std::string_view record_mark = "# xmcd";
constexpr std::string_view record_title_key = "TTITLE";
constexpr uint32_t highest_record_index = 0xFFFFFFFE;  // its row count still fits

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

// A field of a list line: from `from` up to the next tab or the line's end. A few instructions,
// taken for every field of every list line: put inline.
[[gnu::always_inline]] inline Span field_from(const ShortLine& list_line, int from) {
  return Span{from, find_byte<tab>(list_line, from)};
}

// The title's place in a list line; empty when the line holds none.
Span title_span(const ShortLine& list_line) {
  const int first_tab = find_byte<tab>(list_line, 0);
  if (first_tab == list_line.length) return Span{0, list_line.length};  // one field: the title
  Span title = field_from(list_line, first_tab + 1);
  if (title.to < list_line.length && is_track_length(text_in(list_line, title))) {
    Span next = field_from(list_line, title.to + 1);
    if (next.length() == 0) return next;  // the length's title cell is empty
    if (!is_track_length(text_in(list_line, next))) return next;
  }
  return title;
}

// The title of a numbered line without tabs: `rest` trimmed, a length at its end taken off:
// "(4:12)", "[4:12]", or "4:12" after a blank.
// `length`, when given, is the length taken off (empty when there was none).
std::string_view without_length(std::string_view rest, std::string_view* length = nullptr) {
  std::string_view text = trimmed(rest);
  if (length != nullptr) *length = {};
  if (text.empty()) return text;
  const char last = text.back();
  if (last == ')' || last == ']') {
    size_t open = text.rfind(last == ')' ? '(' : '[');
    std::string_view inside = text_part(text, open + 1, text.size() - open - 2);
    if (open != std::string_view::npos && is_track_length(inside)) {
      if (length != nullptr) *length = inside;
      return trimmed(text_head(text, open));
    }
    return text;
  }
  size_t blank = text.find_last_of(" \t");
  if (blank != std::string_view::npos && is_track_length(text_tail(text, blank + 1))) {
    if (length != nullptr) *length = text_tail(text, blank + 1);
    return trimmed(text_head(text, blank));
  }
  return text;
}

// Gives the row the length `text` reads as, if it reads as one.
void take_length(ListRow& row, std::string_view text) {
  row.has_length = !text.empty() && track_length_frames(text, &row.length);
}

// A numbered row's length: the last of its fields after the first that is a track length.
void take_last_length_field(ListRow& row, const ShortLine& line) {
  for (int from = find_byte<tab>(line, 0); from < line.length;) {
    const Span field = field_from(line, from + 1);
    uint32_t frames = 0;
    if (track_length_frames(text_in(line, field), &frames)) {
      row.has_length = true;
      row.length = frames;
    }
    from = field.to;
  }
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

// A line's bytes copied into `to`, up to its length only: a ShortLine's assignment copies all 256.
void copy_line(ShortLine& to, const ShortLine& from) {
  to.length = 0;
  append(to, text_of(from));
}

// A row with no title, performer or length, its lines' bytes left as they are.
void clear_row(ListRow& row) {
  row.title.length = 0;
  row.performer.length = 0;
  row.ends_at_a_cut = false;
  row.performer_ends_at_a_cut = false;
  row.has_length = false;
  row.length = 0;
}

void copy_row(ListRow& to, const ListRow& from) {
  copy_line(to.title, from.title);
  copy_line(to.performer, from.performer);
  to.ends_at_a_cut = from.ends_at_a_cut;
  to.performer_ends_at_a_cut = from.performer_ends_at_a_cut;
  to.has_length = from.has_length;
  to.length = from.length;
}

// A line's title by the tab rule, and whether it reaches the end of a line that may have been
// cut, written into `row`.
void tab_row(const ShortLine& list_line, ListRow& row, bool line_cut) {
  Span span = title_span(list_line);
  clear_row(row);
  append(row.title, text_in(list_line, span));
  row.ends_at_a_cut = line_cut && span.to == list_line.length && span.length() > 0;
}

// The completed row, to be filled in place.
ListRow& one_row(CompletedRows& completed) {
  completed.has_row = true;
  return completed.row;
}

// A record's comment line "#<blanks>183": a frame offset.
bool record_offset(std::string_view line, uint32_t* offset) {
  if (line.empty() || line[0] != '#') return false;
  std::string_view number = trimmed(text_tail(line, 1));
  size_t digits = digits_at(number, 0, 9);
  if (digits == 0 || digits != number.size()) return false;
  uint32_t value = 0;
  for (char digit : number)
    value = value * 10 + static_cast<uint32_t>(digit - '0');
  *offset = value;
  return true;
}

// A record's comment lines before its keys: "# Track frame offsets:", the offsets a line each,
// and "# Disc length: 3175 seconds".
void walk_record_comment(RecordTimes& walk, std::string_view line) {
  using Offsets = RecordTimes::Offsets;
  uint32_t offset = 0;
  if (walk.offsets_read == Offsets::reading) {
    if (record_offset(line, &offset)) {
      if (walk.offset_count < RecordTimes::most_offsets) walk.offsets[walk.offset_count] = offset;
      ++walk.offset_count;
      return;
    }
    walk.offsets_read = Offsets::read;
  }
  if (line.empty() || line[0] != '#') return;
  std::string_view text = trimmed(text_tail(line, 1));
  if (walk.offsets_read == Offsets::before && text.starts_with("Track frame offsets")) {
    walk.offsets_read = Offsets::reading;
  } else if (text.starts_with("Disc length:")) {
    std::string_view seconds = trimmed(text_tail(text, 12));
    size_t digits = digits_at(seconds, 0, seconds.size());
    uint64_t value = 0;  // leading zeros and all; past a day's worth it is no disc's
    for (size_t at = 0; at < digits && value <= 86400; ++at)
      value = value * 10 + static_cast<uint64_t>(seconds[at] - '0');
    walk.disc_length = value <= 86400 ? static_cast<uint32_t>(value) * frames_per_second : 0;
  }
}

// A record's row once its TTITLE lines are all read, with its length where the offsets give it.
void joined_row(const ListWalk& walk, ListRow& row) {
  clear_row(row);
  row.title = decoded_value(walk.joined);
  row.ends_at_a_cut = walk.offered > ShortLine::capacity || walk.last_piece_cut;
}

// Each walk_*_line below is given `completed` with no row and counts of 0.
void walk_record_line(ListWalk& walk, const ShortLine& line, CompletedRows& completed) {
  uint32_t index = 0;
  std::string_view value;
  if (!record_title(text_of(line), &index, &value)) {
    walk_record_comment(walk.times, text_of(line));
    return;
  }
  if (walk.times.offsets_read == RecordTimes::Offsets::reading) {
    walk.times.offsets_read = RecordTimes::Offsets::read;
  }
  if (walk.joining && index == walk.index) {
    append(walk.joined, value);  // a long title goes on over several lines
  } else if (index < walk.index) {
    walk.out_of_order = true;  // a row already given: its value comes too late
    return;
  } else {
    if (walk.joining) {
      joined_row(walk, one_row(completed));
      completed.untitled_after = index - walk.index - 1;  // the indexes missing between
    } else {
      completed.untitled_before = index - walk.index;  // the indexes missing before the first
    }
    walk.joining = true;
    walk.index = index;
    walk.joined = short_line(value);
    walk.offered = 0;
  }
  walk.offered += value.size();
  walk.last_piece_cut = walk.line_cut;
}

void walk_plain_line(ListWalk& walk, const ShortLine& line, CompletedRows& completed) {
  if (is_blank_text(text_of(line))) {
    if (walk.rows_started) ++walk.blank_rows_waiting;
    return;
  }
  walk.rows_started = true;
  tab_row(line, one_row(completed), walk.line_cut);
  completed.untitled_before = walk.blank_rows_waiting;
  walk.blank_rows_waiting = 0;
}

// A numbered line's row: a catalogue's artist cell, a table's Artist and Title cells, or the
// title by the tab rule.
// Whether a cell of a line that was cut at 255 bytes runs to the cut: it may end inside a
// character.
bool reaches_a_cut(const ListWalk& walk, const ShortLine& line, std::string_view cell) {
  return walk.line_cut && !cell.empty() && cell.end() == text_of(line).end();
}

void numbered_row(const ListWalk& walk, const ShortLine& line, ListRow& row) {
  clear_row(row);
  if (artist_cell_row(line, &row.title, &row.performer)) {
    row.ends_at_a_cut = reaches_a_cut(walk, line, cell_of(line, 2));
    return;
  }
  if (walk.header.artist_cell == no_cell) return tab_row(line, row, walk.line_cut);
  // A table with an Artist column: its title is the cell under Title.
  std::string_view performer = cell_of(line, walk.header.artist_cell);
  std::string_view title = cell_of(line, walk.header.title_cell);
  row.performer = short_line(performer);
  row.performer_ends_at_a_cut = reaches_a_cut(walk, line, performer);
  row.title = short_line(title);
  row.ends_at_a_cut = reaches_a_cut(walk, line, title);
}

void walk_numbered_line(ListWalk& walk, const ShortLine& line, CompletedRows& completed) {
  // Both a row and a table's header have a tab: most lines of most other lists have none.
  if (find_byte<tab>(line, 0) == line.length) return;
  if (is_numbered_row(line)) {
    ListRow& row = one_row(completed);
    numbered_row(walk, line, row);
    take_last_length_field(row, line);
    return;
  }
  TableHeader header;
  if (table_header(line, &header)) walk.header = header;  // a new table, its own cells
}

// A position alone on a line: 1 to 3 digits, perhaps a dot, blanks around. Its number, or 0.
uint32_t position_alone(const ShortLine& line) {
  // Most lines of most lists start with no digit at all: those are told at their first byte.
  const int first = leading_blanks(line);
  if (first == line.length || !is_digit(line.bytes[first])) return 0;
  std::string_view text = trimmed(text_of(line));
  size_t digits = digits_at(text, 0, 3);
  if (digits == 0 ||
      !(text.size() == digits || (text.size() == digits + 1 && text.back() == '.'))) {
    return 0;
  }
  uint32_t number = 0;
  for (size_t at = 0; at < digits; ++at)
    number = number * 10 + static_cast<uint32_t>(text[at] - '0');
  return number == 0 ? 0 : number;
}

void hand_back_held(ListWalk& walk, CompletedRows& completed) {
  if (!walk.holding) return;
  walk.holding = false;
  copy_row(one_row(completed), walk.held);
}

void walk_one_field_line(ListWalk& walk, const ShortLine& line, CompletedRows& completed) {
  if (is_blank_text(text_of(line))) return;
  if (const uint32_t number = position_alone(line); number > 0) {
    walk.position_waiting = true;  // a position right after another replaces it
    walk.position = number;
    return hand_back_held(walk, completed);
  }
  if (!walk.position_waiting) {
    // Passed over ("lyrics", "buy track", ...), but for a length alone after a title line that
    // had none.
    if (walk.holding && !walk.held.has_length) take_length(walk.held, trimmed(text_of(line)));
    return;
  }
  walk.position_waiting = false;
  // Numbered 1, 2, 3, ..., or back to 1 for a second disc.
  if (walk.position != walk.last_position + 1 && walk.position != 1) walk.shape_holds = false;
  walk.last_position = walk.position;
  hand_back_held(walk, completed);
  clear_row(walk.held);
  std::string_view length;
  std::string_view title = without_length(text_of(line), &length);
  append(walk.held.title, title);
  take_length(walk.held, length);
  walk.held.ends_at_a_cut = reaches_a_cut(walk, line, title);
  walk.holding = true;
}

void walk_position_line(ListWalk& walk, const ShortLine& line, CompletedRows& completed) {
  if (find_byte<tab>(line, 0) < line.length) walk.shape_holds = false;
  if (is_blank_text(text_of(line))) return;
  ListRow& row = completed.row;
  clear_row(row);
  bool reaches_the_end = false;
  std::string_view length;
  if (!is_position_row(line, &row.title, &reaches_the_end, &length)) {
    walk.shape_holds = false;
    return;
  }
  take_length(row, length);
  row.ends_at_a_cut = reaches_the_end && walk.line_cut;
  completed.has_row = true;
}

// The line as the list's shape reads it. Put into walk_list_line, its one caller: every list
// line is walked by each shape the list may have, so one call a walk is all it costs.
[[gnu::always_inline]] inline void walk_shape_line(ListWalk& walk, const ShortLine& line,
                                                   CompletedRows& completed) {
  switch (walk.shape) {
    case ListShape::numbered:
      return walk_numbered_line(walk, line, completed);
    case ListShape::one_field_a_line:
      return walk_one_field_line(walk, line, completed);
    case ListShape::numbered_without_tabs:
      return walk_position_line(walk, line, completed);
    case ListShape::plain:
      return walk_plain_line(walk, line, completed);
    case ListShape::record:
      return walk_record_line(walk, line, completed);
  }
}

void clear_completed(CompletedRows& completed) {
  completed.untitled_before = 0;
  completed.has_row = false;
  completed.untitled_after = 0;
}

// The rows of one possible shape of the list, counted as its lines go by.
// What the rows of one possible shape of the list hold, counted as its lines go by.
struct Tally {
  ListSurvey survey;

  void add(const CompletedRows& completed) {
    survey.rows += completed.untitled_before + completed.untitled_after;
    if (completed.has_row) add_row(completed.row);
  }

  void add_row(const ListRow& row) {
    ++survey.rows;
    if (row.performer.length > 0) {
      ++survey.performers;
      scan_text_kind(survey.text, text_of(row.performer), row.performer_ends_at_a_cut);
    }
    if (row.has_length) ++survey.lengths;
    const std::string_view title = text_of(row.title);
    if (title.empty()) return;
    ++survey.titled_rows;
    if (artist_separator(row.title) < title.size()) ++survey.artist_titles;
    // Most titles start with no quote, straight or curly (its first byte 0xE2), nor with an "h"
    // as a link does: those need no closer look.
    const int first_byte = leading_blanks(row.title);
    const char first = first_byte < row.title.length ? row.title.bytes[first_byte] : 0;
    if ((first == '"' || first == '\xE2') && is_quoted_title(title)) ++survey.quoted_titles;
    if (first == 'h' && is_link(title)) ++survey.links;
    scan_text_kind(survey.text, title, row.ends_at_a_cut);
  }
};

ListSurvey survey_of(ListShape shape, const Tally& tally, bool marked_utf8) {
  ListSurvey survey = tally.survey;
  survey.shape = shape;
  survey.text.marked_utf8 = marked_utf8;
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
  while (letters < text.size() && is_ascii_letter(text[letters]))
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
  return short_line(text_in(list_line, title_span(list_line)));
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

bool is_position_row(const ShortLine& list_line, ShortLine* title, bool* reaches_the_end,
                     std::string_view* length) {
  std::string_view text = text_of(list_line);
  while (!text.empty() && is_blank(text.front()))
    text.remove_prefix(1);
  Positions positions = positions_at(text);
  for (int i = 0; i < positions.count; ++i) {
    std::string_view rest = text_tail(text, positions.lengths[i]);
    size_t separator = separator_length(rest);
    if (separator == 0) continue;
    std::string_view found = without_length(text_tail(rest, separator), length);
    *title = short_line(found);
    if (reaches_the_end != nullptr) {
      *reaches_the_end = !found.empty() && found.data() + found.size() == text.data() + text.size();
    }
    return true;
  }
  return false;
}

size_t artist_separator(const ShortLine& title) {
  const std::string_view text = text_of(title);
  // Most titles hold no "/" at all: those are told in one look at their bytes.
  if (find_byte<'/'>(title, 0) == title.length) return text.size();
  size_t found = text.find(artist_separator_text);
  if (found == std::string_view::npos) return text.size();
  if (text.find(artist_separator_text, found + 1) != std::string_view::npos) return text.size();
  return found;
}

ListWalk start_list_walk(ListShape shape) {
  ListWalk walk;
  walk.shape = shape;
  return walk;
}

void walk_list_line(ListWalk& walk, const ShortLine& list_line, CompletedRows& completed) {
  clear_completed(completed);
  walk.line_cut = list_line.length == ShortLine::capacity;  // a mark before it taken off or not
  if (walk.first_line) {
    // Only the first line is copied to pass over its mark: the others are walked as they are.
    walk.first_line = false;
    return walk_shape_line(walk, past_byte_order_mark(list_line), completed);
  }
  walk_shape_line(walk, list_line, completed);
}

void finish_list_walk(ListWalk& walk, CompletedRows& completed) {
  clear_completed(completed);
  if (walk.shape == ListShape::one_field_a_line) return hand_back_held(walk, completed);
  if (walk.shape != ListShape::record || !walk.joining) return;
  walk.joining = false;
  joined_row(walk, one_row(completed));
  ++walk.index;
}

ListRows start_list_rows(ListShape shape) {
  ListRows rows;
  rows.walk = start_list_walk(shape);
  return rows;
}

bool record_row_length(const RecordTimes& times, uint32_t index, uint32_t* frames) {
  const uint32_t count = times.offset_count;
  if (count > RecordTimes::most_offsets || index >= count) return false;
  const uint32_t start = times.offsets[index];
  const uint32_t end = index + 1 < count ? times.offsets[index + 1] : times.disc_length;
  if (end <= start) return false;
  *frames = end - start;
  return true;
}

ListRows start_list_rows_with_lengths(const ListSurvey& list) {
  ListRows rows = start_list_rows(list.shape);
  rows.record_lengths = list.shape == ListShape::record && list.lengths_usable;
  rows.record_times = list.record_times;
  return rows;
}

namespace {

// Counts a row next_row gives: a record's gets its length from the whole record's offsets.
void count_given(ListRows& rows, ListRow& row) {
  if (rows.record_lengths)
    row.has_length = record_row_length(rows.record_times, rows.given, &row.length);
  ++rows.given;
}

}  // namespace

const ListRow& next_row(ListRows& rows, LineFile& list) {
  CompletedRows& waiting = rows.waiting;
  // A row the walk completed is given where it lies; a row without a title is the one kept for
  // them, its counts and flags cleared: no 256-byte line is copied or zeroed.
  const auto untitled = [&]() -> const ListRow& {
    clear_row(rows.untitled);
    count_given(rows, rows.untitled);
    return rows.untitled;
  };
  for (;;) {
    if (waiting.untitled_before > 0) {
      --waiting.untitled_before;
      return untitled();
    }
    if (waiting.has_row) {
      waiting.has_row = false;
      count_given(rows, waiting.row);
      return waiting.row;
    }
    if (waiting.untitled_after > 0) {
      --waiting.untitled_after;
      return untitled();
    }
    if (rows.finished) {
      clear_row(rows.untitled);
      return rows.untitled;
    }
    ShortLine line;
    if (read_next_guarded(list, line)) {
      walk_list_line(rows.walk, line, waiting);
    } else {
      rows.finished = true;
      finish_list_walk(rows.walk, waiting);
    }
  }
}

ListSurvey survey_list(LineFile& list) {
  ShortLine line;  // each line in turn, read into the same slot
  if (!read_next_guarded(list, line)) return ListSurvey{};
  const bool marked_utf8 = starts_with_byte_order_mark(line);
  const bool record =
      text_head(text_of(past_byte_order_mark(line)), record_mark.size()) == record_mark;

  // Every shape the list may have is walked side by side; a record is known by its first line.
  // Once a line is numbered, only the numbered lines matter: the others are no longer walked.
  ListWalk numbered = start_list_walk(record ? ListShape::record : ListShape::numbered);
  ListWalk positions = start_list_walk(ListShape::numbered_without_tabs);
  ListWalk one_field = start_list_walk(ListShape::one_field_a_line);
  ListWalk plain = start_list_walk(ListShape::plain);
  Tally numbered_rows, position_rows, one_field_rows, plain_rows;
  CompletedRows completed;  // each walk's, a line at a time
  const auto walk = [&](ListWalk& shape_walk, Tally& tally, const ShortLine& line) {
    walk_list_line(shape_walk, line, completed);
    tally.add(completed);
  };
  for (;;) {
    walk(numbered, numbered_rows, line);
    if (numbered_rows.survey.rows == 0 && !record) {
      if (positions.shape_holds) walk(positions, position_rows, line);
      if (one_field.shape_holds) walk(one_field, one_field_rows, line);
      walk(plain, plain_rows, line);
    }
    if (!read_next_guarded(list, line)) break;
  }
  finish_list_walk(numbered, completed);
  numbered_rows.add(completed);
  finish_list_walk(one_field, completed);
  one_field_rows.add(completed);

  ListSurvey survey;
  if (record || numbered_rows.survey.rows > 0) {
    survey = survey_of(numbered.shape, numbered_rows, marked_utf8);
  } else if (positions.shape_holds && position_rows.survey.rows > 0) {
    survey = survey_of(ListShape::numbered_without_tabs, position_rows, marked_utf8);
  } else if (one_field.shape_holds && one_field_rows.survey.rows >= 2) {
    survey = survey_of(ListShape::one_field_a_line, one_field_rows, marked_utf8);
  } else {
    survey = survey_of(ListShape::plain, plain_rows, marked_utf8);
  }
  survey.out_of_order = numbered.out_of_order;
  if (record) {
    // A record's rows' lengths come from the whole record: its offsets may follow its titles.
    survey.record_times = numbered.times;
    survey.lengths_usable = numbered.times.offset_count == survey.rows;
    survey.lengths = 0;
    uint32_t frames = 0;
    for (uint32_t index = 0; survey.lengths_usable && index < survey.rows; ++index)
      survey.lengths += record_row_length(numbered.times, index, &frames) ? 1 : 0;
  }
  return survey;
}

bool titles_are_quoted(const ListSurvey& list) {
  const bool numbered_rows =
      list.shape == ListShape::numbered || list.shape == ListShape::numbered_without_tabs;
  return numbered_rows && list.titled_rows > 0 && list.quoted_titles == list.titled_rows;
}

void take_title(ShortLine& title, const ListRow& row, const ListSurvey& list) {
  if (row.title.length == 0 || !titles_are_quoted(list)) return assign(title, text_of(row.title));
  title = unquoted_title(text_of(row.title));
}
