#pragma once
// A second, plain account of what the tool does to bytes, written with the standard library
// and nothing of the tool's own code: the lines a file yields, the rows a track list gives, the
// tracks of a sheet, whether the two fit, and the new sheet they give. Tests and fuzz targets
// compare the tool against it.
//
// Where the tool streams, this holds everything in memory and goes the straight way: one pass
// to find each piece, then the new sheet is written from what was found.

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace reference {

constexpr size_t longest_line = 255;

// ---------------------------------------------------------------------------------------------
// Reading files

// A line as read: its first 255 bytes, and whether there were more (a UTF-8 sequence may then
// end cut short).
struct Line {
  std::string text;
  bool cut = false;  // it has 255 bytes: it may have been cut there (nothing says whether it was)
};

// LF, CR LF and a lone CR end a line, Ctrl-Z (26) ends the file, each line keeps its first 255
// bytes and the rest of it is passed over. A last line without a line end is a line; an empty
// file has none.
inline std::vector<Line> read_lines(const std::string& bytes) {
  const std::string text = bytes.substr(0, bytes.find('\x1a'));
  std::vector<Line> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back({text.substr(at, std::min(end - at, longest_line)), end - at >= longest_line});
    if (end == text.size()) break;
    at = end + 1;
    if (text[end] == '\r' && at < text.size() && text[at] == '\n') ++at;
  }
  return lines;
}

inline std::vector<std::string> lines_of(const std::string& bytes) {
  std::vector<std::string> texts;
  for (const Line& line : read_lines(bytes))
    texts.push_back(line.text);
  return texts;
}

inline std::string cut_to_a_line(const std::string& text) {
  return text.substr(0, longest_line);
}

// ---------------------------------------------------------------------------------------------
// Tests on a line's start. Blank is the space and the tab; letters match in either case.

inline const std::string blanks = " \t";
inline const std::string utf8_mark = "\xEF\xBB\xBF";

inline bool is_blank_line(const std::string& line) {
  return line.find_first_not_of(blanks) == std::string::npos;
}

inline std::string leading_blanks(const std::string& line) {
  return line.substr(0, std::min(line.find_first_not_of(blanks), line.size()));
}

inline std::string trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

inline char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool same_letters(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return lower(x) == lower(y); });
}

// Whether the line's first non-blank bytes, looking from `from` on, are `start`.
inline bool first_non_blank_are(const std::string& line, const std::string& start,
                                size_t from = 0) {
  size_t first = line.find_first_not_of(blanks, from);
  return first != std::string::npos && same_letters(line.substr(first, start.size()), start);
}

inline bool starts_with_utf8_mark(const std::string& line) {
  return line.compare(0, utf8_mark.size(), utf8_mark) == 0;
}

// The header ends at the first line whose first non-blank byte is F; on the sheet's first line
// a UTF-8 byte order mark is passed over first.
inline bool is_header_end(const std::string& line, bool first_line) {
  return first_non_blank_are(line, "F",
                             first_line && starts_with_utf8_mark(line) ? utf8_mark.size() : 0);
}
// After the header: FILE (not FLAGS).
inline bool is_file_line(const std::string& line) {
  return first_non_blank_are(line, "FI");
}
inline bool is_track_line(const std::string& line) {
  return first_non_blank_are(line, "TR");
}
inline bool is_title_line(const std::string& line) {
  return first_non_blank_are(line, "TI");
}
inline bool is_performer_line(const std::string& line) {
  return first_non_blank_are(line, "PE");
}

// Whether a file starts with a UTF-16 byte order mark, either way round.
inline bool starts_as_utf16(const std::string& bytes) {
  return bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0;
}

// ---------------------------------------------------------------------------------------------
// Kinds of text

enum class TextKind { ascii, utf8, eight_bit };

// The length of the UTF-8 sequence `bytes` holds from `at` on: 0 when it is not a valid one
// (overlong forms, surrogates and code points past U+10FFFF are not); with `may_end_early`, a
// sequence that is valid as far as the bytes go counts, with the bytes left as its length.
inline size_t utf8_sequence_at(const std::string& bytes, size_t at, bool may_end_early) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(at);
  size_t length;
  unsigned char second_low = 0x80, second_high = 0xBF;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return 0;
  }
  for (size_t i = 1; i < length; ++i) {
    if (at + i == bytes.size()) return may_end_early ? i : 0;
    const unsigned char low = i == 1 ? second_low : 0x80, high = i == 1 ? second_high : 0xBF;
    if (byte(at + i) < low || byte(at + i) > high) return 0;
  }
  return length;
}

