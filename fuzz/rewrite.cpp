// The tool's survey and rewrite of an arbitrary cue sheet with an arbitrary track list, in
// memory, reads handed back in arbitrary chunks. The input is the sheet, then optionally the
// separator below and the track list.
//
// Against the plain account (testsupport/reference_model.h): whether the two fit and why not,
// the shape the list was read as, the rows and tracks counted, the kind of text of each, and the
// new sheet byte for byte. Properties that hold whatever the account says: the old sheet and the
// list are left as they were, nothing is written when they do not fit, and when they do every
// line of the new sheet ends in CR LF, none is longer than 255 bytes, it differs from the old one
// only in the tracks' TITLE and PERFORMER lines, changed or put in after a TRACK or TITLE line
// (a PERFORMER line the list names goes in after the TITLE line, or after the TITLE line put in
// after the TRACK line), and, when neither input is in an 8-bit code page, no line it changed or
// put in ends inside a UTF-8 character.

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "retitler/audio_length.h"
#include "testsupport/faulty_os.h"
#include "testsupport/fuzz_support.h"
#include "testsupport/memory_os.h"
#include "testsupport/reference_model.h"
#include "testsupport/retitle_in_memory.h"

namespace {

constexpr char separator[] = "\n@@freedb.txt@@\n";

// The new sheet's lines; every line must end in CR LF and hold neither byte otherwise.
std::vector<std::string> written_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find("\r\n", at);
    fuzz::require(end != std::string::npos, "every written line ends in CR LF");
    std::string line = bytes.substr(at, end - at);
    fuzz::require(line.find_first_of("\r\n") == std::string::npos, "a line holds no line end");
    fuzz::require(line.size() <= 255, "no line is longer than 255 bytes");
    lines.push_back(line);
    at = end + 2;
  }
  return lines;
}

reference::Verdict verdict_of(Fit fit) {
  switch (fit) {
    case Fit::fits:
      return reference::Verdict::fits;
    case Fit::counts_differ:
      return reference::Verdict::counts_differ;
    case Fit::kinds_differ:
      return reference::Verdict::kinds_differ;
    case Fit::links:
      return reference::Verdict::links;
    case Fit::lengths_differ:
      return reference::Verdict::lengths_differ;
    case Fit::list_utf16:
    case Fit::sheet_utf16:
      return reference::Verdict::utf16;
    case Fit::record_out_of_order:
      break;
  }
  return reference::Verdict::out_of_order;
}

reference::ListShape shape_of(ListShape shape) {
  switch (shape) {
    case ListShape::record:
      return reference::ListShape::record;
    case ListShape::numbered:
      return reference::ListShape::numbered;
    case ListShape::numbered_without_tabs:
      return reference::ListShape::numbered_without_tabs;
    case ListShape::one_field_a_line:
      return reference::ListShape::one_field_a_line;
    case ListShape::plain:
      break;
  }
  return reference::ListShape::plain;
}

reference::TextKind kind_of(const TextKindScan& scan) {
  switch (text_kind(scan)) {
    case TextKind::ascii:
      return reference::TextKind::ascii;
    case TextKind::utf8:
      return reference::TextKind::utf8;
    case TextKind::eight_bit:
      break;
  }
  return reference::TextKind::eight_bit;
}

// The length of the file a FILE line names, as the run finds it among the files in memory: the
// sheet and the list are the only files there, so a FILE line may name either (a raw image's
// length is then the file's own size over 2352). Which places are tried and how a FILE line is
// read come from the tool (audio_candidate, file_line_name, is_raw_image_type), and so does the
// reading of a header (start_probe, feed_probe): those have unit tests and a fuzz target of their
// own (audio_header), and serve here as the oracle of a file's length; what this target checks is
// the file found, the sheet's times, the list's lengths and the comparison.
std::optional<uint64_t> frames_in_memory(const std::map<std::string, std::string>& files,
                                         const std::string& sheet_name,
                                         const std::string& file_line) {
  const ShortLine line = short_line(file_line);     // at most 255 bytes, as the sheet's lines are
  const FileLineName named = file_line_name(line);  // views of `line`
  ShortLine place;
  for (int k = 0; audio_candidate(sheet_name, named.name, k, place); ++k) {
    // A name goes to the system as a C string, which ends at its first NUL byte.
    const std::string name(text_of(place).data(), strnlen(text_of(place).data(), place.length));
    const auto file = files.find(name);
    // Only a missing file sends the search on; anything else there is the file the sheet means
    // (in memory, every file that is there can be read).
    if (file == files.end()) continue;
    const std::string& bytes = file->second;
    if (is_raw_image_type(named.type)) return raw_image_frames(bytes.size());
    AudioProbe probe = start_probe(bytes.size());
    while (probe.state == AudioProbe::State::needs_bytes) {
      const uint64_t from = probe.read_from;
      const uint64_t count =
          from < bytes.size() ? std::min<uint64_t>(probe.read_count, bytes.size() - from) : 0;
      feed_probe(probe, reinterpret_cast<const unsigned char*>(bytes.data()) + from,
                 static_cast<uint32_t>(count));
    }
    if (probe.state != AudioProbe::State::known) return std::nullopt;
    return probe.frames;
  }
  return std::nullopt;
}

