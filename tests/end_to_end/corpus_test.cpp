// Sheets and track lists from outside the tests: the bundled example gives the retitled sheet
// shipped beside it; every real-world sheet of the corpus (tests/corpus) is retitled with nothing
// else changed, or refused untouched when the list does not fit it; and the two real freedb
// records give their titles, joined and decoded, to sheets with as many tracks.
//
// The expected bytes come from the plain account (testsupport/reference_model.h); apart from
// it, each new sheet is read back here: its lines are the old ones but for the tracks' TITLE
// lines, and every track has its title.

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "testsupport/reference_model.h"

namespace end_to_end {
namespace {

// Runs `tool` on the sheet `name` with `list` beside it, and expects a complete run: the four OK
// lines, 0, `expected` under the sheet's name, the old sheet as its backup, the list as it was.
// Returns what the folder holds afterwards.
Files expect_complete_run(const std::string& tool, const std::string& name,
                          const std::string& old_sheet, const std::string& list,
                          const std::string& expected) {
  Scratch scratch({{name, old_sheet}, {"freedb.txt", list}});
  ToolRun run = scratch.run(tool, {name});
  EXPECT_EQ(run.output, all_ok);
  EXPECT_EQ(run.exit_code, 0);
  Files after = scratch.files();
  EXPECT_EQ(after, (Files{{name, expected}, {name + ".bak", old_sheet}, {"freedb.txt", list}}));
  return after;
}

TEST_F(EndToEnd, TheBundledExampleGivesItsRetitledSheet) {
  ASSERT_FALSE(examples.empty());
  std::string album = read_file(examples + "/album.cue");
  std::string list = read_file(examples + "/freedb.txt");
  std::string expected = read_file(examples + "/album.retitled.cue");
  ASSERT_FALSE(album.empty());
  expect_complete_run(tool, "album.cue", album, list, expected);
}

// Splits on LF, CR LF and lone CR, as a cue sheet's reader does.
std::vector<std::string> split_lines(const std::string& bytes) {
  std::vector<std::string> found;
  std::string current;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' || bytes[i] == '\r') {
      found.push_back(current);
      current.clear();
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      current += bytes[i];
    }
  }
  if (!current.empty()) found.push_back(current);
  return found;
}

// Whether the first bytes that are not blank (space, tab) are `start`, letters in either case.
bool starts_with_text(const std::string& line, const std::string& start) {
  size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos || line.size() - first < start.size()) return false;
  for (size_t i = 0; i < start.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(line[first + i])) != start[i]) return false;
  }
  return true;
}

bool starts_as_utf16(const std::string& bytes) {
  return bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0;
}

// A sheet read back: the index of each track's TRACK line and of its TITLE line (the first
// TITLE line before the next TRACK or FILE line; none is SIZE_MAX). The tracks start after the
// header, which ends at the first line starting with F (a UTF-8 byte order mark passed over).
struct TrackLines {
  size_t track = 0, title = SIZE_MAX;
};
constexpr size_t none = SIZE_MAX;

std::vector<TrackLines> tracks_of(const std::vector<std::string>& lines) {
  std::vector<TrackLines> tracks;
  bool after_header = false, in_a_track = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (i == 0 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    if (!after_header) {
      after_header = starts_with_text(line, "F");
    } else if (starts_with_text(line, "TR")) {
      tracks.push_back({i, none});
      in_a_track = true;
    } else if (starts_with_text(line, "FI")) {
      in_a_track = false;
    } else if (in_a_track && starts_with_text(line, "TI") && tracks.back().title == none) {
      tracks.back().title = i;
    }
  }
  return tracks;
}

// The value inside a TITLE line's double quotes.
std::string quoted_value(const std::string& line) {
  size_t open = line.find('"'), close = line.rfind('"');
  if (open == std::string::npos || close == open) return "<no quoted value: " + line + ">";
  return line.substr(open + 1, close - open - 1);
}