inline bool is_valid_utf8(const std::string& bytes, bool may_end_early = false) {
  for (size_t at = 0; at < bytes.size();) {
    size_t length = utf8_sequence_at(bytes, at, may_end_early);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// The kind of a file from pieces of its text, each checked on its own (a UTF-8 sequence never
// spans two of them); a piece that ended where a line was cut may end inside a sequence.
struct KindOfText {
  bool marked_utf8 = false;  // the file starts with UTF-8's byte order mark
  bool any_high = false;
  bool all_valid = true;

  void add(const std::string& piece, bool ends_at_a_cut) {
    any_high = any_high || std::any_of(piece.begin(), piece.end(),
                                       [](char c) { return static_cast<unsigned char>(c) >= 128; });
    all_valid = all_valid && is_valid_utf8(piece, ends_at_a_cut);
  }
  TextKind kind() const {
    if (marked_utf8) return TextKind::utf8;
    if (!any_high) return TextKind::ascii;
    return all_valid ? TextKind::utf8 : TextKind::eight_bit;
  }
};

// ---------------------------------------------------------------------------------------------
// The sheet

// A track: its TRACK line and, when it has them, its title and performer lines, as indexes into
// the sheet's lines. Its lines run from its TRACK line to the next TRACK or FILE line.
struct Track {
  size_t track_line = 0;
  std::optional<size_t> title_line, performer_line;
};

struct Sheet {
  std::vector<Line> lines;
  std::optional<size_t> header_end;  // none: the whole sheet is its header, and has no track
  std::vector<Track> tracks;
  bool compilation = false;
  TextKind kind = TextKind::ascii;
};

// What a line such as PERFORMER "Various Artists" or PERFORMER VA says: the text after its first
// double quote up to the next one (or the line's end, when it has no closing quote), or without
// a double quote, the text after its first word, blanks trimmed.
inline std::string line_value(const std::string& line) {
  size_t open = line.find('"');
  if (open != std::string::npos) {
    size_t close = line.find('"', open + 1);
    return line.substr(open + 1, close == std::string::npos ? close : close - open - 1);
  }
  size_t word = line.find_first_not_of(blanks);
  size_t after_word = word == std::string::npos ? word : line.find_first_of(blanks, word);
  return after_word == std::string::npos ? "" : trimmed(line.substr(after_word));
}

inline bool names_various_artists(const std::string& value) {
  return same_letters(value, "Various") || same_letters(value, "Various Artists") ||
         same_letters(value, "VA");
}

inline Sheet sheet_of(const std::string& bytes) {
  Sheet sheet;
  sheet.lines = read_lines(bytes);
  const std::vector<Line>& lines = sheet.lines;

  KindOfText kind;
  kind.marked_utf8 = starts_with_utf8_mark(bytes);
  for (const Line& line : lines)
    kind.add(line.text, line.cut);
  sheet.kind = kind.kind();

  for (size_t i = 0; i < lines.size() && !sheet.header_end; ++i) {
    if (is_header_end(lines[i].text, i == 0)) sheet.header_end = i;
  }
  if (!sheet.header_end) return sheet;

  bool in_a_track = false;  // between a TRACK line and the next TRACK or FILE line
  for (size_t i = *sheet.header_end + 1; i < lines.size(); ++i) {
    const std::string& line = lines[i].text;
    if (is_track_line(line)) {
      sheet.tracks.push_back({i, {}, {}});
      in_a_track = true;
    } else if (is_file_line(line)) {
      in_a_track = false;
    } else if (in_a_track) {
      Track& track = sheet.tracks.back();
      if (is_title_line(line) && !track.title_line) track.title_line = i;
      if (is_performer_line(line) && !track.performer_line) track.performer_line = i;
    }
  }

  // A compilation: an album performer of Various, Various Artists or VA before the first TRACK
  // line, or some track's own performer line.
  const size_t first_track = sheet.tracks.empty() ? lines.size() : sheet.tracks[0].track_line;
  for (size_t i = 0; i < first_track; ++i) {
    if (is_performer_line(lines[i].text) && names_various_artists(line_value(lines[i].text)))
      sheet.compilation = true;
  }
  for (const Track& track : sheet.tracks)
    sheet.compilation = sheet.compilation || track.performer_line.has_value();
  return sheet;
}

// ---------------------------------------------------------------------------------------------
// The track list

enum class ListShape { record, numbered, numbered_without_tabs, plain };

// A row: its title (empty when it has none) and whether the title ends where its line, or a
// record's joined value, was cut.
struct Row {
  std::string title;
  bool ends_at_a_cut = false;
};

struct TrackList {
  ListShape shape = ListShape::plain;
  // How many rows, in decimal: a record's highest TTITLE index may be any number.
  std::string row_count = "0";
  // The rows in order; a record's only when there are at most `most_rows_listed` of them.
  std::vector<Row> rows;
  bool out_of_order = false;  // a record: some TTITLE line's index is below one before it
  TextKind kind = TextKind::ascii;
};

constexpr size_t most_rows_listed = 100000;

// A track's length as a disc page shows it, such as 4:12 or 1:02:03, spaces around it allowed.
inline bool is_track_length(const std::string& text) {
  static const std::regex length(" *[0-9]{1,3}:[0-9]{2}(:[0-9]{2})? *");
  return std::regex_match(text, length);
}

// Where a title lies in its line.
struct Span {
  size_t begin = 0, end = 0;
};

// The title of a numbered or plain list's line: the text after its first tab (the whole line
// when it has none) up to the next tab. A disc page shows number, length, title: when that text
// is a length and another tab follows, the next field is the title; an empty one there means no
// title, and a length there means the first length is the title.
inline Span title_span(const std::string& line) {
  std::vector<Span> fields;
  size_t at = 0;
  for (size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1)
    fields.push_back({at, tab});
  fields.push_back({at, line.size()});
  const auto text = [&](const Span& field) {
    return line.substr(field.begin, field.end - field.begin);
  };
  if (fields.size() == 1) return fields[0];
  if (fields.size() >= 3 && is_track_length(text(fields[1]))) {
    if (fields[2].begin == fields[2].end) return {fields[2].begin, fields[2].begin};
    if (!is_track_length(text(fields[2]))) return fields[2];
  }
  return fields[1];
}

inline Row row_from(const Line& line, Span span) {
  return {line.text.substr(span.begin, span.end - span.begin),
          line.cut && span.end == line.text.size() && span.begin < span.end};
}

// A track's position: 1 to 3 digits; 1 or 2 letters and 1 to 3 digits (A1, B12); or up to 2
// letters, 1 to 3 digits, "-" or "." and 1 to 3 digits (1-01, CD1-01, 2.03).
inline const char* const short_position = "[0-9]{1,3}|[A-Za-z]{1,2}[0-9]{1,3}";
inline const char* const long_position = "[A-Za-z]{0,2}[0-9]{1,3}[-.][0-9]{1,3}";

// A numbered line: it has a tab, and its first field, blanks trimmed, is a position, optionally
// followed by one ".".
inline bool is_numbered_line(const std::string& line) {
  static const std::regex numbered(std::string("(") + short_position + "|" + long_position +
                                   ")\\.?");
  size_t tab = line.find('\t');
  return tab != std::string::npos && std::regex_match(trimmed(line.substr(0, tab)), numbered);
}

// A line of a list without tabs that starts, after blanks, with a position and then ".", ")" or
// two or more blanks (the longer position form is tried first): its title is the rest, trimmed,
// with a length at its end taken off: (4:12), [4:12], or 4:12 or 1:04:12 after a blank.
inline std::optional<Row> position_row(const Line& line) {
  static const std::regex forms[] = {
      std::regex(std::string("^[ \t]*(") + long_position + ")(\\.|\\)|[ \t]{2,})"),
      std::regex(std::string("^[ \t]*(") + short_position + ")(\\.|\\)|[ \t]{2,})")};
  // In brackets a length may have spaces around it, as anywhere else.
  static const std::regex length_at_end(
      "(\\( *[0-9]{1,3}:[0-9]{2}(:[0-9]{2})? *\\)|\\[ *[0-9]{1,3}:[0-9]{2}(:[0-9]{2})? *\\]|"
      "[ \t][0-9]{1,3}:[0-9]{2}(:[0-9]{2})?)$");
  const std::string& text = line.text;
  for (const std::regex& form : forms) {
    std::smatch found;
    if (!std::regex_search(text, found, form)) continue;
    Span span{static_cast<size_t>(found.length(0)), text.size()};
    const auto trim = [&] {
      while (span.begin < span.end && blanks.find(text[span.begin]) != std::string::npos)
        ++span.begin;
      while (span.end > span.begin && blanks.find(text[span.end - 1]) != std::string::npos)
        --span.end;
    };
    trim();
    std::smatch length;
    const std::string title = text.substr(span.begin, span.end - span.begin);
    if (std::regex_search(title, length, length_at_end)) {
      span.end = span.begin + static_cast<size_t>(length.position(0));
      trim();
    }
    return row_from(line, span);
  }
  return std::nullopt;
}

// A record's value: "\n" and "\t" are a space, "\\" a backslash; any other backslash stays.
inline std::string decoded(const std::string& value) {
  std::string text;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      const char next = value[i + 1];
      if (next == 'n' || next == 't' || next == '\\') {
        text += next == '\\' ? '\\' : ' ';
        ++i;
        continue;
      }
    }
    text += value[i];
  }
  return text;
}

