// Track lists as a browser copies them from pages other than a disc database's, end to end: the
// real copies in tests/corpus/pages (an encyclopedia's listing, a catalogue's compilation, a
// shop's page) give each track the title, and where the page names it the performer, a user
// wants, and nothing else changes; a list of links is refused untouched; and the words for a list
// that does not fit say which shape it was read as.

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"
#include "testsupport/case_name.h"

namespace end_to_end {
namespace {

// The lines of a text file, ended by LF, CR LF or a lone CR.
std::vector<std::string> lines_of(const std::string& bytes) {
  std::vector<std::string> found;
  std::string current;
  for (size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] == '\n' || bytes[at] == '\r') {
      found.push_back(current);
      current.clear();
      if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
    } else {
      current += bytes[at];
    }
  }
  if (!current.empty()) found.push_back(current);
  return found;
}

bool exists(const std::string& path) {
  return std::ifstream(path, std::ios::binary).good();
}

// The folders of tests/corpus/pages, by name.
std::vector<std::string> page_folders(const std::string& pages) {
  std::vector<std::string> names;
  DIR* listing = opendir(pages.c_str());
  if (listing == nullptr) return names;
  while (dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != ".." && exists(pages + "/" + name + "/album.cue")) {
      names.push_back(name);
    }
  }
  closedir(listing);
  std::sort(names.begin(), names.end());
  return names;
}

// Whether a cue line's first non-blank bytes are `keyword`, letters in either case, followed by
// a blank or the line's end.
bool is_keyword_line(const std::string& line, const std::string& keyword) {
  const size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos || line.size() - first < keyword.size()) return false;
  for (size_t at = 0; at < keyword.size(); ++at) {
    if (std::toupper(static_cast<unsigned char>(line[first + at])) != keyword[at]) return false;
  }
  const size_t after = first + keyword.size();
  return after == line.size() || line[after] == ' ' || line[after] == '\t';
}

// What stands between a line's first double quote and its last.
std::string quoted_value(const std::string& line) {
  const size_t open = line.find('"'), close = line.rfind('"');
  if (open == std::string::npos || close == open) return "<no quoted value: " + line + ">";
  return line.substr(open + 1, close - open - 1);
}

// A sheet's tracks, read back: each track's TITLE and PERFORMER values (as many as it has), and
// the sheet's lines without those.
struct ReadBack {
  std::vector<std::vector<std::string>> titles, performers;  // one list a track
  std::vector<std::string> other_lines;
};

ReadBack read_back(const std::string& sheet) {
  ReadBack read;
  bool in_a_track = false;
  for (const std::string& line : lines_of(sheet)) {
    if (is_keyword_line(line, "TRACK")) {
      in_a_track = true;
      read.titles.emplace_back();
      read.performers.emplace_back();
    } else if (is_keyword_line(line, "FILE")) {
      in_a_track = false;
    } else if (in_a_track && is_keyword_line(line, "TITLE")) {
      read.titles.back().push_back(quoted_value(line));
      continue;
    } else if (in_a_track && is_keyword_line(line, "PERFORMER")) {
      read.performers.back().push_back(quoted_value(line));
      continue;
    }
    read.other_lines.push_back(line);
  }
  return read;
}

// Each real copy: the run ends with "All Done!" and 0; the backup is the old sheet byte for byte
// and the list is as it was; in the new sheet, every track's one TITLE line holds its line of
// expected.txt and, where the page names the performers, its one PERFORMER line its line of
// performers.txt (else the track has none, as before); every other line is the old sheet's.
TEST_F(EndToEnd, PagesCopiedByABrowserGiveTheTitlesAUserWants) {
  ASSERT_FALSE(corpus.empty());
  const std::string pages = corpus + "/pages";
  const std::vector<std::string> folders = page_folders(pages);
  ASSERT_EQ(folders.size(), 3u) << "the encyclopedia's, the catalogue's and the shop's pages";

  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    const std::string at = pages + "/" + folder + "/";
    const std::string old_sheet = read_file(at + "album.cue");
    const std::string list = read_file(at + "freedb.txt");
    const std::vector<std::string> titles = lines_of(read_file(at + "expected.txt"));
    const bool names_performers = exists(at + "performers.txt");
    const std::vector<std::string> performers =
        names_performers ? lines_of(read_file(at + "performers.txt")) : std::vector<std::string>{};
    ASSERT_FALSE(old_sheet.empty());
    ASSERT_FALSE(list.empty());
    ASSERT_FALSE(titles.empty());
    if (names_performers) {
      ASSERT_EQ(performers.size(), titles.size());
    }

    Scratch scratch({{"album.cue", old_sheet}, {"freedb.txt", list}});
    ToolRun run = scratch.run(tool, {"album.cue"});
    EXPECT_EQ(run.output, all_ok) << run.errors;
    EXPECT_EQ(run.exit_code, 0);
    expect_standard_error(run);
    Files after = scratch.files();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after["album.cue.bak"], old_sheet);
    EXPECT_EQ(after["freedb.txt"], list);

    const ReadBack was = read_back(old_sheet), now = read_back(after["album.cue"]);
    ASSERT_EQ(was.titles.size(), titles.size()) << "a track a line of expected.txt";
    ASSERT_EQ(now.titles.size(), titles.size());
    for (size_t track = 0; track < titles.size(); ++track) {
      SCOPED_TRACE("track " + std::to_string(track + 1));
      EXPECT_EQ(now.titles[track], std::vector<std::string>{titles[track]});
      EXPECT_EQ(now.performers[track], names_performers
                                           ? std::vector<std::string>{performers[track]}
                                           : was.performers[track]);
    }
    EXPECT_EQ(now.other_lines, was.other_lines);
  }
}