// Reads the new sheet back against the old: every line ends in CR LF; the lines are the old ones
// but for each track's TITLE line, which is the old one up to its first double quote with the
// title after it, or, in a track that had none, a TITLE line right after the TRACK line; and
// every track's TITLE line holds its title.
void expect_retitled(const std::string& old_sheet, const std::string& new_sheet,
                     const std::vector<std::string>& titles) {
  const std::vector<std::string> old_lines = split_lines(old_sheet);
  const std::vector<std::string> new_lines = split_lines(new_sheet);
  std::string with_crlf;
  for (const std::string& line : new_lines)
    with_crlf += line + "\r\n";
  EXPECT_EQ(new_sheet, with_crlf) << "every line ends in CR LF";

  const std::vector<TrackLines> old_tracks = tracks_of(old_lines);
  const std::vector<TrackLines> new_tracks = tracks_of(new_lines);
  ASSERT_EQ(new_tracks.size(), titles.size());
  ASSERT_EQ(old_tracks.size(), titles.size());
  size_t inserted = 0;
  for (size_t t = 0; t < titles.size(); ++t) {
    SCOPED_TRACE("track " + std::to_string(t + 1));
    const TrackLines& was = old_tracks[t];
    const TrackLines& now = new_tracks[t];
    ASSERT_NE(now.title, none) << "every track has a TITLE line";
    EXPECT_EQ(quoted_value(new_lines[now.title]), titles[t]);
    if (was.title == none) {
      EXPECT_EQ(now.title, now.track + 1) << "a TITLE line is put in right after TRACK";
      ++inserted;
    } else {
      const std::string& old_line = old_lines[was.title];
      size_t quote = old_line.find('"');
      ASSERT_NE(quote, std::string::npos);
      EXPECT_EQ(new_lines[now.title].substr(0, quote + 1), old_line.substr(0, quote + 1));
    }
  }
  // Without the tracks' TITLE lines, the two sheets are the same lines.
  const auto without_titles = [](std::vector<std::string> lines,
                                 const std::vector<TrackLines>& tracks) {
    for (auto track = tracks.rbegin(); track != tracks.rend(); ++track) {
      if (track->title != none) lines.erase(lines.begin() + static_cast<long>(track->title));
    }
    return lines;
  };
  EXPECT_EQ(without_titles(new_lines, new_tracks), without_titles(old_lines, old_tracks));
  EXPECT_EQ(new_lines.size(), old_lines.size() + inserted);
}

// The fields of a track-list line, split at its tabs.
std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  size_t at = 0;
  for (size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1)
    fields.push_back(line.substr(at, tab - at));
  fields.push_back(line.substr(at));
  return fields;
}

// A track list for `titles` in both column orders: as the freedb site showed a track (number,
// title, length) and as a gnudb.org disc page shows it (number, length, title).
struct TrackLists {
  std::string old_order, page_order;
};

TrackLists track_lists_for(const std::vector<std::string>& titles,
                           const std::vector<std::string>& lengths) {
  TrackLists lists;
  for (size_t i = 0; i < titles.size(); ++i) {
    std::string number = std::to_string(i + 1) + ".";
    lists.old_order += number + "\t" + titles[i] + "\t" + lengths[i] + "\r\n";
    lists.page_order += number + "\t" + lengths[i] + "\t" + titles[i] + "\r\n";
  }
  return lists;
}

// Titles for a sheet of the corpus: those of its own list when it has one beside it
// (<name>.freedb.txt), else made up.
void titles_for(const std::string& given, size_t tracks, std::vector<std::string>& titles) {
  for (const std::string& line : split_lines(given)) {
    std::vector<std::string> fields = fields_of(line);
    ASSERT_EQ(fields.size(), 3u) << line;
    titles.push_back(fields[1]);
  }
  if (!given.empty()) return;
  for (size_t i = 1; i <= tracks; ++i)
    titles.push_back("Retitled " + std::to_string(i));
}

// ---- Lengths as the sheet gives them ----

constexpr long frames_a_second = 75;
constexpr long no_length = -1;

// A sheet's time, mm:ss:ff, in CD frames; no_length when the text is not one.
long cue_frames(const std::string& text) {
  unsigned minutes = 0, seconds = 0, frames = 0;
  char more = 0;
  if (std::sscanf(text.c_str(), "%u:%u:%u%c", &minutes, &seconds, &frames, &more) != 3)
    return no_length;
  return (static_cast<long>(minutes) * 60 + seconds) * frames_a_second + frames;
}