// Decimal numbers of any length, without leading zeros, compared and counted on.
inline std::string without_leading_zeros(const std::string& digits) {
  size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? "0" : digits.substr(first);
}
inline bool is_below(const std::string& a, const std::string& b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}
inline std::string plus_one(std::string number) {
  for (size_t i = number.size(); i-- > 0;) {
    if (number[i] != '9') {
      ++number[i];
      return number;
    }
    number[i] = '0';
  }
  return "1" + number;
}

inline const std::string highest_record_index = "4294967294";

// A freedb record: TTITLE<index>= lines give row <index>; a key on several lines joins their
// values in order (the joined value cut at 255 bytes, then decoded); indexes with no line are
// rows with no title, up to the highest one.
inline void read_record(const std::vector<Line>& lines, TrackList& list, KindOfText& kind) {
  // The record's keys are its own, written in capitals; an index beyond any disc's is taken as
  // the highest a count of rows can say.
  static const std::regex key("^TTITLE([0-9]+)=");
  struct Joined {
    std::string value;
    bool last_piece_cut = false;
  };
  std::map<std::string, Joined> values;  // by index, in decimal
  std::optional<std::string> highest;
  for (const Line& line : lines) {
    std::smatch found;
    if (!std::regex_search(line.text, found, key)) continue;
    std::string index = without_leading_zeros(found[1].str());
    if (is_below(highest_record_index, index)) index = highest_record_index;
    if (highest && is_below(index, *highest)) list.out_of_order = true;
    if (!highest || is_below(*highest, index)) highest = index;
    Joined& joined = values[index];
    joined.value += line.text.substr(static_cast<size_t>(found.length(0)));
    joined.last_piece_cut = line.cut;
  }
  std::map<std::string, Row> rows;
  for (const auto& [index, joined] : values) {
    const Row row{decoded(cut_to_a_line(joined.value)),
                  joined.value.size() > longest_line || joined.last_piece_cut};
    kind.add(row.title, row.ends_at_a_cut);
    rows[index] = row;
  }
  list.row_count = highest ? plus_one(*highest) : "0";
  if (is_below(std::to_string(most_rows_listed), list.row_count)) return;
  for (size_t i = 0; i < std::stoul(list.row_count); ++i) {
    auto row = rows.find(std::to_string(i));
    list.rows.push_back(row != rows.end() ? row->second : Row{});
  }
}

