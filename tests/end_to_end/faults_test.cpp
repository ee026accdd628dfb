// Failures a run meets on the way: every call of a run made to fail in turn, reads handed back
// in any chunks, the sheet's name taken again by a racer after the rename, a full disk (for real
// on a small tmpfs, and as a file size limit), and standard output that cannot be written.
// Planted failures need the faults build (--faults-tool); single planted failures are also rows
// of the run's table (run_test.cpp).

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "testsupport/reference_model.h"
#include "testsupport/sheets.h"

namespace end_to_end {
namespace {

// ---- Every call of a run made to fail --------------------------------------------------------

// One call the tool made, as the faults build's log names it: "read_at a.cue.bak".
struct Call {
  std::string kind, target;
};

std::vector<Call> calls_of(const std::string& log) {
  std::vector<Call> calls;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    size_t space = line.find(' ');
    calls.push_back(
        {line.substr(0, space), space == std::string::npos ? "" : line.substr(space + 1)});
  }
  return calls;
}

// An error a call can meet, and the I/O code the tool must stop with.
struct PlantedError {
  unsigned error;
  int code;
};

std::vector<PlantedError> errors_for(const std::string& kind) {
  if (kind == "open_read" || kind == "create_write") return {{2, 2}, {3, 3}, {5, 5}};
  if (kind == "move") return {{2, 2}, {3, 3}, {5, 5}, {183, 5}};
  if (kind == "facts_of_name") return {{2, 2}, {3, 3}, {5, 5}};
  if (kind == "read_at") return {{30, 161}};  // a read fault, translated as 19 to 31 are
  if (kind == "write") return {{112, 101}};   // a short write (the disk is full) is 101
  if (kind == "close") return {{29, 160}};
  // The new sheet's owner, mode and access list: a refusal is no failure of the run.
  if (kind == "copy_owner" || kind == "copy_mode" || kind == "copy_acl") return {{5, 0}, {50, 0}};
  return {};
}

bool starts_with(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

// What must hold after any run, failed or not: the old sheet's bytes are there, whole, under
// the sheet's name or the backup name; a new sheet under the sheet's name is the start of the
// right result, never anything else; the track list is untouched; nothing else appears.
void expect_nothing_lost(const Files& after, const Files& before, const std::string& sheet_bytes,
                         const std::string& retitled_bytes) {
  for (const auto& [name, bytes] : after) {
    EXPECT_TRUE(name == "a.cue" || name == "a.cue.bak" || name == "freedb.txt") << name;
  }
  EXPECT_EQ(after.count("freedb.txt") ? after.at("freedb.txt") : "", before.at("freedb.txt"));
  bool has_sheet = after.count("a.cue") != 0, has_backup = after.count("a.cue.bak") != 0;
  if (has_backup) {
    EXPECT_EQ(after.at("a.cue.bak"), sheet_bytes) << "the backup is the old sheet, whole";
    if (has_sheet) {
      EXPECT_TRUE(starts_with(retitled_bytes, after.at("a.cue")))
          << "the new sheet is the start of the right one: " << after.at("a.cue");
    }
  } else {
    ASSERT_TRUE(has_sheet) << "the old sheet is gone";
    EXPECT_EQ(after.at("a.cue"), sheet_bytes) << "without a backup the sheet is untouched";
  }
}

// A run's calls: reads handed back whole (seed 0) or in random chunks; a sheet whose tracks
// have their TITLE lines, or one without them, which the rewrite also reads a track ahead.
struct CallsCase {
  uint32_t read_chunks;
  bool titled;
};

std::string without_title_lines(const std::string& sheet) {
  std::string kept;
  std::istringstream in(sheet);
  for (std::string line; std::getline(in, line);) {
    if (line.find("TITLE \"Old") == std::string::npos) kept += line + "\n";
  }
  return kept;
}

class EveryCallFails : public EndToEnd, public testing::WithParamInterface<CallsCase> {};

TEST_P(EveryCallFails, AndTheRunEndsSoundly) {
  if (faults_tool.empty()) GTEST_SKIP() << "no --faults-tool";
  const std::string old_sheet =
      GetParam().titled ? long_sheet(40) : without_title_lines(long_sheet(40));
  const std::string list = long_track_list(40);
  const std::string new_sheet = reference::new_sheet(old_sheet, list);
  const Files before = {{"a.cue", old_sheet}, {"freedb.txt", list}};
  const Files done_files = {{"a.cue", new_sheet}, {"a.cue.bak", old_sheet}, {"freedb.txt", list}};
  RunOptions options;
  options.read_chunks = GetParam().read_chunks;
  options.log_calls = true;
  // A private sheet: whatever fails, the new sheet is never more open than the old one.
  const mode_t old_mode = 0640;
  auto scratch_with_sheet = [&] {
    auto scratch = std::make_unique<Scratch>(before);
    chmod((scratch->path() + "/a.cue").c_str(), old_mode);
    return scratch;
  };

  // The run as it goes when nothing fails, and every call it makes.
  auto normal_scratch = scratch_with_sheet();
  ToolRun normal = normal_scratch->run_with(faults_tool, {"a.cue"}, options);
  ASSERT_EQ(normal.output, all_ok);
  ASSERT_EQ(normal.exit_code, 0);
  if (!windows_program) {
    ASSERT_EQ(mode_of(normal_scratch->path() + "/a.cue"), old_mode);
  }
  const std::vector<Call> calls = calls_of(normal.calls);
  std::set<std::string> kinds;
  for (const Call& call : calls)
    kinds.insert(call.kind);
  ASSERT_EQ(kinds.size(), 10u) << normal.calls;  // every kind of call is met
  size_t sheet_closed = calls.size();            // the index of the new sheet's close
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].kind == "close" && calls[i].target == "a.cue") sheet_closed = i;
  }
  ASSERT_LT(sheet_closed, calls.size());
  // Before the move the sheet and the track list are looked at: opened and read, after the track
  // list's first read, and held open for the rewrite. A failure up to the move leaves everything
  // untouched.
  auto index_of = [&](const std::string& kind, const std::string& target) {
    size_t at = 0;
    while (at < calls.size() && (calls[at].kind != kind || calls[at].target != target))
      ++at;
    return at;
  };
  const size_t moved = index_of("move", "a.cue a.cue.bak");
  ASSERT_LT(moved, calls.size());
  EXPECT_LT(index_of("read_at", "freedb.txt"), index_of("open_read", "a.cue"));
  EXPECT_LT(index_of("open_read", "a.cue"), index_of("read_at", "a.cue"));
  EXPECT_LT(index_of("read_at", "a.cue"), moved);
  EXPECT_EQ(index_of("open_read", "a.cue.bak"), calls.size()) << "the backup is not opened again";
  const size_t checked = index_of("facts_of_name", "a.cue.bak");
  EXPECT_EQ(checked, moved + 1) << "the backup is checked right after the move";
  // The calls whose success the OK lines report.
  const std::pair<Call, std::string> reported[] = {{{"open_read", "freedb.txt"}, opened},
                                                   {{"facts_of_name", "a.cue.bak"}, backed_up},
                                                   {{"create_write", "a.cue"}, created}};

  int runs = 0;
  for (size_t k = 1; k <= calls.size(); ++k) {
    const Call& failing = calls[k - 1];
    for (const PlantedError& planted : errors_for(failing.kind)) {
      SCOPED_TRACE("call " + std::to_string(k) + " of " + std::to_string(calls.size()) + ": " +
                   failing.kind + " " + failing.target + " fails with " +
                   std::to_string(planted.error));
      options.fault = "any:" + std::to_string(k) + ":" + std::to_string(planted.error) + ":100";
      options.log_calls = false;
      auto scratch_in_use = scratch_with_sheet();
      const Scratch& scratch = *scratch_in_use;
      ToolRun run = scratch.run_with(faults_tool, {"a.cue"}, options);
      ++runs;
      Files after = scratch.files();
      ASSERT_LT(run.exit_code, 1000) << "ended by a signal (14: it hung)";
      expect_standard_error(run);
      expect_nothing_lost(after, before, old_sheet, new_sheet);

      // The OK lines of the calls before the failing one, and of those after it while the run
      // goes on: only a failed create of the new sheet lets it go on.
      bool goes_on = failing.kind == "create_write";
      std::string ok_lines;
      for (const auto& [call, message] : reported) {
        size_t at = 0;
        while (at < calls.size() &&
               (calls[at].kind != call.kind || calls[at].target != call.target)) {
          ++at;
        }
        ASSERT_LT(at, calls.size());
        if (at + 1 < k || (at + 1 > k && goes_on)) ok_lines += lines({message});
      }

      const bool permission_call = failing.kind.rfind("copy_", 0) == 0;
      if (!windows_program && after.count("a.cue") != 0 && after.count("a.cue.bak") != 0) {
        // The new sheet: its own owner's alone until it has the old sheet's mode, and then that.
        const mode_t mode = mode_of(scratch.path() + "/a.cue");
        EXPECT_EQ(mode & ~old_mode, 0u) << "the new sheet is more open than the old: " << mode;
        if (run.exit_code == 0) {
          EXPECT_EQ(mode, failing.kind == "copy_mode" ? 0600u : old_mode);
        }
      }

      if (k - 1 == index_of("open_read", "freedb.txt")) {
        EXPECT_EQ(run.output, lines({not_opened}));
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(after, before);
      } else if (failing.kind == "open_read" && failing.target == "a.cue") {
        // The sheet could not be opened for the look: the move is left to tell, and here it
        // works; the sheet is put back unread, and the run stops with the open's code.
        expect_runtime_error(run.output, lines({opened}), planted.code);
        EXPECT_EQ(run.exit_code, planted.code);
        EXPECT_EQ(after, before);
      } else if (failing.kind == "open_read" && failing.target != "freedb.txt") {
        // An audio file the sheet names, opened to read its length: whatever keeps it from
        // opening, its tracks only take no part in the check of lengths.
        EXPECT_EQ(run.output, all_ok);
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(after, done_files);
      } else if (permission_call) {
        // The sheet keeps fewer permissions than it might; the run is done all the same.
        EXPECT_EQ(run.output, all_ok);
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(after, done_files);
      } else if (failing.kind == "write" && failing.target == "<stdout>") {
        // The messages could not be written in full: the run's work is done, its exit says not.
        EXPECT_TRUE(starts_with(all_ok, run.output) && run.output.size() < all_ok.size())
            << run.output;
        EXPECT_EQ(run.exit_code, 101);
        EXPECT_EQ(after, done_files);
      } else {
        int code = goes_on ? 103 : failing.kind == "write" ? 101 : planted.code;
        expect_runtime_error(run.output, ok_lines, code);
        EXPECT_EQ(run.exit_code, code);
        if (k - 1 <= checked) {
          EXPECT_EQ(after, before) << "nothing is touched up to the move, or it is undone";
        }
        if (k - 1 > sheet_closed) {
          EXPECT_EQ(after, done_files) << "the new sheet was complete";
        }
      }
    }
  }
  std::printf("[ figures  ] %zu calls, %d runs with a failed call (read chunks: seed %u)\n",
              calls.size(), runs, GetParam().read_chunks);
}