// Each track's length as its sheet alone gives it, in CD frames: from its INDEX 01 to the next
// track's INDEX 01 in the same file, plus a PREGAP before that one. A track that runs across a
// FILE line, and the last, would need the audio files' lengths, and there are no audio files
// beside the sheets here: no_length.
std::vector<long> lengths_on_sheet(const std::string& sheet) {
  struct Track {
    long index_one = no_length;
    int file = 0;
    long pregap = 0;
  };
  std::vector<Track> tracks;
  int file = 0;
  for (std::string line : split_lines(sheet)) {
    if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    std::istringstream words(line);
    std::string keyword, number, time;
    words >> keyword >> number >> time;
    for (char& letter : keyword)
      letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (keyword == "FILE") {
      ++file;
    } else if (keyword == "TRACK") {
      tracks.push_back({});
    } else if (tracks.empty() || tracks.back().index_one != no_length) {
      continue;  // before the first track, or after its INDEX 01
    } else if (keyword == "INDEX" && (number == "01" || number == "1")) {
      tracks.back().index_one = cue_frames(time);
      tracks.back().file = file;
    } else if (keyword == "PREGAP") {
      tracks.back().pregap = cue_frames(number);
    }
  }
  std::vector<long> lengths(tracks.size(), no_length);
  for (size_t t = 0; t + 1 < tracks.size(); ++t) {
    const Track &track = tracks[t], &next = tracks[t + 1];
    if (track.index_one == no_length || next.index_one == no_length || track.file != next.file)
      continue;
    const long length = next.index_one - track.index_one + next.pregap;
    if (length >= 0) lengths[t] = length;
  }
  return lengths;
}

// A length as a track list writes it: m:ss, or h:mm:ss from an hour on; the seconds rounded down.
std::string length_text(long frames) {
  const long seconds = frames / frames_a_second;
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", seconds / 60, seconds % 60);
  }
  return text;
}

// The lengths a track list gives a sheet's tracks: each one the sheet gives, within a second of
// it (a list shows whole seconds); any for a track whose length the sheet alone does not give,
// since it takes no part: made up, as h:mm:ss, so that every list has lengths of both forms
// (4:12 and 1:04:12).
std::vector<std::string> lengths_for(const std::string& sheet) {
  std::vector<std::string> texts;
  for (long frames : lengths_on_sheet(sheet)) {
    const size_t i = texts.size() + 1;
    texts.push_back(frames != no_length ? length_text(frames)
                                        : length_text((3600 + static_cast<long>(i % 10) * 60 + 7) *
                                                      frames_a_second));
  }
  return texts;
}

std::vector<std::string> corpus_files(const std::string& folder, const std::string& suffix) {
  std::vector<std::string> names;
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return names;
  while (dirent* entry = readdir(listing)) {
    std::string name = entry->d_name;
    if (name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      names.push_back(name);
    }
  }
  closedir(listing);
  std::sort(names.begin(), names.end());
  return names;
}

// Each corpus sheet with a track list that has a title for each of its tracks and the lengths
// the sheet gives them, in both column orders: the new sheet differs from the old only in the
// tracks' TITLE lines, and in line ends, which become CR LF; a track without a TITLE line gets one.
// A TITLE line before the first TRACK line is the album's and stays, wherever the FILE line stands.
// The same list a title short is refused before anything is touched. A UTF-16 sheet is refused
// untouched.
TEST_F(EndToEnd, CorpusSheetsAreRetitledAndNothingElseChanges) {
  ASSERT_FALSE(corpus.empty());
  const std::vector<std::string> sheets = corpus_files(corpus, ".cue");
  ASSERT_GE(sheets.size(), 10u);

  int refused = 0;
  for (const std::string& name : sheets) {
    SCOPED_TRACE(name);
    const std::string old_sheet = read_file(corpus + "/" + name);
    if (starts_as_utf16(old_sheet)) {
      const std::string list = "1.\tRetitled 1\t3:01\r\n";
      const Files before = {{name, old_sheet}, {"freedb.txt", list}};
      Scratch scratch(before);
      ToolRun run = scratch.run(tool, {name});
      expect_runtime_error(run.output, lines({opened}), 13);
      EXPECT_EQ(run.exit_code, 13);
      EXPECT_EQ(scratch.files(), before);
      ++refused;
      continue;
    }
    const size_t tracks = tracks_of(split_lines(old_sheet)).size();
    ASSERT_GT(tracks, 0u);

    std::vector<std::string> titles;
    titles_for(read_file(corpus + "/" + name.substr(0, name.size() - 4) + ".freedb.txt"), tracks,
               titles);
    ASSERT_EQ(titles.size(), tracks);
    const std::vector<std::string> lengths = lengths_for(old_sheet);
    ASSERT_EQ(lengths.size(), tracks);

    const TrackLists lists = track_lists_for(titles, lengths);
    for (const std::string& list : {lists.old_order, lists.page_order}) {
      SCOPED_TRACE(list == lists.old_order ? "old order" : "page order");
      const Files after =
          expect_complete_run(tool, name, old_sheet, list, reference::new_sheet(old_sheet, list));
      if (after.count(name) != 0) expect_retitled(old_sheet, after.at(name), titles);
    }

    const std::string short_list =
        track_lists_for({titles.begin(), titles.end() - 1}, {lengths.begin(), lengths.end() - 1})
            .old_order;
    const std::string misfit = "Track list does not fit: \"freedb.txt\" has " +
                               std::to_string(tracks - 1) + " titles, \"" + name + "\" has " +
                               std::to_string(tracks) + " tracks. Nothing changed.";
    EXPECT_EQ(reference::retitle(old_sheet, short_list, name).misfit, misfit);
    const Files before = {{name, old_sheet}, {"freedb.txt", short_list}};
    Scratch scratch(before);
    ToolRun run = scratch.run(tool, {name});
    EXPECT_EQ(run.output, lines({opened, misfit.c_str()}));
    EXPECT_EQ(run.exit_code, 65);
    EXPECT_EQ(scratch.files(), before);
  }
  EXPECT_EQ(refused, 1) << "the corpus has one UTF-16 sheet";
}