inline TrackList track_list_of(const std::string& bytes) {
  TrackList list;
  std::vector<Line> lines = read_lines(bytes);
  KindOfText kind;
  kind.marked_utf8 = starts_with_utf8_mark(bytes);
  if (kind.marked_utf8) lines[0].text.erase(0, utf8_mark.size());  // part of nothing

  const bool record = !lines.empty() && lines[0].text.compare(0, 6, "# xmcd") == 0;
  const bool any_numbered = std::any_of(
      lines.begin(), lines.end(), [](const Line& line) { return is_numbered_line(line.text); });
  const bool any_tab = std::any_of(lines.begin(), lines.end(), [](const Line& line) {
    return line.text.find('\t') != std::string::npos;
  });
  const bool every_line_positioned = std::all_of(lines.begin(), lines.end(), [](const Line& line) {
    return is_blank_line(line.text) || position_row(line).has_value();
  });

  if (record) {
    list.shape = ListShape::record;
    read_record(lines, list, kind);
  } else if (any_numbered) {
    list.shape = ListShape::numbered;
    for (const Line& line : lines) {
      if (is_numbered_line(line.text)) list.rows.push_back(row_from(line, title_span(line.text)));
    }
  } else if (!any_tab && every_line_positioned) {
    list.shape = ListShape::numbered_without_tabs;
    for (const Line& line : lines) {
      if (!is_blank_line(line.text)) list.rows.push_back(*position_row(line));
    }
  } else {
    list.shape = ListShape::plain;
    auto first = std::find_if(lines.begin(), lines.end(),
                              [](const Line& line) { return !is_blank_line(line.text); });
    auto last = std::find_if(lines.rbegin(), lines.rend(), [](const Line& line) {
                  return !is_blank_line(line.text);
                }).base();
    for (auto line = first; line < last; ++line)
      list.rows.push_back(is_blank_line(line->text) ? Row{}
                                                    : row_from(*line, title_span(line->text)));
  }
  if (list.shape != ListShape::record) {
    list.row_count = std::to_string(list.rows.size());
    for (const Row& row : list.rows)
      kind.add(row.title, row.ends_at_a_cut);
  }
  list.kind = kind.kind();
  return list;
}