void PrintTo(const CallsCase& c, std::ostream* out) {
  *out << (c.titled ? "titled" : "untitled") << " sheet, read chunks seed " << c.read_chunks;
}

INSTANTIATE_TEST_SUITE_P(, EveryCallFails,
                         testing::Values(CallsCase{0, true}, CallsCase{7, true},
                                         CallsCase{0, false}, CallsCase{7, false}),
                         [](const auto& info) {
                           return std::string(info.param.titled ? "Titled" : "Untitled") +
                                  (info.param.read_chunks == 0
                                       ? "WholeReads"
                                       : "ReadChunksSeed" + std::to_string(info.param.read_chunks));
                         });

// Whatever sizes the reads come in, the files and the messages come out the same.
TEST_F(EndToEnd, EveryReadChunkingGivesTheSameResult) {
  if (faults_tool.empty()) GTEST_SKIP() << "no --faults-tool";
  // Line ends of every kind, a line longer than 255 bytes, and a track list with LF and CR.
  const std::string old_sheet = "TITLE \"Album\"\rFILE \"a.wav\" WAVE\n" + long_sheet(8) +
                                "  TRACK 99 AUDIO\n    TITLE \"" + std::string(400, 'x') +
                                "\"\r    TITLE \"last\"";
  // A track list in both orders, and album lines after the sheet's first FILE line.
  const std::string list = "1.\tOne\t1:00\n2.\t2:00\tTwo\r" + long_track_list(7);
  const Files before = {{"a.cue", old_sheet}, {"freedb.txt", list}};
  ASSERT_EQ(reference::retitle(old_sheet, list).verdict, reference::Verdict::fits);
  const Files expected = {{"a.cue", reference::new_sheet(old_sheet, list)},
                          {"a.cue.bak", old_sheet},
                          {"freedb.txt", list}};
  for (uint32_t seed = 0; seed <= 40; ++seed) {
    SCOPED_TRACE("read chunks seed " + std::to_string(seed));
    RunOptions options;
    options.read_chunks = seed;
    Scratch scratch(before);
    ToolRun run = scratch.run_with(faults_tool, {"a.cue"}, options);
    EXPECT_EQ(run.output, all_ok);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(scratch.files(), expected);
  }
}