// Whether `changed` is `old`, a TITLE or PERFORMER line, given a new value: it keeps the old
// line up to and including its first double quote, or, without one, its blanks and first word
// followed by a space and a double quote.
bool keeps_its_start(const std::string& old, const std::string& changed) {
  size_t quote = old.find('"');
  if (quote != std::string::npos) return changed.compare(0, quote + 1, old, 0, quote + 1) == 0;
  size_t word = old.find_first_not_of(" \t");
  if (word == std::string::npos) return false;
  std::string start = old.substr(0, old.find_first_of(" \t", word)) + " \"";
  return changed.compare(0, start.size(), start) == 0;
}

bool may_change(const std::string& old_line) {
  return reference::is_title_line(old_line) || reference::is_performer_line(old_line);
}

// A line the tool puts in: TITLE "..." or PERFORMER "..." after blanks; cut at 255 bytes, any
// start of that, down to the blanks alone. A cut that split a character may have left the line
// up to four bytes shorter.
bool is_put_in(const std::string& line) {
  const std::string text = line.substr(std::min(line.find_first_not_of(" \t"), line.size()));
  const bool cut = line.size() + 4 >= 255;
  for (const std::string keyword : {"TITLE \"", "PERFORMER \""}) {
    if (line.size() == 255 && keyword.compare(0, text.size(), text) == 0) return true;
    if (text.compare(0, keyword.size(), keyword) == 0) return line.back() == '"' || cut;
  }
  return false;
}

// Whether a line ends inside a UTF-8 character: it is UTF-8 only if its last one may be cut
// short.
bool ends_inside_a_character(const std::string& line) {
  return !reference::is_valid_utf8(line) && reference::is_valid_utf8(line, true);
}

// Whether the new sheet is the old one line for line, except that a track's TITLE or PERFORMER
// line may be changed, and that lines may be put in after a TRACK or TITLE line in the tracks.
// A line put in may look like the next old line (both cut to blanks, say), so the two ways are
// both tried where they meet; a pair of places that failed once is not tried again.
class Alignment {
 public:
  Alignment(const std::vector<std::string>& old_lines, const std::vector<std::string>& new_lines)
      : old_lines_(old_lines), new_lines_(new_lines), in_tracks_(old_lines.size()) {
    bool after_header = false, in_tracks = false;
    for (size_t i = 0; i < old_lines.size(); ++i) {
      in_tracks = in_tracks || (after_header && reference::is_track_line(old_lines[i]));
      after_header = after_header || reference::is_header_end(old_lines[i], i == 0);
      in_tracks_[i] = in_tracks;
    }
  }

  // Whether new lines from `j` on can be old lines from `i` on.
  bool holds(size_t i = 0, size_t j = 0) {
    if (new_lines_.size() - j < old_lines_.size() - i || failed_.count({i, j}) != 0) return false;
    if (i == old_lines_.size() && j == new_lines_.size()) return true;
    const bool kept_or_changed = i < old_lines_.size() && matches(i, new_lines_[j]);
    const bool put_in = i > 0 && may_follow_a_put_in_line(i - 1) && is_put_in(new_lines_[j]);
    if ((kept_or_changed && holds(i + 1, j + 1)) || (put_in && holds(i, j + 1))) return true;
    failed_.insert({i, j});
    return false;
  }

 private:
  bool matches(size_t i, const std::string& new_line) const {
    const std::string& old_line = old_lines_[i];
    return new_line == old_line ||
           (in_tracks_[i] && may_change(old_line) && keeps_its_start(old_line, new_line));
  }
  bool may_follow_a_put_in_line(size_t i) const {
    return in_tracks_[i] &&
           (reference::is_track_line(old_lines_[i]) || reference::is_title_line(old_lines_[i]));
  }

