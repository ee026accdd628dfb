// Bad input at the user level: a track list the user may not read, a folder the user may not
// write, and a sheet of a hundred megabytes. The other bad input (folders, devices and named
// pipes for files, long names, bad bytes, refused encodings) is in the run's table
// (run_test.cpp).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "harness.h"

namespace end_to_end {
namespace {

TEST_F(EndToEnd, AnUnreadableTrackListIsReportedAndNothingTouched) {
  if (!can_drop_privileges()) GTEST_SKIP() << "running as root without setpriv";
  if (!settings.launcher.empty()) GTEST_SKIP() << "a launcher's own files belong to this user";
  Files before = {{"a.cue", sheet}, {"freedb.txt", track_list}};
  Scratch scratch(before);
  chmod((scratch.path() + "/freedb.txt").c_str(), 0);
  ToolRun run = run_unprivileged(scratch, tool, {"a.cue"});
  EXPECT_EQ(run.output, lines({not_opened}));
  EXPECT_EQ(run.exit_code, 0);
  chmod((scratch.path() + "/freedb.txt").c_str(), 0644);
  EXPECT_EQ(scratch.files(), before);
  expect_standard_error(run);
}

TEST_F(EndToEnd, ASheetInAFolderThatCannotBeWrittenStopsAt5AndNothingTouched) {
  if (!can_drop_privileges()) GTEST_SKIP() << "running as root without setpriv";
  if (!settings.launcher.empty()) GTEST_SKIP() << "a launcher's own files belong to this user";
  Files before = {{"disc", folder_mark}, {"disc/a.cue", sheet}, {"freedb.txt", track_list}};
  Scratch scratch(before);
  chmod((scratch.path() + "/disc").c_str(), 0555);
  ToolRun run = run_unprivileged(scratch, tool, {"disc/a.cue"});
  chmod((scratch.path() + "/disc").c_str(), 0755);
  expect_runtime_error(run.output, lines({opened}), 5);
  EXPECT_EQ(run.exit_code, 5);
  EXPECT_EQ(scratch.files(), before);
}

// ---- A hundred megabytes ---------------------------------------------------------------------

// A big sheet: a header, then one block of four lines a track, again and again.
const std::string big_header = "TITLE \"Album\"\r\nFILE \"album.wav\" WAVE\r\n";
const std::string track_block =
    "  TRACK 01 AUDIO\r\n    TITLE \"Old\"\r\n    PERFORMER \"Band\"\r\n    INDEX 01 00:00:00\r\n";

// Writes a sheet of the header and `blocks` tracks into `path`, without holding it in memory.
void write_big_sheet(const std::string& path, size_t blocks) {
  std::ofstream out(path, std::ios::binary);
  out << big_header;
  std::string chunk;
  for (int i = 0; i < 1024; ++i)
    chunk += track_block;
  for (size_t done = 0; done < blocks; done += 1024)
    out.write(chunk.data(), static_cast<std::streamsize>(std::min<size_t>(1024, blocks - done) *
                                                         track_block.size()));
}

// Its track list: a row a track, each with the same title, and the length the sheet gives each
// track: every INDEX 01 is at 00:00:00, so every track but the last is no time long.
const std::string big_list_row = "1.\t0:00\tNew\r\n";

void write_big_list(const std::string& path, size_t rows) {
  std::ofstream out(path, std::ios::binary);
  std::string chunk;
  for (int i = 0; i < 1024; ++i)
    chunk += big_list_row;
  for (size_t done = 0; done < rows; done += 1024)
    out.write(chunk.data(), static_cast<std::streamsize>(std::min<size_t>(1024, rows - done) *
                                                         big_list_row.size()));
}

// Whether `path` holds, byte for byte, the retitled big sheet: every track's TITLE line has the
// title of its row.
bool holds_retitled_big_sheet(const std::string& path, size_t blocks) {
  std::ifstream in(path, std::ios::binary);
  std::string start(big_header.size(), 0);
  if (!in.read(start.data(), static_cast<std::streamsize>(start.size())) || start != big_header)
    return false;
  std::string expected_block = track_block;
  expected_block.replace(expected_block.find("Old"), 3, "New");
  std::string block(expected_block.size(), 0);
  for (size_t i = 0; i < blocks; ++i) {
    if (!in.read(block.data(), static_cast<std::streamsize>(block.size())) ||
        block != expected_block)
      return false;
  }
  return in.peek() == std::char_traits<char>::eof();
}

TEST_F(EndToEnd, AHundredMegabyteSheetCompletesInConstantMemory) {
  if (settings.peak_memory.empty()) GTEST_SKIP() << "no --peak-memory";
  if (!settings.launcher.empty()) GTEST_SKIP() << "the launcher's memory would be measured";
  const size_t big_blocks = 100 * 1000 * 1000 / track_block.size() + 1;
  long peak_kb[2] = {0, 0};
  size_t sheet_bytes[2] = {0, 0};  // as the sheet stood on disk for the tool
  const size_t blocks[2] = {2, big_blocks};
  for (int i = 0; i < 2; ++i) {
    Scratch scratch({});
    write_big_sheet(scratch.path() + "/a.cue", blocks[i]);
    write_big_list(scratch.path() + "/freedb.txt", blocks[i]);
    struct stat sheet_file;
    ASSERT_EQ(stat((scratch.path() + "/a.cue").c_str(), &sheet_file), 0);
    sheet_bytes[i] = static_cast<size_t>(sheet_file.st_size);
    RunOptions options;
    options.timeout_seconds = 600;
    options.measure_memory = true;
    ToolRun run = scratch.run_with(tool, {"a.cue"}, options);
    EXPECT_EQ(run.output, all_ok);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(holds_retitled_big_sheet(scratch.path() + "/a.cue", blocks[i]));
    struct stat backup;
    ASSERT_EQ(stat((scratch.path() + "/a.cue.bak").c_str(), &backup), 0);
    EXPECT_EQ(static_cast<size_t>(backup.st_size),
              big_header.size() + blocks[i] * track_block.size());
    peak_kb[i] = run.peak_memory_kb;
  }
  // The tool was given a hundred megabytes: measured on disk, not worked out from the count of
  // blocks meant to be written.
  EXPECT_GE(sheet_bytes[1], 100u * 1000 * 1000) << "the big sheet is not a hundred megabytes";
  ASSERT_GT(peak_kb[0], 0) << "no measure";
  // The tool holds a few fixed buffers whatever the size; a megabyte covers the noise of the
  // loader and the sanitizers' own books, and is a hundredth of the sheet.
  EXPECT_LE(peak_kb[1], peak_kb[0] + 1024) << "small sheet: " << peak_kb[0] << " kB";
  std::printf("[ figures  ] peak memory %ld kB for a small sheet, %ld kB for %zu bytes\n",
              peak_kb[0], peak_kb[1], sheet_bytes[1]);
}

}  // namespace
}  // namespace end_to_end