// ---- A name taken again after the rename -----------------------------------------------------

// Just after the rename, another user who may write the folder takes the sheet's name again: the
// faults build plays that racer. Whatever now stands there is not written through, not emptied
// and not given the sheet's permissions; the run stops at its first write, and the old sheet is
// whole as the backup.
TEST_F(EndToEnd, ANameTakenAgainAfterTheRenameIsNeverWrittenThrough) {
  if (faults_tool.empty()) GTEST_SKIP() << "no --faults-tool";
  const Files far_files = {{"victim", "precious, and not the tool's"}};
  Scratch elsewhere(far_files);
  const std::string far_victim = elsewhere.path() + "/victim";
  const struct {
    const char* what;
    std::string plant;     // BRENVIK_PLANT
    std::string standing;  // what then stands at the sheet's name
    bool posix_only;
  } cases[] = {
      {"a file", "file:planted by another user\n", "planted by another user\n", false},
      {"a link to a file beside it", "symlink:victim", symlink_to("victim"), true},
      {"a link to a file elsewhere", "symlink:" + far_victim, symlink_to(far_victim), true},
      {"a link to nothing yet", "symlink:made-through-the-link",
       symlink_to("made-through-the-link"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.posix_only && windows_program) {
      std::printf(
          "[ skipped  ] %s: the Windows build's racer plants files only (a Windows link "
          "needs a privilege)\n",
          c.what);
      continue;
    }
    Files before = {{"a.cue", sheet}, {"freedb.txt", track_list}, {"victim", "precious"}};
    Scratch scratch(before);
    chmod((scratch.path() + "/a.cue").c_str(), 0640);
    chmod((scratch.path() + "/victim").c_str(), 0600);
    chmod(far_victim.c_str(), 0600);
    RunOptions options;
    options.plant = c.plant;
    ToolRun run = scratch.run_with(faults_tool, {"a.cue"}, options);
    expect_runtime_error(run.output, lines({opened, backed_up}), 103);
    EXPECT_EQ(run.exit_code, 103);
    Files after = before;
    after["a.cue.bak"] = sheet;
    after["a.cue"] = c.standing;
    EXPECT_EQ(scratch.files(), after);
    EXPECT_EQ(elsewhere.files(), far_files);
    if (!windows_program) {
      EXPECT_EQ(mode_of(scratch.path() + "/victim"), 0600u);
      EXPECT_EQ(mode_of(far_victim), 0600u);
      EXPECT_EQ(mode_of(scratch.path() + "/a.cue.bak"), 0640u);
    }
    expect_standard_error(run);
  }
}

// ---- A full disk -----------------------------------------------------------------------------

// Past the limit a write fails instead of killing the run silently: it ends with the report for
// a full disk, and the backup is whole.
TEST_F(EndToEnd, PastTheFileSizeLimitTheRunStopsWith101AndTheBackupIsWhole) {
  if (windows_program) {
    GTEST_SKIP() << "a POSIX process limit, which Windows has not; under Wine it binds Wine's own "
                    "files before the tool starts";
  }
  const std::string old_sheet = long_sheet(120), list = long_track_list(120);
  const std::string new_sheet = reference::new_sheet(old_sheet, list);
  const rlim_t limit = 4096;  // sixteen buffers
  ASSERT_GT(new_sheet.size(), limit);
  Scratch scratch({{"a.cue", old_sheet}, {"freedb.txt", list}});
  RunOptions options;
  options.file_size_limit = limit;
  ToolRun run = scratch.run_with(tool, {"a.cue"}, options);
  expect_runtime_error(run.output, lines({opened, backed_up, created}), 101);
  EXPECT_EQ(run.exit_code, 101);
  EXPECT_EQ(scratch.files(), (Files{{"a.cue", new_sheet.substr(0, limit)},
                                    {"a.cue.bak", old_sheet},
                                    {"freedb.txt", list}}));
  expect_standard_error(run);
}

// A full disk for real: a small tmpfs that holds the old sheet but not the old and the new one.
TEST_F(EndToEnd, TheDiskFillsWhileTheNewSheetIsWritten) {
  const std::string old_sheet = long_sheet(120), list = long_track_list(120);
  const std::string new_sheet = reference::new_sheet(old_sheet, list);
  ASSERT_GT(old_sheet.size(), 9000u);
  Scratch scratch({{"freedb.txt", list}, {"disc", folder_mark}});
  const std::string disc = scratch.path() + "/disc";
  // 16 kB of room: the old sheet fits, a second copy does not.
  if (geteuid() != 0 ||
      std::system(("mount -t tmpfs -o size=16k tmpfs '" + disc + "' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "no tmpfs can be mounted here; the seam covers a full disk (FailureTable)";
  }
  write_file(disc + "/a.cue", old_sheet);
  if (read_file(disc + "/a.cue") != old_sheet) std::system(("umount '" + disc + "'").c_str());
  ASSERT_EQ(read_file(disc + "/a.cue"), old_sheet) << "the old sheet must fit";
  ToolRun run = scratch.run(tool, {"disc/a.cue"});
  Files after = scratch.files();
  std::system(("umount '" + disc + "'").c_str());
  expect_runtime_error(run.output, lines({opened, backed_up, created}), 101);
  EXPECT_EQ(run.exit_code, 101);
  EXPECT_EQ(after["disc/a.cue.bak"], old_sheet);
  EXPECT_LT(after["disc/a.cue"].size(), new_sheet.size());
  EXPECT_TRUE(starts_with(new_sheet, after["disc/a.cue"]));
}

// ---- Standard output that cannot be written --------------------------------------------------

const std::string utf16le_sheet = utf16le(sheet);

// Standard output that cannot be written: the exit code says so, and the files agree with each
// other: either untouched, or the backup holds the old sheet and the new sheet is complete.
struct UnwritableOutputCase {
  const char* what;
  std::vector<std::string> arguments;
  Files before;
  int exit_code;
  Files after;
};

const UnwritableOutputCase unwritable_output_cases[] = {
    {"a normal run",
     {"a.cue"},
     {{"a.cue", sheet}, {"freedb.txt", track_list}},
     101,
     {{"a.cue", retitled}, {"a.cue.bak", sheet}, {"freedb.txt", track_list}}},
    {"the usage", {}, {{"freedb.txt", track_list}}, 101, {{"freedb.txt", track_list}}},
    {"no track list", {"a.cue"}, {{"a.cue", sheet}}, 101, {{"a.cue", sheet}}},
    {"a run-time error keeps its own code",
     {"a.cue"},
     {{"a.cue", sheet}, {"a.cue.bak", "older"}, {"freedb.txt", track_list}},
     5,
     {{"a.cue", sheet}, {"a.cue.bak", "older"}, {"freedb.txt", track_list}}},
    {"a refused UTF-16 sheet keeps its code",
     {"a.cue"},
     {{"a.cue", utf16le_sheet}, {"freedb.txt", track_list}},
     13,
     {{"a.cue", utf16le_sheet}, {"freedb.txt", track_list}}},
};

TEST_F(EndToEnd, StandardOutputThatCannotBeWrittenEndsWithAFailingCode) {
  for (StandardOutput output : {StandardOutput::full, StandardOutput::closed_pipe}) {
    for (const UnwritableOutputCase& c : unwritable_output_cases) {
      SCOPED_TRACE(std::string(c.what) +
                   (output == StandardOutput::full ? ", to /dev/full" : ", to a closed pipe"));
      Scratch scratch(c.before);
      RunOptions options;
      options.output = output;
      ToolRun run = scratch.run_with(tool, c.arguments, options);
      if (windows_program && output == StandardOutput::full) {
        // Windows takes /dev/full for a character device, where each line is written out as
        // it is said: the first one fails and the run stops before it touches a file.
        EXPECT_EQ(run.exit_code, 101);
        EXPECT_EQ(scratch.files(), c.before);
      } else {
        EXPECT_EQ(run.exit_code, c.exit_code);
        EXPECT_EQ(scratch.files(), c.after);
      }
      expect_standard_error(run);
      // The words say that the messages were lost, unless there is a worse thing to say first
      // (a track list that could not be opened, which must be put right before anything else).
      if (run.exit_code == 101) {
        EXPECT_TRUE(run.errors.find("could not be written to standard output") !=
                        std::string::npos ||
                    run.errors.find("cannot open freedb.txt") != std::string::npos)
            << run.errors;
      }
    }
  }
}

}  // namespace
}  // namespace end_to_end