// The one-file-per-track sheet written without CD-Text has no TITLE line at all: each track gets
// one right after its TRACK line, indented as the INDEX line after it.
TEST_F(EndToEnd, ASheetWithoutTitleLinesGetsThemPutIn) {
  const std::string name = "flacon-multiwav-gaps-noncompliant.cue";
  const std::string old_sheet = read_file(corpus + "/" + name);
  ASSERT_FALSE(old_sheet.empty());
  ASSERT_EQ(old_sheet.find("TITLE"), std::string::npos);
  const std::vector<std::string> titles = {"Subdivisions", "The Analog Kid", "Chemistry",
                                           "Digital Man",  "The Weapon",     "New World Man",
                                           "Losing It",    "Countdown"};
  std::string list;
  for (size_t i = 0; i < titles.size(); ++i)
    list += std::to_string(i + 1) + ".\t" + titles[i] + "\t4:0" + std::to_string(i) + "\n";

  std::string expected;
  size_t next_title = 0;
  for (const std::string& line : split_lines(old_sheet)) {
    expected += line + "\r\n";
    if (starts_with_text(line, "TRACK"))
      expected += "    TITLE \"" + titles[next_title++] + "\"\r\n";
  }
  ASSERT_EQ(next_title, titles.size());
  EXPECT_EQ(reference::new_sheet(old_sheet, list), expected);

  expect_complete_run(tool, name, old_sheet, list, expected);
  expect_retitled(old_sheet, expected, titles);
}

// A record's track frame offsets: the lines after "# Track frame offsets:", each "#", blanks and a
// number, up to the first that is not.
std::vector<long> frame_offsets(const std::string& record) {
  std::vector<long> offsets;
  bool reading = false;
  for (const std::string& line : split_lines(record)) {
    if (line.find("# Track frame offsets:") == 0) {
      reading = true;
      continue;
    }
    if (!reading) continue;
    long offset = 0;
    char more = 0;
    if (std::sscanf(line.c_str(), "# %ld%c", &offset, &more) != 1) break;
    offsets.push_back(offset);
  }
  return offsets;
}

// A sheet time, mm:ss:ff, for a number of CD frames.
std::string cue_time(long frames) {
  char text[32];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", frames / frames_a_second / 60,
                frames / frames_a_second % 60, frames % frames_a_second);
  return text;
}

// The sheet of a single-file image of the disc a record describes, with or without TITLE lines,
// LF line ends: each track's INDEX 01 where the record's frame offset puts it, its offset less
// the disc's two seconds of lead-in (150 frames) that no image holds, so that each track but the
// last is as long as the record says.
std::string sheet_from_offsets(const std::string& record, bool with_titles) {
  std::string bytes =
      "REM DATE 1998\nPERFORMER \"Someone\"\nTITLE \"Album\"\nFILE \"a.flac\" WAVE\n";
  const std::vector<long> offsets = frame_offsets(record);
  for (size_t i = 1; i <= offsets.size(); ++i) {
    char track[24];
    std::snprintf(track, sizeof track, "%02zu", i);
    bytes += std::string("  TRACK ") + track + " AUDIO\n";
    if (with_titles) bytes += std::string("    TITLE \"Track ") + track + "\"\n";
    bytes += "    INDEX 01 " + cue_time(offsets[i - 1] - 150) + "\n";
  }
  return bytes;
}

