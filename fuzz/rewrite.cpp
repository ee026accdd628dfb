// The tool's survey and rewrite of an arbitrary cue sheet with an arbitrary track list, in
// memory, reads handed back in arbitrary chunks. The input is the sheet, then optionally the
// separator below and the track list.
//
// Against the plain account (testsupport/reference_model.h): whether the two fit and why not,
// the rows and tracks counted, which side is UTF-8 and which 8-bit when that is why, and the new
// sheet byte for byte. Properties that hold whatever the account says: the old sheet and the list
// are left as they were, nothing is written when they do not fit, and when they do every line of
// the new sheet ends in CR LF, none is longer than 255 bytes, and it differs from the old one
// only in the tracks' TITLE and PERFORMER lines, changed or put in after a TRACK or TITLE line.

#include <cstring>
#include <regex>
#include <string>
#include <vector>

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
    case Fit::record_out_of_order:
      break;
  }
  return reference::Verdict::out_of_order;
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

// A line the tool puts in: TITLE "..." or PERFORMER "..." after blanks.
bool is_put_in(const std::string& line) {
  static const std::regex put_in("[ \t]*(TITLE|PERFORMER) \".*");
  return std::regex_match(line, put_in) && (line.back() == '"' || line.size() == 255);
}

// Walks the old and the new sheet side by side: each old line is copied, or, if it is a track's
// TITLE or PERFORMER line, changed; after a TRACK or TITLE line in the tracks, lines may be put
// in, as long as the new sheet has lines to spare and the next one is not the next old line.
void differs_only_in_track_lines(const std::vector<std::string>& old_lines,
                                 const std::vector<std::string>& new_lines) {
  const auto matches = [](const std::string& old_line, const std::string& new_line,
                          bool in_tracks) {
    return new_line == old_line ||
           (in_tracks && may_change(old_line) && keeps_its_start(old_line, new_line));
  };
  bool after_header = false, in_tracks = false;
  size_t j = 0;
  for (size_t i = 0; i < old_lines.size(); ++i) {
    const std::string& old_line = old_lines[i];
    fuzz::require(j < new_lines.size(), "every old line is in the new sheet");
    fuzz::require(matches(old_line, new_lines[j], in_tracks),
                  "only a track's TITLE and PERFORMER lines change");
    ++j;
    if (after_header && reference::is_track_line(old_line)) in_tracks = true;
    after_header = after_header || reference::is_header_end(old_line, i == 0);
    if (!in_tracks || !(reference::is_track_line(old_line) || reference::is_title_line(old_line)))
      continue;
    while (j < new_lines.size() && new_lines.size() - j > old_lines.size() - (i + 1) &&
           is_put_in(new_lines[j]) &&
           !(i + 1 < old_lines.size() && matches(old_lines[i + 1], new_lines[j], in_tracks))) {
      ++j;
    }
  }
  fuzz::require(j == new_lines.size(), "the new sheet has no lines but those");
}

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
  const reference::Outcome expected = reference::retitle(sheet, track_list);

  fuzz::require(memory.files[in_memory::sheet_name] == sheet, "the old sheet is unchanged");
  fuzz::require(memory.files[in_memory::list_name] == track_list, "the track list is unchanged");
  fuzz::require(verdict_of(tool.fit) == expected.verdict, "the verdict is the account's");
  fuzz::require(tool.survey.sheet.tracks == expected.tracks,
                "the tracks counted are the account's");
  fuzz::require(std::to_string(tool.survey.list.rows) == expected.rows,
                "the rows counted are the account's");
  if (expected.verdict == reference::Verdict::kinds_differ) {
    fuzz::require(kind_of(tool.survey.sheet.text) == expected.sheet_kind &&
                      kind_of(tool.survey.list.text) == expected.list_kind,
                  "which side is UTF-8 is the account's");
  }
  if (expected.verdict != reference::Verdict::fits) {
    fuzz::require(!tool.rewritten && memory.files.count(in_memory::new_sheet_name) == 0,
                  "nothing is written when the two do not fit");
    return 0;
  }

  fuzz::require(tool.rewritten, "a sheet that fits is rewritten");
  const std::string& written = memory.files[in_memory::new_sheet_name];
  differs_only_in_track_lines(reference::lines_of(sheet), written_lines(written));
  fuzz::require(written == expected.new_sheet, "the new sheet is the one the account gives");
  return 0;
}
