#pragma once
// A second, plain account of what the tool does to bytes, written with the standard library
// and nothing of the tool's own code: the lines a file yields, and the new sheet a cue sheet
// and a track list give. Tests and fuzz targets compare the tool against it.

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace reference {

constexpr size_t longest_line = 255;

// The lines of a file: LF, CR LF and a lone CR end a line, Ctrl-Z (26) ends the file, each line
// keeps its first 255 bytes and the rest of it is passed over.
inline std::vector<std::string> lines_of(const std::string& bytes) {
  std::string text = bytes.substr(0, bytes.find('\x1a'));
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, std::min(end - at, longest_line)));
    if (end == text.size()) break;
    at = end + 1;
    if (text[end] == '\r' && at < text.size() && text[at] == '\n') ++at;
  }
  return lines;
}

// Blank is the space and the tab.
inline constexpr const char* blanks = " \t";
inline const std::string utf8_mark = "\xEF\xBB\xBF";

// Whether the first bytes of `line` that are not blank, looking from `from` on, are `start`.
inline bool first_non_blank_are(const std::string& line, const std::string& start,
                                size_t from = 0) {
  size_t first = line.find_first_not_of(blanks, from);
  return first != std::string::npos && line.compare(first, start.size(), start) == 0;
}

inline bool is_file_line(const std::string& line, size_t from = 0) {
  return first_non_blank_are(line, "F", from);
}
inline bool is_track_line(const std::string& line) {
  return first_non_blank_are(line, "TR");
}
inline bool is_title_line(const std::string& line) {
  return first_non_blank_are(line, "TI");
}

// Where the line tests of a sheet's first line look from: past a UTF-8 byte order mark.
inline size_t text_start(const std::string& first_line) {
  return first_line.compare(0, utf8_mark.size(), utf8_mark) == 0 ? utf8_mark.size() : 0;
}

// Whether a file starts with a UTF-16 byte order mark, either way round.
inline bool starts_as_utf16(const std::string& bytes) {
  return bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0;
}

// A track's length as a disc page shows it, such as 4:12 or 1:02:03, with spaces around it.
inline bool is_track_length(const std::string& field) {
  static const std::regex length(" *[0-9]{1,3}:[0-9]{2}(:[0-9]{2})? *");
  return std::regex_match(field, length);
}

// The title of a track-list line: the field after its first tab (the whole line when it has
// none). In a disc page's order, number, length, title: where that field is a length and the
// next one is there, not empty and no length, the next one.
inline std::string title_of(const std::string& track_line) {
  std::vector<std::string> fields;
  size_t at = 0;
  for (size_t tab; (tab = track_line.find('\t', at)) != std::string::npos; at = tab + 1)
    fields.push_back(track_line.substr(at, tab - at));
  fields.push_back(track_line.substr(at));
  if (fields.size() == 1) return fields[0];
  if (fields.size() > 2 && is_track_length(fields[1]) && !fields[2].empty() &&
      !is_track_length(fields[2])) {
    return fields[2];
  }
  return fields[1];
}

// A TITLE line with a double quote and a title to put behind it is rebuilt; any other is kept.
inline std::string retitled(const std::string& cue_line, const std::string& track_line) {
  size_t quote = cue_line.find('"');
  std::string title = title_of(track_line);
  if (quote == std::string::npos || title.empty()) return cue_line;
  std::string rebuilt = cue_line.substr(0, quote + 1) + title + "\"";
  return rebuilt.substr(0, longest_line);
}

// The lines of the new sheet: every line of the old one, except that once the first FILE line
// and then the first TRACK line have passed, each TITLE line is given the next track-list line's
// title. A UTF-8 byte order mark is passed over at the start of the sheet's first line (which
// keeps it) and of the track list's first line.
inline std::vector<std::string> new_sheet_lines(const std::string& sheet,
                                                const std::string& track_list) {
  std::vector<std::string> lines = lines_of(sheet);
  std::vector<std::string> tracks = lines_of(track_list);
  if (!tracks.empty()) tracks[0].erase(0, text_start(tracks[0]));
  enum { in_header, in_album, in_tracks } stage = in_header;
  size_t next_track = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string& line = lines[i];
    if (stage == in_header) {
      if (is_file_line(line, i == 0 ? text_start(line) : 0)) stage = in_album;
    } else if (stage == in_album) {
      if (is_track_line(line)) stage = in_tracks;
    } else if (is_title_line(line)) {
      std::string track_line = next_track < tracks.size() ? tracks[next_track] : "";
      ++next_track;
      line = retitled(line, track_line);
    }
  }
  return lines;
}

// The new sheet's bytes: its lines, each ended by CR LF.
inline std::string new_sheet(const std::string& sheet, const std::string& track_list) {
  std::string bytes;
  for (const std::string& line : new_sheet_lines(sheet, track_list))
    bytes += line + "\r\n";
  return bytes;
}

}  // namespace reference