  const std::vector<std::string>& old_lines_;
  const std::vector<std::string>& new_lines_;
  std::vector<bool> in_tracks_;  // after the header, from the first TRACK line on
  std::set<std::pair<size_t, size_t>> failed_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find(separator);
  const std::string sheet = input.substr(0, split);
  const std::string track_list =
      split == std::string::npos ? "" : input.substr(split + std::strlen(separator));

  MemoryOs memory;
  memory.files[in_memory::sheet_name] = sheet;
  memory.files[in_memory::list_name] = track_list;
  in_memory::Retitled tool;
  {
    MemoryOsInUse in_use(memory);
    use_faulty_os(os(), FaultPlan{});
    use_read_chunks(fuzz::chunk_seed_of(input));
    tool = in_memory::retitle();
  }
  const std::map<std::string, std::string> files = {{in_memory::sheet_name, sheet},
                                                    {in_memory::list_name, track_list}};
  const reference::Outcome expected =
      reference::retitle(sheet, track_list, in_memory::sheet_name,
                         [&](const std::string& sheet_name, const std::string& file_line) {
                           return frames_in_memory(files, sheet_name, file_line);
                         });

  fuzz::require(memory.files[in_memory::sheet_name] == sheet, "the old sheet is unchanged");
  fuzz::require(memory.files[in_memory::list_name] == track_list, "the track list is unchanged");
  fuzz::require(verdict_of(tool.fit) == expected.verdict, "the verdict is the account's");
  if (expected.verdict == reference::Verdict::utf16) {
    // Refused at the first bytes, before anything is counted.
    fuzz::require(!tool.rewritten && memory.files.count(in_memory::new_sheet_name) == 0,
                  "nothing is written when a file is UTF-16");
    return 0;
  }
  fuzz::require(tool.survey.sheet.tracks == expected.tracks,
                "the tracks counted are the account's");
  fuzz::require(std::to_string(tool.survey.list.rows) == expected.rows,
                "the rows counted are the account's");
  fuzz::require(shape_of(tool.survey.list.shape) == expected.list_shape,
                "the list's shape is the account's");
  fuzz::require(tool.survey.list.out_of_order == expected.out_of_order,
                "whether a record is out of order is the account's");
  // A record out of order is refused before its kind and its lengths count: the account joins a
  // late TTITLE line to its row, the tool passes it over, and neither way shows.
  if (!expected.out_of_order) {
    fuzz::require(kind_of(tool.survey.sheet.text) == expected.sheet_kind &&
                      kind_of(tool.survey.list.text) == expected.list_kind,
                  "the kinds of text are the account's");
    // The lengths are compared before any refusal is decided, whenever the list gives at least
    // two rows' lengths.
    const LengthCheck& lengths = tool.survey.sheet.lengths;
    fuzz::require(tool.survey.list.lengths_usable == expected.lengths_usable,
                  "whether a record's offsets are usable is the account's");
    // A record whose offsets are not one a row gives no row a length that counts.
    fuzz::require(!expected.lengths_usable || tool.survey.list.lengths == expected.row_lengths,
                  "the rows with a length are the account's");
    fuzz::require(lengths.compared == expected.compared && lengths.differing == expected.differing,
                  "the tracks compared and those that differ are the account's");
    fuzz::require(lengths.first_differing_track == expected.first_differing_track &&
                      lengths.first_sheet_frames == expected.first_sheet_frames &&
                      lengths.first_row_frames == expected.first_row_frames,
                  "the first track that differs and its two lengths are the account's");
  }
  if (expected.verdict != reference::Verdict::fits) {
    fuzz::require(!tool.rewritten && memory.files.count(in_memory::new_sheet_name) == 0,
                  "nothing is written when the two do not fit");
    return 0;
  }

  fuzz::require(tool.rewritten, "a sheet that fits is rewritten");
  const std::string& written = memory.files[in_memory::new_sheet_name];
  const std::vector<std::string> old_lines = reference::lines_of(sheet);
  const std::vector<std::string> new_lines = written_lines(written);
  fuzz::require(Alignment(old_lines, new_lines).holds(),
                "the new sheet differs from the old only in the tracks' TITLE and PERFORMER lines");
  if (expected.sheet_kind != reference::TextKind::eight_bit &&
      expected.list_kind != reference::TextKind::eight_bit) {
    const std::set<std::string> old_set(old_lines.begin(), old_lines.end());
    for (const std::string& line : new_lines) {
      fuzz::require(old_set.count(line) != 0 || !ends_inside_a_character(line),
                    "a line changed or put in in UTF-8 ends on a whole character");
    }
  }
  fuzz::require(written == expected.new_sheet, "the new sheet is the one the account gives");
  return 0;
}