// The two real freedb records saved as freedb.txt: each gives its titles, a title split over two
// TTITLE lines joined and escapes decoded, to the sheet of its own disc (tracks as long as its
// frame offsets say), whether its tracks have TITLE lines or not.
TEST_F(EndToEnd, FreedbRecordsGiveTheirTitles) {
  const std::string peik = read_file(corpus + "/peik-6f0c6509.xmcd");
  const std::string netcddb = read_file(corpus + "/netcddb-d50dd30f.xmcd");
  ASSERT_FALSE(peik.empty());
  ASSERT_FALSE(netcddb.empty());
  const std::vector<std::string> peik_titles = {
      "Sonata No. 14 in C-sharp Minor, Op. 27, No. 2 Moonlight - I. Adagio sostenuto",
      "II. Allegretto",
      "III. Presto agitato",
      "Sonata No. 8 in C Minor, Op. 13 Pathetique - I. Grove; Allegro molto e con brio",
      "II. Adagio contabile",
      "III. Rondo: Allegro",
      "Sonata No. 23 in F Minor, Op. 57 Appassionata - I. Allegro assai",
      "II. Andante con moto",
      "III. Allegro ma non troppo; Presto"};
  const std::vector<std::string> netcddb_titles = {
      "King of Kings",     "Magic Star",       "Can't You See",
      "The Stage",         "Crazy Bald Heads", "Honky tonk Parts 1 & 2",
      "Barefootin",        "Penny Reel",       "Stop That Train",
      "Take Five",         "Rudy Girl",        "Shame and Scandal In The Family",
      "Housewifes Choice", "Kiss Bam Bam",     "Keep On Running"};
  // The same record with escapes in a title and a key on a third line.
  std::string escaped = peik;
  const std::string plain_line = "TTITLE1=II. Allegretto\n";
  ASSERT_NE(escaped.find(plain_line), std::string::npos);
  escaped.replace(escaped.find(plain_line), plain_line.size(),
                  "TTITLE1=II.\\tAllegretto \\\\ \nTTITLE1=Scherzo\\n(\\\\n)\n");
  std::vector<std::string> escaped_titles = peik_titles;
  escaped_titles[1] = "II. Allegretto \\ Scherzo (\\n)";

  const struct {
    const char* what;
    std::string record;
    std::vector<std::string> titles;
  } cases[] = {{"peik", peik, peik_titles},
               {"netcddb", netcddb, netcddb_titles},
               {"peik with escapes", escaped, escaped_titles}};
  for (const auto& c : cases) {
    for (bool with_titles : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (with_titles ? ", TITLE lines" : ", no TITLE lines"));
      const std::string old_sheet = sheet_from_offsets(c.record, with_titles);
      ASSERT_EQ(tracks_of(split_lines(old_sheet)).size(), c.titles.size());
      const Files after = expect_complete_run(tool, "album.cue", old_sheet, c.record,
                                              reference::new_sheet(old_sheet, c.record));
      if (after.count("album.cue") != 0)
        expect_retitled(old_sheet, after.at("album.cue"), c.titles);
    }
  }
}

// A compilation's titles, "Artist / Title", split: the sheet whose album PERFORMER is Various
// gets each track's title and, after its TITLE line, a PERFORMER line of its own. Its titles as
// they stand in the sheet give themselves back that way.
TEST_F(EndToEnd, ACompilationsTitlesGiveEachTrackItsPerformer) {
  const std::string name = "flacon-dragonattack-file-first.cue";
  const std::string old_sheet = read_file(corpus + "/" + name);
  ASSERT_FALSE(old_sheet.empty());
  const std::vector<std::string> old_lines = split_lines(old_sheet);
  const std::vector<std::string> lengths = lengths_for(old_sheet);
  std::string list, expected;
  size_t tracks = 0;
  for (size_t i = 0; i < old_lines.size(); ++i) {
    const std::string& line = old_lines[i];
    expected += line + "\r\n";
    if (!starts_with_text(line, "TITLE") || i == 0 || !starts_with_text(old_lines[i - 1], "TRACK"))
      continue;
    const std::string value = quoted_value(line);
    const size_t split = value.find(" / ");
    ASSERT_NE(split, std::string::npos) << line;
    ++tracks;
    ASSERT_LE(tracks, lengths.size());
    list += std::to_string(tracks) + ".\t" + lengths[tracks - 1] + "\t" + value + "\n";
    expected.erase(expected.size() - line.size() - 2);
    expected += "    TITLE \"" + value.substr(split + 3) + "\"\r\n    PERFORMER \"" +
                value.substr(0, split) + "\"\r\n";
  }
  ASSERT_EQ(tracks, 11u);
  EXPECT_EQ(reference::new_sheet(old_sheet, list), expected);

  expect_complete_run(tool, name, old_sheet, list, expected);
}

