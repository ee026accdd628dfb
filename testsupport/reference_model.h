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
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace reference {

constexpr size_t longest_line = 255;
// Lengths are counted in CD frames, 75 a second.
constexpr uint64_t frames_per_second = 75;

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
// The tracks' lengths on the sheet

// A file's length in CD frames, asked by the sheet's name and the FILE line as the sheet has it;
// none when it is not known.
using FileFrames =
    std::function<std::optional<uint64_t>(const std::string& sheet_name, const std::string& line)>;

inline std::optional<uint64_t> no_file_known(const std::string&, const std::string&) {
  return std::nullopt;
}

// A time on the sheet, mm:ss:ff: 1 to 3 digits of minutes, seconds 00 to 59 and frames 00 to 74,
// blanks around it allowed.
inline std::optional<uint64_t> cue_time_frames(const std::string& text) {
  static const std::regex time("[ \t]*([0-9]{1,3}):([0-5][0-9]):([0-6][0-9]|7[0-4])[ \t]*");
  std::smatch parts;
  if (!std::regex_match(text, parts, time)) return std::nullopt;
  return (std::stoull(parts[1].str()) * 60 + std::stoull(parts[2].str())) * frames_per_second +
         std::stoull(parts[3].str());
}

// A line's first word (up to a blank) and the rest, blanks trimmed.
inline std::pair<std::string, std::string> keyword_and_rest(const std::string& line) {
  const size_t word = std::min(line.find_first_not_of(blanks), line.size());
  const size_t end = std::min(line.find_first_of(blanks, word), line.size());
  return {line.substr(word, end - word), trimmed(line.substr(end))};
}

// Where a track starts on the disc, as its lines say: the file its first INDEX 01 is in (none
// before any FILE line) and that line's time, when it reads; and the PREGAP lines before that
// INDEX 01, each time where it reads.
struct TrackTimes {
  bool has_index_one = false;
  std::optional<size_t> file;
  std::optional<uint64_t> index_one;
  std::vector<std::optional<uint64_t>> pregaps;
};

// The length of each track of the sheet, in frames, where it can be known. A track's lines, for
// its times, run from its TRACK line to the next TRACK line, FILE lines and all: a sheet whose
// track's INDEX 00 ends one file gives its INDEX 01 in the next.
//
// A track runs from its INDEX 01 to the next track's INDEX 01, and the next track's PREGAP
// (silence in no file, before that INDEX 01) is the track's too. When the two are in different
// files it is the rest of its own file after its INDEX 01, every file between them whole, and the
// next track's time into its own file. The last track runs to the end of the sheet's audio: the
// rest of its file and any file after it. Whatever is needed and not known (an INDEX 01, a time,
// a file's length) leaves the length unknown, and so does a length that would run backwards.
inline std::vector<std::optional<uint64_t>> sheet_track_lengths(const Sheet& sheet,
                                                                const std::string& sheet_name,
                                                                const FileFrames& file_frames) {
  std::vector<std::optional<uint64_t>> file_lengths;  // of each FILE line, in order
  std::vector<TrackTimes> tracks;
  if (sheet.header_end) {
    for (size_t at = *sheet.header_end; at < sheet.lines.size(); ++at) {
      const std::string& line = sheet.lines[at].text;
      const std::string text = at == 0 && starts_with_utf8_mark(line) ? line.substr(3) : line;
      if (is_track_line(text)) {
        tracks.emplace_back();
        continue;
      }
      if (is_file_line(text)) {
        file_lengths.push_back(file_frames(sheet_name, line));
        continue;
      }
      if (tracks.empty() || tracks.back().has_index_one) continue;
      TrackTimes& track = tracks.back();
      const auto [keyword, rest] = keyword_and_rest(text);
      std::smatch parts;
      static const std::regex index_one("0?1(?:[ \t]+(.*))?");
      if (same_letters(keyword, "INDEX") && std::regex_match(rest, parts, index_one)) {
        track.has_index_one = true;
        if (!file_lengths.empty()) track.file = file_lengths.size() - 1;
        track.index_one = cue_time_frames(parts[1].str());
      } else if (same_letters(keyword, "PREGAP")) {
        track.pregaps.push_back(cue_time_frames(rest));
      }
    }
  }

  // Sums that would not fit in 64 bits are not known either.
  const auto add = [](std::optional<uint64_t> a, std::optional<uint64_t> b) {
    return a && b && *b <= UINT64_MAX - *a ? std::optional<uint64_t>(*a + *b) : std::nullopt;
  };
  const auto rest_of_file = [&](const TrackTimes& track) -> std::optional<uint64_t> {
    if (!track.file || !file_lengths[*track.file] || *file_lengths[*track.file] < *track.index_one)
      return std::nullopt;
    return *file_lengths[*track.file] - *track.index_one;
  };
  const auto files_whole = [&](size_t from, size_t to) -> std::optional<uint64_t> {
    std::optional<uint64_t> sum = 0;
    for (size_t file = from; file < to; ++file)
      sum = add(sum, file_lengths[file]);
    return sum;
  };

  std::vector<std::optional<uint64_t>> lengths(tracks.size());
  for (size_t t = 0; t < tracks.size(); ++t) {
    const TrackTimes& track = tracks[t];
    if (!track.index_one) continue;
    if (t + 1 == tracks.size()) {
      if (track.file)
        lengths[t] = add(rest_of_file(track), files_whole(*track.file + 1, file_lengths.size()));
      continue;
    }
    const TrackTimes& next = tracks[t + 1];
    if (!next.index_one) continue;
    std::optional<uint64_t> length;
    if (next.file == track.file) {
      if (*next.index_one >= *track.index_one) length = *next.index_one - *track.index_one;
    } else if (track.file) {
      // FILE lines only go on: the next track's file is a later one.
      length =
          add(add(rest_of_file(track), files_whole(*track.file + 1, *next.file)), next.index_one);
    }
    for (const std::optional<uint64_t>& pregap : next.pregaps)
      length = add(length, pregap);
    lengths[t] = length;
  }
  return lengths;
}

// ---------------------------------------------------------------------------------------------
// The track list

enum class ListShape { record, numbered, numbered_without_tabs, one_field_a_line, plain };

// A row: its title (empty when it has none) as its line gives it, and, where the list names the
// track's artist, its performer (empty when it names none); each with whether it ends where its
// line, or a record's joined value, was cut.
struct Row {
  std::string title;
  bool ends_at_a_cut = false;
  std::string performer;
  bool performer_ends_at_a_cut = false;
  std::optional<uint64_t> length;  // in CD frames, where the list gives the track's length
};

struct TrackList {
  ListShape shape = ListShape::plain;
  // How many rows, in decimal: a record's highest TTITLE index may be any number.
  std::string row_count = "0";
  // The rows in order; a record's only when there are at most `most_rows_listed` of them.
  std::vector<Row> rows;
  bool out_of_order = false;  // a record: some TTITLE line's index is below one before it
  // Every title is in quotes: what the quotes hold is written, not the title as the line has it.
  bool titles_quoted = false;
  TextKind kind = TextKind::ascii;
  // A record's lengths count only when it gives exactly one frame offset a row.
  bool lengths_usable = true;
};

constexpr size_t most_rows_listed = 100000;

// A track's length as a disc page shows it, such as 4:12 or 1:02:03, spaces around it allowed.
inline bool is_track_length(const std::string& text) {
  static const std::regex length(" *[0-9]{1,3}:[0-9]{2}(:[0-9]{2})? *");
  return std::regex_match(text, length);
}

// A track's length as a list gives it: m:ss, mm:ss or h:mm:ss, with 1 to 3 digits first and the
// seconds, and with hours the minutes, 00 to 59; blanks around it allowed. None for anything else
// (a title may look like a length without reading as one: 4:75 is no length).
inline std::optional<uint64_t> length_frames(const std::string& text) {
  static const std::regex length("[ \t]*([0-9]{1,3}):([0-5][0-9])(?::([0-5][0-9]))?[ \t]*");
  std::smatch parts;
  if (!std::regex_match(text, parts, length)) return std::nullopt;
  uint64_t seconds = std::stoull(parts[1].str()) * 60 + std::stoull(parts[2].str());
  if (parts[3].matched) seconds = seconds * 60 + std::stoull(parts[3].str());
  return seconds * frames_per_second;
}

// A part of a line, from `begin` up to, not including, `end`.
struct Span {
  size_t begin = 0, end = 0;
};

inline std::string text_in(const std::string& line, Span span) {
  return line.substr(span.begin, span.end - span.begin);
}

inline Span trimmed_span(const std::string& line, Span span) {
  while (span.begin < span.end && blanks.find(line[span.begin]) != std::string::npos)
    ++span.begin;
  while (span.end > span.begin && blanks.find(line[span.end - 1]) != std::string::npos)
    --span.end;
  return span;
}

// The cells of a line between its tabs, in order; a line without a tab is one cell.
inline std::vector<Span> tab_fields(const std::string& line) {
  std::vector<Span> fields;
  size_t at = 0;
  for (size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1)
    fields.push_back({at, tab});
  fields.push_back({at, line.size()});
  return fields;
}

// Whether a piece of a line that is not empty runs to the end of a line that may have been cut.
inline bool ends_at_a_cut(const Line& line, Span span) {
  return line.cut && span.end == line.text.size() && span.begin < span.end;
}

inline Row row_from(const Line& line, Span span) {
  Row row;
  row.title = text_in(line.text, span);
  row.ends_at_a_cut = ends_at_a_cut(line, span);
  return row;
}

// The title of a numbered or plain list's line: the text after its first tab (the whole line
// when it has none) up to the next tab. A disc page shows number, length, title: when that text
// is a length and another tab follows, the next field is the title; an empty one there means no
// title, and a length there means the first length is the title.
inline Span title_span(const std::string& line) {
  const std::vector<Span> fields = tab_fields(line);
  if (fields.size() == 1) return fields[0];
  if (fields.size() >= 3 && is_track_length(text_in(line, fields[1]))) {
    if (fields[2].begin == fields[2].end) return {fields[2].begin, fields[2].begin};
    if (!is_track_length(text_in(line, fields[2]))) return fields[2];
  }
  return fields[1];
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

// A part of a line, blanks trimmed, with a track length at its end taken off: (4:12), [4:12], or
// 4:12 or 1:04:12 after a blank. In brackets a length may have spaces around it, as anywhere
// else. What is taken off is the row's length when it reads as one.
struct TitleAndLength {
  Span title;
  std::optional<uint64_t> length;
};

inline TitleAndLength length_taken_off(const std::string& line, Span span) {
  static const std::string length = "[0-9]{1,3}:[0-9]{2}(?::[0-9]{2})?";
  static const std::regex length_at_end("(?:\\(( *" + length + " *)\\)|\\[( *" + length +
                                        " *)\\]|[ \t](" + length + "))$");
  span = trimmed_span(line, span);
  const std::string title = text_in(line, span);
  std::smatch found;
  if (!std::regex_search(title, found, length_at_end)) return {span, std::nullopt};
  const int taken = found[1].matched ? 1 : found[2].matched ? 2 : 3;
  return {trimmed_span(line, {span.begin, span.begin + static_cast<size_t>(found.position(0))}),
          length_frames(found[taken].str())};
}

// A line of a list without tabs that starts, after blanks, with a position and then ".", ")" or
// two or more blanks (the longer position form is tried first): its title is the rest, without a
// length at its end.
inline std::optional<Row> position_row(const Line& line) {
  static const std::regex forms[] = {
      std::regex(std::string("^[ \t]*(") + long_position + ")(\\.|\\)|[ \t]{2,})"),
      std::regex(std::string("^[ \t]*(") + short_position + ")(\\.|\\)|[ \t]{2,})")};
  const std::string& text = line.text;
  for (const std::regex& form : forms) {
    std::smatch found;
    if (!std::regex_search(text, found, form)) continue;
    const TitleAndLength rest =
        length_taken_off(text, {static_cast<size_t>(found.length(0)), text.size()});
    Row row = row_from(line, rest.title);
    row.length = rest.length;
    return row;
  }
  return std::nullopt;
}

// One field a line, as shops and streaming services copy their tracks: a line that is a position
// alone, 1 to 3 digits perhaps followed by a dot, blanks and tabs around it. Its number; none for
// any other line, and for 0.
inline std::optional<int> position_alone(const std::string& line) {
  static const std::regex alone("([0-9]{1,3})\\.?");
  const std::string text = trimmed(line);
  std::smatch found;
  if (!std::regex_match(text, found, alone)) return std::nullopt;
  const int number = std::stoi(found[1].str());
  if (number == 0) return std::nullopt;
  return number;
}

// The rows of a list copied one field a line, or none when the list is not one. A position
// alone starts a row whose title is the next non-blank line, a length at its end taken off,
// unless that line is a position alone as well, which then stands in its place; every other line
// is passed over. Such a list has two rows or more, the first numbered 1 and each after it one
// more than the row before, or 1 again (the next disc). A row's length is the one taken off its
// title line, else that of the first line after its title line, before the next row's position,
// that is a track length alone ("08:24" under the title, "lyrics" and "buy track" passed over).
inline std::optional<std::vector<Row>> one_field_rows(const std::vector<Line>& lines) {
  std::vector<Row> rows;
  std::vector<size_t> position_lines, title_lines;
  int number_before = 0;
  for (size_t at = 0; at < lines.size(); ++at) {
    const std::optional<int> number = position_alone(lines[at].text);
    if (!number) continue;
    size_t next = at + 1;
    while (next < lines.size() && is_blank_line(lines[next].text))
      ++next;
    if (next == lines.size() || position_alone(lines[next].text)) continue;
    if (*number != number_before + 1 && *number != 1) return std::nullopt;
    number_before = *number;
    const Line& title_line = lines[next];
    const TitleAndLength title = length_taken_off(title_line.text, {0, title_line.text.size()});
    rows.push_back(row_from(title_line, title.title));
    rows.back().length = title.length;
    position_lines.push_back(at);
    title_lines.push_back(next);
    at = next;
  }
  if (rows.size() < 2) return std::nullopt;
  for (size_t row = 0; row < rows.size(); ++row) {
    const size_t next_position = row + 1 < rows.size() ? position_lines[row + 1] : lines.size();
    for (size_t at = title_lines[row] + 1; at < next_position && !rows[row].length; ++at)
      rows[row].length = length_frames(lines[at].text);
  }
  return rows;
}

// A catalogue's names without the marks it puts after them: a "*" right after a byte that is
// not blank, and " (" digits ")", each only where a blank, ",", "/", "&" or the end follows it.
inline std::string without_name_marks(const std::string& names) {
  const auto ends_a_name = [&](size_t at) {
    return at == names.size() || std::string(" \t,/&").find(names[at]) != std::string::npos;
  };
  std::string kept;
  for (size_t at = 0; at < names.size();) {
    size_t mark = 0;
    if (names[at] == '*' && at > 0 && blanks.find(names[at - 1]) == std::string::npos) {
      mark = 1;
    } else if (names.compare(at, 2, " (") == 0) {
      const size_t close = names.find_first_not_of("0123456789", at + 2);
      if (close != std::string::npos && close > at + 2 && names[close] == ')')
        mark = close + 1 - at;
    }
    if (mark > 0 && ends_a_name(at + mark)) {
      at += mark;
    } else {
      kept += names[at++];
    }
  }
  return kept;
}

inline const std::string en_dash = "\xE2\x80\x93";  // U+2013

// A catalogue's row names its artist, "3<tab>Kool & The Gang –<tab>Jungle Boogie<tab>3:05":
// the second field, blanks trimmed at its end, ends with a blank and an en dash, and the third
// is not blank. The title is the third field, the performer the second without its dash, blanks
// trimmed, without name marks.
inline std::optional<Row> artist_cell_row(const Line& line) {
  const std::vector<Span> fields = tab_fields(line.text);
  if (fields.size() < 3) return std::nullopt;
  std::string artist = text_in(line.text, fields[1]);
  artist.erase(artist.find_last_not_of(blanks) + 1);
  const std::string blank_and_dash = " " + en_dash;
  const Span title = trimmed_span(line.text, fields[2]);
  if (title.begin == title.end || artist.size() < blank_and_dash.size() ||
      artist.compare(artist.size() - blank_and_dash.size(), blank_and_dash.size(),
                     blank_and_dash) != 0) {
    return std::nullopt;
  }
  Row row = row_from(line, title);
  row.performer =
      without_name_marks(trimmed(artist.substr(0, artist.size() - blank_and_dash.size())));
  return row;
}

// A table's header in a numbered list: a line that is not numbered, with a tab, one of whose
// cells is "Title" (letters in either case, blanks trimmed). The cell holding it and, when there
// is one, the cell holding "Artist"; the first of each counts.
struct TableHeader {
  size_t title_cell = 0;
  std::optional<size_t> artist_cell;
};

inline std::optional<TableHeader> table_header(const std::string& line) {
  if (line.find('\t') == std::string::npos || is_numbered_line(line)) return std::nullopt;
  std::optional<size_t> title, artist;
  const std::vector<Span> cells = tab_fields(line);
  for (size_t cell = 0; cell < cells.size(); ++cell) {
    const std::string name = trimmed(text_in(line, cells[cell]));
    if (!title && same_letters(name, "Title")) title = cell;
    if (!artist && same_letters(name, "Artist")) artist = cell;
  }
  if (!title) return std::nullopt;
  return TableHeader{*title, artist};
}

// The rows of a numbered list: its numbered lines. A row names its artist in an artist cell;
// else, under a table header with an Artist cell, its title and performer are the cells under
// Title and Artist (blanks trimmed; missing cells are empty); else its title is by the tab rule.
// Every other line is passed over, but a table header starts a new table. A row's length is its
// last field after the first that is a track length, whatever the other cells hold.
inline std::optional<uint64_t> last_length_field(const std::string& line) {
  const std::vector<Span> fields = tab_fields(line);
  std::optional<uint64_t> last;
  for (size_t field = 1; field < fields.size(); ++field) {
    if (std::optional<uint64_t> length = length_frames(text_in(line, fields[field]))) last = length;
  }
  return last;
}

inline std::vector<Row> numbered_rows(const std::vector<Line>& lines) {
  std::vector<Row> rows;
  std::optional<TableHeader> table;
  for (const Line& line : lines) {
    if (!is_numbered_line(line.text)) {
      if (std::optional<TableHeader> header = table_header(line.text)) table = header;
      continue;
    }
    if (std::optional<Row> row = artist_cell_row(line)) {
      rows.push_back(*row);
    } else if (table && table->artist_cell) {
      const std::vector<Span> cells = tab_fields(line.text);
      const auto cell = [&](size_t at) {
        return at < cells.size() ? trimmed_span(line.text, cells[at])
                                 : Span{line.text.size(), line.text.size()};
      };
      Row row = row_from(line, cell(table->title_cell));
      const Span performer = cell(*table->artist_cell);
      row.performer = text_in(line.text, performer);
      row.performer_ends_at_a_cut = ends_at_a_cut(line, performer);
      rows.push_back(row);
    } else {
      rows.push_back(row_from(line, title_span(line.text)));
    }
    rows.back().length = last_length_field(line.text);
  }
  return rows;
}

// Titles in quotes, as an encyclopedia lists songs: '"It Won't Be Long"', or with curly quotes
// (U+201C, U+201D), a note after them perhaps.
inline const std::string left_quote = "\xE2\x80\x9C", right_quote = "\xE2\x80\x9D";

// The text a quote at `at` holds: an opening quote there ('"' or U+201C) and a closing one after
// it (the first '"' or U+201D); where the closing quote ends. None without either.
struct Quoted {
  Span inside;
  size_t after = 0;
};

inline std::optional<Quoted> quoted_at(const std::string& text, size_t at) {
  size_t opening = 0;
  if (text.compare(at, 1, "\"") == 0) opening = 1;
  if (text.compare(at, left_quote.size(), left_quote) == 0) opening = left_quote.size();
  if (opening == 0) return std::nullopt;
  const size_t straight = text.find('"', at + opening),
               right = text.find(right_quote, at + opening);
  if (straight == std::string::npos && right == std::string::npos) return std::nullopt;
  if (straight < right) return Quoted{{at + opening, straight}, straight + 1};
  return Quoted{{at + opening, right}, right + right_quote.size()};
}

inline bool is_quoted_title(const std::string& title) {
  const size_t first = title.find_first_not_of(blanks);
  return first != std::string::npos && quoted_at(title, first).has_value();
}

// What a quoted title's quotes hold, blanks trimmed. A medley '"A" / "B"' is "A / B"; what else
// follows the closing quote (writers, a featured artist) is a note and is left out.
inline std::string unquoted(const std::string& title) {
  std::optional<Quoted> quoted = quoted_at(title, title.find_first_not_of(blanks));
  std::string text = trimmed(text_in(title, quoted->inside));
  const std::string joint = " / ";
  for (std::optional<Quoted> next; title.compare(quoted->after, joint.size(), joint) == 0 &&
                                   (next = quoted_at(title, quoted->after + joint.size()));
       quoted = next) {
    text += joint + trimmed(text_in(title, next->inside));
  }
  return text;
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
    Row row;
    row.title = decoded(cut_to_a_line(joined.value));
    row.ends_at_a_cut = joined.value.size() > longest_line || joined.last_piece_cut;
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

// What a record's comment lines say of its disc: the frame offsets listed a line each ("#",
// blanks, the offset) after its first "# Track frame offsets:" line, and the disc's length in
// frames from its last "# Disc length: 2544 seconds" line, where that line has a number.
struct RecordTimes {
  std::vector<uint64_t> offsets;
  std::optional<uint64_t> disc_frames;
};

constexpr size_t most_record_offsets = 100;  // a disc's 99 tracks and one more

inline RecordTimes record_times(const std::vector<Line>& lines) {
  static const std::regex offsets_start("#[ \t]*Track frame offsets.*");
  // Nine digits: past that a number is no offset on any disc.
  static const std::regex offset("#[ \t]*([0-9]{1,9})[ \t]*");
  static const std::regex disc_length("#[ \t]*Disc length:[ \t]*([0-9]*).*");
  RecordTimes times;
  std::optional<size_t> start;
  for (size_t at = 0; at < lines.size(); ++at) {
    std::smatch found;
    if (!start && std::regex_match(lines[at].text, offsets_start)) start = at;
    if (std::regex_match(lines[at].text, found, disc_length)) {
      const std::string digits = without_leading_zeros(found[1].str());
      // A number too long to count in frames is no disc's length either.
      times.disc_frames = found[1].length() == 0 || digits.size() > 15
                              ? std::nullopt
                              : std::optional<uint64_t>(std::stoull(digits) * frames_per_second);
    }
  }
  for (size_t at = start ? *start + 1 : lines.size(); at < lines.size(); ++at) {
    std::smatch found;
    if (!std::regex_match(lines[at].text, found, offset)) break;
    times.offsets.push_back(std::stoull(found[1].str()));
  }
  return times;
}

// A record's rows' lengths: the differences of its offsets, the last one's up to the disc's
// length; only when it lists exactly one offset a row, and no more offsets than a disc has. A
// row without a TTITLE line is a track all the same, and has its length. An offset that does not
// come after the one before gives no length.
inline void give_record_lengths(const std::vector<Line>& lines, TrackList& list) {
  const RecordTimes times = record_times(lines);
  list.lengths_usable = std::to_string(times.offsets.size()) == list.row_count;
  if (!list.lengths_usable || times.offsets.size() > most_record_offsets) return;
  for (size_t row = 0; row < list.rows.size(); ++row) {
    const std::optional<uint64_t> end =
        row + 1 < times.offsets.size() ? times.offsets[row + 1] : times.disc_frames;
    if (end && *end > times.offsets[row]) list.rows[row].length = *end - times.offsets[row];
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
  // A list with nothing on it is plain: it has no row of any shape.
  const bool any_text = std::any_of(lines.begin(), lines.end(),
                                    [](const Line& line) { return !is_blank_line(line.text); });
  const bool every_line_positioned = std::all_of(lines.begin(), lines.end(), [](const Line& line) {
    return is_blank_line(line.text) || position_row(line).has_value();
  });
  std::optional<std::vector<Row>> one_field;

  if (record) {
    list.shape = ListShape::record;
    read_record(lines, list, kind);
    give_record_lengths(lines, list);
  } else if (any_numbered) {
    list.shape = ListShape::numbered;
    list.rows = numbered_rows(lines);
  } else if (!any_tab && any_text && every_line_positioned) {
    list.shape = ListShape::numbered_without_tabs;
    for (const Line& line : lines) {
      if (!is_blank_line(line.text)) list.rows.push_back(*position_row(line));
    }
  } else if ((one_field = one_field_rows(lines))) {
    list.shape = ListShape::one_field_a_line;
    list.rows = *one_field;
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
    // The kind of the list's text is that of its titles as the lines give them, notes after
    // quotes and all, and of the performers it names.
    for (const Row& row : list.rows) {
      kind.add(row.title, row.ends_at_a_cut);
      kind.add(row.performer, row.performer_ends_at_a_cut);
    }
  }
  if (list.shape == ListShape::numbered || list.shape == ListShape::numbered_without_tabs) {
    bool any_title = false, all_quoted = true;
    for (const Row& row : list.rows) {
      if (row.title.empty()) continue;
      any_title = true;
      all_quoted = all_quoted && is_quoted_title(row.title);
    }
    list.titles_quoted = any_title && all_quoted;
  }
  list.kind = kind.kind();
  return list;
}

// ---------------------------------------------------------------------------------------------
// Whether they fit

enum class Verdict {
  fits,
  counts_differ,
  out_of_order,
  kinds_differ,
  links,
  utf16,
  lengths_differ
};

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
  ListShape list_shape = ListShape::plain;
  // A record with a TTITLE line after a later index's: the kind of its text is then of no
  // account, as such a list is refused before kinds are compared.
  bool out_of_order = false;
  // The tracks' lengths beside the rows': how many rows the list gives a length, whether a
  // record's offsets are usable, whether the lengths were compared at all (at least two rows'
  // lengths, usable), how many tracks took part, how many of them differ, and the first that does
  // (from 1) with its length on the sheet and in the list.
  size_t row_lengths = 0;  // rows whose length the list gives
  bool lengths_usable = true;
  bool lengths_compared = false;
  size_t compared = 0, differing = 0;
  size_t first_differing_track = 0;
  uint64_t first_sheet_frames = 0, first_row_frames = 0;
  std::string misfit;
  std::string new_sheet;
};

// Two lengths differ when they are more than 10 seconds apart; exactly 10 seconds is no
// difference.
constexpr uint64_t length_tolerance = 10 * frames_per_second;

// Compares each track that has a length on the sheet with its row, where the row has one, and
// says whether the list is another disc's: at least two tracks compared, at least two of them
// differ, and they are at least half of those compared (one odd track never is).
inline bool is_another_discs(const std::vector<std::optional<uint64_t>>& sheet_lengths,
                             const std::vector<Row>& rows, Outcome& outcome) {
  outcome.lengths_compared = true;
  for (size_t t = 0; t < sheet_lengths.size() && t < rows.size(); ++t) {
    if (!sheet_lengths[t] || !rows[t].length) continue;
    ++outcome.compared;
    const uint64_t a = *sheet_lengths[t], b = *rows[t].length;
    if ((a > b ? a - b : b - a) <= length_tolerance) continue;
    if (outcome.differing++ == 0) {
      outcome.first_differing_track = t + 1;
      outcome.first_sheet_frames = a;
      outcome.first_row_frames = b;
    }
  }
  return outcome.compared >= 2 && outcome.differing >= 2 &&
         outcome.differing * 2 >= outcome.compared;
}

// ---------------------------------------------------------------------------------------------
// The new sheet

// " / " splits "Artist / Title"; where, when the title holds it exactly once.
inline std::optional<size_t> artist_separator(const std::string& title) {
  size_t at = title.find(" / ");
  if (at == std::string::npos || title.find(" / ", at + 1) != std::string::npos)
    return std::nullopt;
  return at;
}

// Whether a title is a link, as a streaming service copies its tracks, rather than a title.
inline bool is_link(const std::string& title) {
  const std::string text = title.substr(std::min(title.find_first_not_of(blanks), title.size()));
  return text.compare(0, 7, "http://") == 0 || text.compare(0, 8, "https://") == 0;
}

// Text cut short (a line cut at 255 bytes, or a cell that ran to where its line was cut) that
// ends inside a UTF-8 character, without the part of it that is left: its last character starts at
// its last byte that is not a continuation byte (10xxxxxx), at most four bytes from its end, and
// goes when the bytes from there are not one whole character.
inline std::string without_split_character(std::string line) {
  size_t start = line.size();
  while (start > 0 && line.size() - start < 4) {
    --start;
    if ((static_cast<unsigned char>(line[start]) & 0xC0) != 0x80) break;
  }
  if (!is_valid_utf8(line.substr(start))) line.erase(start);
  return line;
}

// A TITLE or PERFORMER line the tool builds: cut to 255 bytes, and where it was cut and the
// text is UTF-8 (`whole_characters`), ending on a whole character.
inline std::string built_line(const std::string& line, bool whole_characters) {
  if (line.size() <= longest_line) return line;
  const std::string cut = cut_to_a_line(line);
  return whole_characters ? without_split_character(cut) : cut;
}

inline std::string quoted(std::string value) {
  std::replace(value.begin(), value.end(), '"', '\'');
  return "\"" + value + "\"";
}

// A track's TITLE (or PERFORMER) line given its value: up to and including its first double
// quote, then the value and a closing quote. Without a double quote but with the keyword as its
// first word: its blanks and that word, a space and the quoted value. Else as it was; and as it
// was when there is no value: a line kept as it was is not cut again.
inline std::string rebuilt(const std::string& line, const std::string& keyword,
                           const std::string& value, bool whole_characters) {
  if (value.empty()) return line;
  size_t quote = line.find('"');
  if (quote != std::string::npos)
    return built_line(line.substr(0, quote + 1) + quoted(value).substr(1), whole_characters);
  const std::string indent = leading_blanks(line);
  const std::string word =
      line.substr(indent.size(), line.find_first_of(blanks, indent.size()) - indent.size());
  if (!same_letters(word, keyword)) return line;
  return built_line(indent + word + " " + quoted(value), whole_characters);
}

inline std::string new_line(const std::string& indent, const std::string& keyword,
                            const std::string& value, bool whole_characters) {
  return built_line(indent + keyword + " " + quoted(value), whole_characters);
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

// A track's new title and performer: the performer the list names, or, on a compilation whose
// titles all read "Artist / Title", the artist there.
struct TrackText {
  std::string title, performer;
};

inline std::vector<std::string> new_sheet_lines(const Sheet& sheet,
                                                const std::vector<TrackText>& texts,
                                                bool whole_characters) {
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
          out.push_back(new_line(indent, "TITLE", text.title, whole_characters));
          if (performer_missing)
            out.push_back(new_line(indent, "PERFORMER", text.performer, whole_characters));
        }
        break;
      case Role::title:
        out.push_back(rebuilt(line, "TITLE", text.title, whole_characters));
        if (performer_missing) {
          out.push_back(
              new_line(leading_blanks(line), "PERFORMER", text.performer, whole_characters));
        }
        break;
      case Role::performer:
        out.push_back(rebuilt(line, "PERFORMER", text.performer, whole_characters));
        break;
    }
  }
  return out;
}

// What the tool makes of the two. A file named on a FILE line has the length `file_frames`
// gives; by default none is known, and only the times between INDEX lines count.
// `check_lengths` false: as the run with --ignore-lengths.
inline Outcome retitle(const std::string& sheet_bytes, const std::string& list_bytes,
                       const std::string& sheet_name = "a.cue",
                       const FileFrames& file_frames = no_file_known, bool check_lengths = true) {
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
  outcome.list_shape = list.shape;
  outcome.out_of_order = list.out_of_order;

  const std::string start = "Track list does not fit: ";
  const std::string end = " Nothing changed.";
  const std::string sheet_quoted = "\"" + sheet_name + "\"", list_quoted = "\"" + list_name + "\"";
  const auto one_is = [&](TextKind a, TextKind b) { return sheet.kind == a && list.kind == b; };
  // Titles as the lines give them: a link in quotes is a quoted title.
  bool any_title = false, all_links = true, all_artist_titles = true, any_performer = false;
  for (const Row& row : list.rows) {
    any_performer = any_performer || !row.performer.empty();
    if (row.title.empty()) continue;
    any_title = true;
    all_links = all_links && is_link(row.title);
    all_artist_titles = all_artist_titles && artist_separator(row.title).has_value();
  }
  // The lengths are compared where the list gives at least two rows theirs; they only count once
  // everything else fits.
  outcome.row_lengths = static_cast<size_t>(std::count_if(
      list.rows.begin(), list.rows.end(), [](const Row& row) { return row.length.has_value(); }));
  outcome.lengths_usable = list.lengths_usable;
  const bool another_disc =
      outcome.row_lengths >= 2 && list.lengths_usable &&
      is_another_discs(sheet_track_lengths(sheet, sheet_name, file_frames), list.rows, outcome);

  if (sheet.tracks.empty() || list.row_count != std::to_string(sheet.tracks.size())) {
    outcome.verdict = Verdict::counts_differ;
    outcome.misfit = start + list_quoted + " has " + list.row_count + " titles, " + sheet_quoted +
                     " has " + std::to_string(sheet.tracks.size()) + " tracks." + end;
  } else if (list.out_of_order) {
    outcome.verdict = Verdict::out_of_order;
    outcome.misfit =
        start + list_quoted + " is a freedb record whose TTITLE lines are out of order." + end;
  } else if (any_title && all_links) {
    outcome.verdict = Verdict::links;
    outcome.misfit = start + list_quoted + " holds links, not titles." + end;
  } else if (one_is(TextKind::utf8, TextKind::eight_bit) ||
             one_is(TextKind::eight_bit, TextKind::utf8)) {
    outcome.verdict = Verdict::kinds_differ;
    outcome.misfit = start + sheet_quoted + " is " + kind_words(sheet.kind) + ", " + list_quoted +
                     " is " + kind_words(list.kind) + "." + end;
  }
  if (outcome.verdict != Verdict::fits) return outcome;

  // Last, the lengths.
  if (another_disc && check_lengths) {
    outcome.verdict = Verdict::lengths_differ;
    outcome.misfit = start + std::to_string(outcome.differing) + " of " +
                     std::to_string(outcome.compared) + " tracks of " + sheet_quoted +
                     " differ in length from " + list_quoted + " by more than 10 seconds." + end;
    return outcome;
  }

  // Artists split off only on a compilation, only when every title (as its line gives it) names
  // one, and never when the list names performers of its own.
  const bool split = sheet.compilation && !any_performer && any_title && all_artist_titles;

  // A line that is cut keeps whole characters unless one of the two is in an 8-bit code page.
  const bool whole_characters =
      sheet.kind != TextKind::eight_bit && list.kind != TextKind::eight_bit;
  std::vector<TrackText> texts;
  for (const Row& row : list.rows) {
    const bool quoted = list.titles_quoted && !row.title.empty();
    std::string title = quoted ? unquoted(row.title) : row.title;
    std::string performer = row.performer;
    // A title or performer written as far as its list line was cut ends before a character the
    // cut split. A quoted title ends at its closing quote, never at the cut.
    if (whole_characters && row.ends_at_a_cut && !quoted) title = without_split_character(title);
    if (whole_characters && row.performer_ends_at_a_cut)
      performer = without_split_character(performer);
    std::optional<size_t> at = split ? artist_separator(title) : std::nullopt;
    texts.push_back(at ? TrackText{title.substr(*at + 3), title.substr(0, *at)}
                       : TrackText{title, performer});
  }
  for (const std::string& line : new_sheet_lines(sheet, texts, whole_characters))
    outcome.new_sheet += line + "\r\n";
  return outcome;
}

// The new sheet's bytes, every line ended by CR LF; empty when the two do not fit.
inline std::string new_sheet(const std::string& sheet, const std::string& track_list,
                             const FileFrames& file_frames = no_file_known) {
  return retitle(sheet, track_list, "a.cue", file_frames).new_sheet;
}

}  // namespace reference
