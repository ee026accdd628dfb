// Sheets from outside the tests: the bundled example gives the retitled sheet shipped beside it,
// and every real-world sheet of the corpus (tests/corpus) is retitled with nothing else changed.

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace end_to_end {
namespace {

TEST_F(EndToEnd, TheBundledExampleGivesItsRetitledSheet) {
  ASSERT_FALSE(examples.empty());
  std::string album = read_file(examples + "/album.cue");
  std::string list = read_file(examples + "/freedb.txt");
  std::string expected = read_file(examples + "/album.retitled.cue");
  ASSERT_FALSE(album.empty());
  Scratch scratch({{"album.cue", album}, {"freedb.txt", list}});
  ToolRun run = scratch.run(tool, {"album.cue"});
  EXPECT_EQ(run.output, all_ok);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(scratch.files(),
            (Files{{"album.cue", expected}, {"album.cue.bak", album}, {"freedb.txt", list}}));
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

// Whether the first bytes that are not blank (space, tab) are `start`.
bool starts_with_text(const std::string& line, const std::string& start) {
  size_t first = line.find_first_not_of(" \t");
  return first != std::string::npos && line.compare(first, start.size(), start) == 0;
}

// The fields of a track-list line, split at its tabs.
std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');)
    fields.push_back(field);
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

// Each corpus sheet with a track list that has a title for each of its tracks, in both column
// orders: the new sheet differs from the old only in the tracks' TITLE lines, and in line ends,
// which become CR LF. A TITLE line before the first TRACK line is the album's and stays, wherever
// the FILE line stands. A UTF-16 sheet is refused untouched.
TEST_F(EndToEnd, CorpusSheetsAreRetitledAndNothingElseChanges) {
  ASSERT_FALSE(corpus.empty());
  DIR* folder = opendir(corpus.c_str());
  ASSERT_NE(folder, nullptr) << corpus;
  std::vector<std::string> sheets;
  while (dirent* entry = readdir(folder)) {
    std::string name = entry->d_name;
    if (name.size() > 4 && name.substr(name.size() - 4) == ".cue") sheets.push_back(name);
  }
  closedir(folder);
  std::sort(sheets.begin(), sheets.end());
  ASSERT_GE(sheets.size(), 9u);

  int refused = 0;
  for (const std::string& name : sheets) {
    SCOPED_TRACE(name);
    std::string old_sheet = read_file(corpus + "/" + name);
    if (old_sheet.compare(0, 2, "\xFF\xFE") == 0 || old_sheet.compare(0, 2, "\xFE\xFF") == 0) {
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
    std::vector<std::string> old_lines = split_lines(old_sheet);
    // The tracks' TITLE lines: after the FILE line (a byte order mark passed over) and a TRACK
    // line after it. Every corpus sheet gives each of its tracks one.
    std::vector<size_t> track_titles;
    size_t tracks = 0;
    bool after_file = false, in_tracks = false;
    for (size_t i = 0; i < old_lines.size(); ++i) {
      std::string line = old_lines[i];
      if (i == 0 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
      if (starts_with_text(line, "TRACK")) ++tracks;
      if (!after_file) {
        after_file = starts_with_text(line, "F");
      } else if (!in_tracks) {
        in_tracks = starts_with_text(line, "TR");
      } else if (starts_with_text(line, "TITLE")) {
        track_titles.push_back(i);
      }
    }
    ASSERT_GT(tracks, 0u);
    EXPECT_EQ(track_titles.size(), tracks) << "one TITLE line a track, the album's not counted";

    std::vector<std::string> titles, lengths;
    std::string given = read_file(corpus + "/" + name.substr(0, name.size() - 4) + ".freedb.txt");
    for (const std::string& line : split_lines(given)) {
      std::vector<std::string> fields = fields_of(line);
      ASSERT_EQ(fields.size(), 3u) << line;
      titles.push_back(fields[1]);
      lengths.push_back(fields[2]);
    }
    if (given.empty()) {
      for (size_t i = 1; i <= track_titles.size(); ++i) {
        titles.push_back("Retitled " + std::to_string(i));
        char length[16];
        std::snprintf(length, sizeof length, i % 5 == 0 ? "1:%02zu:07" : "%zu:%02zu", i % 12,
                      i * 7 % 60);
        lengths.push_back(length);
      }
    }
    ASSERT_EQ(titles.size(), track_titles.size());
    std::string expected;
    for (size_t i = 0, next_title = 0; i < old_lines.size(); ++i) {
      std::string line = old_lines[i];
      if (next_title < track_titles.size() && track_titles[next_title] == i) {
        line = line.substr(0, line.find('"') + 1) + titles[next_title++] + "\"";
      }
      expected += line + "\r\n";
    }

    const TrackLists lists = track_lists_for(titles, lengths);
    for (const std::string& list : {lists.old_order, lists.page_order}) {
      SCOPED_TRACE(list == lists.old_order ? "old order" : "page order");
      Scratch scratch({{name, old_sheet}, {"freedb.txt", list}});
      ToolRun run = scratch.run(tool, {name});
      EXPECT_EQ(run.output, all_ok);
      EXPECT_EQ(run.exit_code, 0);
      EXPECT_EQ(scratch.files(),
                (Files{{name, expected}, {name + ".bak", old_sheet}, {"freedb.txt", list}}));
    }
  }
  EXPECT_EQ(refused, 1) << "the corpus has one UTF-16 sheet";
}

}  // namespace
}  // namespace end_to_end