// A sheet in one kind of text and titles in another would give a file valid in neither: the
// Windows-1251 sheet with UTF-8 titles, and the UTF-8 sheet with Windows-1251 titles, are refused
// untouched, saying which is which (the account gives the whole line; the run's output is held to
// its parts: the Open line, then the line naming both kinds and ending in "Nothing changed.").
TEST_F(EndToEnd, CorpusSheetsRefuseTitlesInAnotherKindOfText) {
  const std::string cp1251_list = read_file(corpus + "/cp1251-cyrillic.freedb.txt");
  ASSERT_FALSE(cp1251_list.empty());
  const std::string utf8_list =
      "1.\t\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F\t4:46\r\n2.\t\xD0\x92\xD0\xB0\xD0\xBB\xD1\x8C"
      "\xD1\x81\t4:15\r\n3.\t\xD0\x92\xD0\xBE\xD0\xB9\xD0\xBD\xD0\xB0\t3:51\r\n";
  const std::string cp1251_sheet = read_file(corpus + "/cp1251-cyrillic.cue");
  const std::string utf8_sheet = read_file(corpus + "/eac-utf8-japanese.cue");
  const size_t utf8_tracks = tracks_of(split_lines(utf8_sheet)).size();
  std::string cp1251_titles_for_utf8;
  for (size_t i = 1; i <= utf8_tracks; ++i)
    cp1251_titles_for_utf8 +=
        std::to_string(i) + ".\t\xCF\xE5\xF1\xED\xFF " + std::to_string(i) + "\r\n";

  const std::string eight_bit = "in an 8-bit code page", utf8 = "UTF-8";
  const struct {
    std::string name, sheet, list, sheet_is, list_is;
  } cases[] = {
      {"cp1251-cyrillic.cue", cp1251_sheet, utf8_list, eight_bit, utf8},
      {"eac-utf8-japanese.cue", utf8_sheet, cp1251_titles_for_utf8, utf8, eight_bit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.sheet.empty());
    const std::string kinds = "Track list does not fit: \"" + c.name + "\" is " + c.sheet_is +
                              ", \"freedb.txt\" is " + c.list_is;
    const std::string end = " Nothing changed.\r\n";
    EXPECT_EQ(reference::retitle(c.sheet, c.list, c.name).misfit + "\r\n", kinds + "." + end);
    const Files before = {{c.name, c.sheet}, {"freedb.txt", c.list}};
    Scratch scratch(before);
    ToolRun run = scratch.run(tool, {c.name});
    const std::string start = lines({opened}) + kinds;
    EXPECT_EQ(run.output.substr(0, start.size()), start);
    ASSERT_GE(run.output.size(), start.size() + end.size()) << run.output;
    EXPECT_EQ(run.output.substr(run.output.size() - end.size()), end);
    EXPECT_EQ(run.output.find("\r\n", start.size()), run.output.size() - 2) << "one line";
    EXPECT_EQ(run.exit_code, 65);
    EXPECT_EQ(scratch.files(), before);
  }
  // The same sheet with titles in its own kind of text, and the lengths it gives its tracks, is
  // retitled.
  std::vector<std::string> cp1251_titles;
  titles_for(cp1251_list, 0, cp1251_titles);
  const std::string cp1251_fitting_list =
      track_lists_for(cp1251_titles, lengths_for(cp1251_sheet)).old_order;
  Scratch scratch({{"cp1251-cyrillic.cue", cp1251_sheet}, {"freedb.txt", cp1251_fitting_list}});
  EXPECT_EQ(scratch.run(tool, {"cp1251-cyrillic.cue"}).output, all_ok);
}

}  // namespace
}  // namespace end_to_end