// ---------------------------------------------------------------------------------------------
// Whether they fit

enum class Verdict { fits, counts_differ, out_of_order, kinds_differ, links, utf16, lengths_differ };

inline const std::string list_name = "freedb.txt";

inline std::string kind_words(TextKind kind) {
  return kind == TextKind::utf8 ? "UTF-8" : "in an 8-bit code page";
}

// What the tool makes of a sheet and a track list: whether they fit and why not, the line it
// says after its Open line when they do not (without the line end), and when they do, the new
// sheet's bytes.
struct Outcome {
  Verdict verdict = Verdict::fits;
  std::string rows;  // in decimal
  size_t tracks = 0;
  TextKind sheet_kind = TextKind::ascii, list_kind = TextKind::ascii;
  std::string misfit;
  std::string new_sheet;
};

// ---------------------------------------------------------------------------------------------
// The new sheet

// " / " splits "Artist / Title"; where, when the title holds it exactly once.
inline std::optional<size_t> artist_separator(const std::string& title) {
  size_t at = title.find(" / ");
  if (at == std::string::npos || title.find(" / ", at + 1) != std::string::npos)
    return std::nullopt;
  return at;
}

inline std::string quoted(std::string value) {
  std::replace(value.begin(), value.end(), '"', '\'');
  return "\"" + value + "\"";
}

// A track's TITLE (or PERFORMER) line given its value: up to and including its first double
// quote, then the value and a closing quote. Without a double quote but with the keyword as its
// first word: its blanks and that word, a space and the quoted value. Else as it was; and as it
// was when there is no value.
inline std::string rebuilt(const std::string& line, const std::string& keyword,
                           const std::string& value) {
  if (value.empty()) return line;
  size_t quote = line.find('"');
  if (quote != std::string::npos)
    return cut_to_a_line(line.substr(0, quote + 1) + quoted(value).substr(1));
  const std::string indent = leading_blanks(line);
  const std::string word =
      line.substr(indent.size(), line.find_first_of(blanks, indent.size()) - indent.size());
  if (!same_letters(word, keyword)) return line;
  return cut_to_a_line(indent + word + " " + quoted(value));
}

inline std::string new_line(const std::string& indent, const std::string& keyword,
                            const std::string& value) {
  return cut_to_a_line(indent + keyword + " " + quoted(value));
}

// The indent of a TITLE line put in after a TRACK line: that of the line after the TRACK line
// when it is deeper and the line is neither a TRACK nor a FILE line; else the TRACK line's and
// two spaces.
inline std::string inserted_indent(const Sheet& sheet, size_t track_line) {
  const std::string track_indent = leading_blanks(sheet.lines[track_line].text);
  if (track_line + 1 < sheet.lines.size()) {
    const std::string& next = sheet.lines[track_line + 1].text;
    if (!is_track_line(next) && !is_file_line(next) &&
        leading_blanks(next).size() > track_indent.size())
      return leading_blanks(next);
  }
  return track_indent + "  ";
}

// A track's new title and, on a compilation whose titles all read "Artist / Title", performer.
struct TrackText {
  std::string title, performer;
};

