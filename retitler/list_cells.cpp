#include "retitler/list_cells.h"

#include "retitler/text.h"

namespace {

constexpr char tab = '\t';
constexpr std::string_view straight_quote = "\"";
constexpr std::string_view left_quote = "\xE2\x80\x9C";   // U+201C
constexpr std::string_view right_quote = "\xE2\x80\x9D";  // U+201D
constexpr std::string_view en_dash = "\xE2\x80\x93";      // U+2013
constexpr std::string_view medley_joint = " / ";

bool starts_with(std::string_view text, std::string_view start) {
  return text_head(text, start.size()) == start;
}

// The length of the opening quote `text` starts with; 0 for none.
size_t opening_quote_at(std::string_view text) {
  if (starts_with(text, straight_quote)) return straight_quote.size();
  if (starts_with(text, left_quote)) return left_quote.size();
  return 0;
}

// Where the first closing quote at or after `from` stands, and its length; npos for none.
size_t closing_quote_from(std::string_view text, size_t from, size_t* length) {
  size_t straight = text.find(straight_quote, from), right = text.find(right_quote, from);
  if (straight < right) {
    *length = straight_quote.size();
    return straight;
  }
  *length = right_quote.size();
  return right;
}

// A name mark's length at `at`: a `*` right after a name, or a blank and a number in brackets.
size_t name_mark_at(std::string_view names, size_t at) {
  if (names[at] == '*') return at > 0 && !is_blank(names[at - 1]) ? 1 : 0;
  if (names[at] != ' ' || at + 1 >= names.size() || names[at + 1] != '(') return 0;
  size_t digits = digits_at(names, at + 2, names.size());
  size_t close = at + 2 + digits;
  if (digits == 0 || close >= names.size() || names[close] != ')') return 0;
  return close + 1 - at;
}

bool ends_a_name(std::string_view names, size_t at) {
  return at == names.size() || is_blank(names[at]) || names[at] == ',' || names[at] == '/' ||
         names[at] == '&';
}

// The cells of a line, one at a time: from `from` up to the next tab or the line's end; `from`
// past the line's end then. Taken for every cell of every numbered line: put inline.
[[gnu::always_inline]] inline std::string_view cell_from(const ShortLine& line, size_t* from) {
  const size_t start = *from;
  if (start >= line.length) {
    *from = static_cast<size_t>(line.length) + 1;
    return {};
  }
  const size_t end = static_cast<size_t>(find_byte<tab>(line, static_cast<int>(start)));
  *from = end + 1;
  return text_part(text_of(line), start, end - start);
}

}  // namespace

bool is_quoted_title(std::string_view title) {
  std::string_view text = trimmed(title);
  size_t opening = opening_quote_at(text);
  size_t closing_length = 0;
  return opening > 0 &&
         closing_quote_from(text, opening, &closing_length) != std::string_view::npos;
}

ShortLine unquoted_title(std::string_view title) {
  std::string_view text = trimmed(title);
  ShortLine unquoted;
  for (;;) {
    size_t opening = opening_quote_at(text), closing_length = 0;
    size_t closing = closing_quote_from(text, opening, &closing_length);
    if (opening == 0 || closing == std::string_view::npos) break;
    if (unquoted.length > 0) append(unquoted, medley_joint);
    append(unquoted, trimmed(text_part(text, opening, closing - opening)));
    text = text_tail(text, closing + closing_length);
    // A medley: " / " and the next song's quoted title, if that is closed too.
    if (!starts_with(text, medley_joint)) break;
    text = text_tail(text, medley_joint.size());
  }
  return unquoted;
}

bool artist_cell_row(const ShortLine& list_line, ShortLine* title, ShortLine* performer) {
  std::string_view line = text_of(list_line);
  size_t from = 0;
  cell_from(list_line, &from);  // the position
  if (from > line.size()) return false;
  std::string_view artist = cell_from(list_line, &from);
  if (from > line.size()) return false;
  std::string_view third = trimmed(cell_from(list_line, &from));
  while (!artist.empty() && is_blank(artist.back()))
    artist.remove_suffix(1);
  if (third.empty() || artist.size() < en_dash.size() + 1 ||
      text_tail(artist, artist.size() - en_dash.size()) != en_dash ||
      !is_blank(artist[artist.size() - en_dash.size() - 1])) {
    return false;
  }
  *title = short_line(third);
  *performer = without_name_marks(trimmed(text_head(artist, artist.size() - en_dash.size())));
  return true;
}

ShortLine without_name_marks(std::string_view names) {
  ShortLine kept;
  for (size_t at = 0; at < names.size();) {
    size_t mark = name_mark_at(names, at);
    if (mark > 0 && ends_a_name(names, at + mark)) {
      at += mark;
      continue;
    }
    append(kept, names[at]);
    ++at;
  }
  return kept;
}

bool table_header(const ShortLine& line, TableHeader* header) {
  if (find_byte<tab>(line, 0) == line.length) return false;
  std::string_view text = text_of(line);
  TableHeader found;
  int cell = 0;
  for (size_t from = 0; from <= text.size(); ++cell) {
    std::string_view name = trimmed(cell_from(line, &from));
    if (found.title_cell == no_cell && equals_in_either_case(name, "Title"))
      found.title_cell = cell;
    if (found.artist_cell == no_cell && equals_in_either_case(name, "Artist")) {
      found.artist_cell = cell;
    }
  }
  if (found.title_cell == no_cell) return false;
  *header = found;
  return true;
}

std::string_view cell_of(const ShortLine& line, int cell) {
  std::string_view text = text_of(line);
  size_t from = 0;
  for (int at = 0; at < cell; ++at) {
    cell_from(line, &from);
    if (from > text.size()) return {};
  }
  return trimmed(cell_from(line, &from));
}

bool is_link(std::string_view title) {
  std::string_view text = trimmed(title);
  return starts_with(text, "http://") || starts_with(text, "https://");
}