// A streaming service copies its tracks as links: refused with 65, the list named, nothing
// touched, and the words say to copy the titles instead.
TEST_F(EndToEnd, AListOfLinksIsRefusedUntouched) {
  const std::string links_line =
      "Track list does not fit: \"freedb.txt\" holds links, not titles. Nothing changed.";
  const std::string words =
      std::string(messages::words::start) + std::string(messages::words::links) + "\r\n";
  for (const std::string& list :
       {std::string("https://open.example.com/track/4uLU6hMCjMI75M1A2tKUQC\r\n"
                    "https://open.example.com/track/2TpxZ7JUBn3uw46aR7qd6V\r\n"),
        std::string("1.\thttp://example.com/t/1\n\n2.\thttps://example.com/t/2\n")}) {
    SCOPED_TRACE(list);
    const Files before = {{"a.cue", sheet}, {"freedb.txt", list}};
    Scratch scratch(before);
    ToolRun run = scratch.run(tool, {"a.cue"});
    EXPECT_EQ(run.output, lines({opened, links_line}));
    EXPECT_EQ(run.exit_code, misfit_exit);
    EXPECT_EQ(scratch.files(), before);
    EXPECT_NE(run.errors.find("links (http:// or https://), not titles"), std::string::npos)
        << run.errors;
    if (settings.launcher.empty()) {
      EXPECT_EQ(run.errors, words);
    } else {
      // Wine may say its own things first; the tool's line ends what is said.
      ASSERT_GE(run.errors.size(), words.size());
      EXPECT_EQ(run.errors.substr(run.errors.size() - words.size()), words);
    }
  }
}

// A list that does not fit: the words name the shape it was read as, with its count of rows.
struct ShapeCase {
  const char* what;
  std::string list;
  std::string shape;  // as the words name it, written out here
  unsigned rows;
};

void PrintTo(const ShapeCase& c, std::ostream* out) {
  *out << c.what;
}

const ShapeCase shape_cases[] = {
    {"a shop's page, one field a line", "1.\nOne 3:00\nbuy track\n2.\nTwo\n3.\nThree\n",
     "one field a line", 3},
    {"a freedb record", "# xmcd\nTTITLE0=One\n", "a freedb record", 1},
    {"numbered rows", "1.\tOne\n2.\tTwo\n3.\tThree\n", "numbered rows", 3},
    {"numbered lines without tabs", "1. One\n2. Two\n3. Three\n", "numbered lines without tabs", 3},
    {"a plain list", "One\nTwo\nThree\n", "a plain list, one title a line", 3},
    {"a plain list of numbers", "1\n2\n3\n", "a plain list, one title a line", 3},
    {"positions that do not count up are a plain list", "1.\nOne\n3.\nThree\n",
     "a plain list, one title a line", 4},
};

class MisfitWords : public EndToEnd, public testing::WithParamInterface<ShapeCase> {};

TEST_P(MisfitWords, NameTheShapeTheListWasReadAs) {
  const ShapeCase& c = GetParam();
  const Files before = {{"a.cue", sheet}, {"freedb.txt", c.list}};
  Scratch scratch(before);
  ToolRun run = scratch.run(tool, {"a.cue"});
  EXPECT_EQ(run.output, lines({opened, misfit_counts(c.rows, "a.cue", 2)}));
  EXPECT_EQ(run.exit_code, misfit_exit);
  EXPECT_EQ(scratch.files(), before);
  const std::string says = "freedb.txt, read as " + c.shape + ", gives " + std::to_string(c.rows) +
                           " titles for the 2 tracks of a.cue;";
  EXPECT_NE(run.errors.find(says), std::string::npos) << run.errors;
  const std::string words =
      std::string(messages::words::start) +
      filled(messages::words::counts_differ, {{"shape", c.shape},
                                              {"rows", std::to_string(c.rows)},
                                              {"tracks", "2"},
                                              {"sheet", "a.cue"}}) +
      "\r\n";
  if (settings.launcher.empty()) {
    EXPECT_EQ(run.errors, words);
  } else {
    ASSERT_GE(run.errors.size(), words.size());
    EXPECT_EQ(run.errors.substr(run.errors.size() - words.size()), words);
  }
}

INSTANTIATE_TEST_SUITE_P(, MisfitWords, testing::ValuesIn(shape_cases), CaseName());

}  // namespace
}  // namespace end_to_end