inline std::vector<std::string> new_sheet_lines(const Sheet& sheet,
                                                const std::vector<TrackText>& texts) {
  enum class Role { copied, track, title, performer };
  std::vector<Role> roles(sheet.lines.size(), Role::copied);
  std::vector<size_t> owner(sheet.lines.size());
  for (size_t t = 0; t < sheet.tracks.size(); ++t) {
    const Track& track = sheet.tracks[t];
    roles[track.track_line] = Role::track;
    owner[track.track_line] = t;
    if (track.title_line) roles[*track.title_line] = Role::title, owner[*track.title_line] = t;
    if (track.performer_line)
      roles[*track.performer_line] = Role::performer, owner[*track.performer_line] = t;
  }

  // An empty title or performer (no title, or a side of " / " with nothing on it) changes
  // nothing and puts nothing in.
  std::vector<std::string> out;
  for (size_t i = 0; i < sheet.lines.size(); ++i) {
    const std::string& line = sheet.lines[i].text;
    if (roles[i] == Role::copied) {
      out.push_back(line);
      continue;
    }
    const Track& track = sheet.tracks[owner[i]];
    const TrackText& text = texts[owner[i]];
    const bool performer_missing = !track.performer_line && !text.performer.empty();
    switch (roles[i]) {
      case Role::copied:
        break;
      case Role::track:
        out.push_back(line);
        if (!track.title_line && !text.title.empty()) {
          const std::string indent = inserted_indent(sheet, i);
          out.push_back(new_line(indent, "TITLE", text.title));
          if (performer_missing) out.push_back(new_line(indent, "PERFORMER", text.performer));
        }
        break;
      case Role::title:
        out.push_back(rebuilt(line, "TITLE", text.title));
        if (performer_missing)
          out.push_back(new_line(leading_blanks(line), "PERFORMER", text.performer));
        break;
      case Role::performer:
        out.push_back(rebuilt(line, "PERFORMER", text.performer));
        break;
    }
  }
  return out;
}

inline Outcome retitle(const std::string& sheet_bytes, const std::string& list_bytes,
                       const std::string& sheet_name = "a.cue") {
  Outcome outcome;
  // A UTF-16 file, known by its byte order mark, is refused before anything else is looked at.
  const auto utf16 = [](const std::string& bytes) {
    return bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0;
  };
  if (utf16(list_bytes) || utf16(sheet_bytes)) {
    outcome.verdict = Verdict::utf16;
    return outcome;
  }
  const Sheet sheet = sheet_of(sheet_bytes);
  const TrackList list = track_list_of(list_bytes);
  outcome.rows = list.row_count;
  outcome.tracks = sheet.tracks.size();
  outcome.sheet_kind = sheet.kind;
  outcome.list_kind = list.kind;

  const std::string start = "Track list does not fit: ";
  const std::string end = " Nothing changed.";
  const std::string sheet_quoted = "\"" + sheet_name + "\"", list_quoted = "\"" + list_name + "\"";
  const auto one_is = [&](TextKind a, TextKind b) { return sheet.kind == a && list.kind == b; };
  if (sheet.tracks.empty() || list.row_count != std::to_string(sheet.tracks.size())) {
    outcome.verdict = Verdict::counts_differ;
    outcome.misfit = start + list_quoted + " has " + list.row_count + " titles, " + sheet_quoted +
                     " has " + std::to_string(sheet.tracks.size()) + " tracks." + end;
  } else if (list.out_of_order) {
    outcome.verdict = Verdict::out_of_order;
    outcome.misfit =
        start + list_quoted + " is a freedb record whose TTITLE lines are out of order." + end;
  } else if (one_is(TextKind::utf8, TextKind::eight_bit) ||
             one_is(TextKind::eight_bit, TextKind::utf8)) {
    outcome.verdict = Verdict::kinds_differ;
    outcome.misfit = start + sheet_quoted + " is " + kind_words(sheet.kind) + ", " + list_quoted +
                     " is " + kind_words(list.kind) + "." + end;
  }
  if (outcome.verdict != Verdict::fits) return outcome;

  // Artists split off only on a compilation, and only when every title names one.
  bool split = sheet.compilation;
  bool any_title = false;
  for (const Row& row : list.rows) {
    if (row.title.empty()) continue;
    any_title = true;
    split = split && artist_separator(row.title).has_value();
  }
  split = split && any_title;

  std::vector<TrackText> texts;
  for (const Row& row : list.rows) {
    std::optional<size_t> at = split ? artist_separator(row.title) : std::nullopt;
    texts.push_back(at ? TrackText{row.title.substr(*at + 3), row.title.substr(0, *at)}
                       : TrackText{row.title, ""});
  }
  for (const std::string& line : new_sheet_lines(sheet, texts))
    outcome.new_sheet += line + "\r\n";
  return outcome;
}

// The new sheet's bytes, every line ended by CR LF; empty when the two do not fit.
inline std::string new_sheet(const std::string& sheet, const std::string& track_list) {
  return retitle(sheet, track_list).new_sheet;
}

}  // namespace reference
