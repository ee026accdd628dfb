// Another program puts a file at a name the run looked at, after the look and before the sheet is
// renamed: the faults build plays it (BRENVIK_SWAP, testsupport/faulty_os.h), keeping the file it
// replaced as NAME.swapped-away. A sheet swapped in was never looked at and is never rewritten:
// it goes back under its name while that is free (exit 75, so running again works), or stays as
// the backup where the name was taken again meanwhile. A track list swapped in changes no title:
// the rewrite reads the list that was looked at.

#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "testsupport/case_name.h"
#include "testsupport/reference_model.h"
#include "testsupport/sheets.h"

namespace end_to_end {
namespace {

namespace words = messages::words;

// The exit code of a run that found another file at the sheet's name: EX_TEMPFAIL, as running
// again may work.
constexpr int changed_exit = 75;

const Places a_cue = {{"sheet", "a.cue"}, {"backup", "a.cue.bak"}};

// One line of words: the message with its places filled.
std::string said(std::string_view message) {
  return std::string(words::start) + filled(message, a_cue) + "\r\n";
}

// The sheet the run looks at, and its list, which fits it.
const std::string looked_at = long_sheet(20);
const std::string list = long_track_list(20);

// The words end what is said on standard error; a launcher such as Wine may say things first.
void expect_words(const ToolRun& run, const std::string& expected) {
  if (settings.launcher.empty()) {
    EXPECT_EQ(run.errors, expected);
    return;
  }
  ASSERT_GE(run.errors.size(), expected.size()) << run.errors;
  EXPECT_EQ(run.errors.substr(run.errors.size() - expected.size()), expected);
}

// ---- A sheet swapped in, its name still free -------------------------------------------------

struct SwappedSheetCase {
  const char* what;
  std::string swapped_in;
};

void PrintTo(const SwappedSheetCase& c, std::ostream* out) {
  *out << c.what;
}

const SwappedSheetCase swapped_sheets[] = {
    // Rewritten, it would come out with its last track untitled, and "All Done!".
    {"a sheet of one track more", long_sheet(21)},
    // The list fits it as well: only the file's own identity tells it from the one looked at.
    {"a sheet the list fits as well",
     "REM GENRE Swapped\r\n" + looked_at.substr(looked_at.find("\r\n") + 2)},
};

class SwappedSheet : public EndToEnd, public testing::WithParamInterface<SwappedSheetCase> {};

TEST_P(SwappedSheet, GoesBackUnderItsNameAndNothingChanges) {
  if (faults_tool.empty()) GTEST_SKIP() << "no --faults-tool";
  const std::string& swapped_in = GetParam().swapped_in;
  ASSERT_NE(swapped_in, looked_at);
  Scratch scratch({{"a.cue", looked_at}, {"freedb.txt", list}});
  RunOptions options;
  options.swap = "file:" + swapped_in;
  ToolRun run = scratch.run_with(faults_tool, {"a.cue"}, options);
  EXPECT_EQ(run.output, lines({opened, filled(messages::sheet_changed_put_back, a_cue)}));
  EXPECT_EQ(run.exit_code, changed_exit);
  expect_words(run, said(words::sheet_changed_put_back));
  // The file that took the name is back under it, byte for byte; the one looked at is where the
  // other program put it, untouched; no backup, and the list as it was.
  const Files after = {
      {"a.cue", swapped_in}, {"a.cue.swapped-away", looked_at}, {"freedb.txt", list}};
  EXPECT_EQ(scratch.files(), after);

  // The name is free, so running again works: the run looks at the file now there, and refuses
  // or retitles it as it would any sheet.
  const reference::Outcome outcome = reference::retitle(swapped_in, list);
  ToolRun again = scratch.run(tool, {"a.cue"});
  Files after_again = after;
  if (outcome.verdict == reference::Verdict::fits) {
    EXPECT_EQ(again.output, all_ok);
    EXPECT_EQ(again.exit_code, 0);
    after_again["a.cue"] = outcome.new_sheet;
    after_again["a.cue.bak"] = swapped_in;
  } else {
    EXPECT_EQ(again.output, lines({opened, outcome.misfit}));
    EXPECT_EQ(again.exit_code, misfit_exit);
  }
  EXPECT_EQ(scratch.files(), after_again);
  expect_standard_error(again);
}

INSTANTIATE_TEST_SUITE_P(, SwappedSheet, testing::ValuesIn(swapped_sheets), CaseName());

// ---- A sheet swapped in, its name then taken again -------------------------------------------

// The backup is not the file looked at, and before it can go back another file takes the sheet's
// name as well: nothing is moved over it. The swapped-in file stays as the backup, and the words
// say where each file is.
TEST_F(EndToEnd, ASwappedSheetWhoseNameIsTakenAgainStaysAsTheBackup) {
  if (faults_tool.empty()) GTEST_SKIP() << "no --faults-tool";
  const std::string swapped_in = long_sheet(21), taker = "taken by a third program\r\n";
  Scratch scratch({{"a.cue", looked_at}, {"freedb.txt", list}});
  RunOptions options;
  options.swap = "file:" + swapped_in;
  options.plant = "file:" + taker;
  ToolRun run = scratch.run_with(faults_tool, {"a.cue"}, options);
  EXPECT_EQ(run.output, lines({opened, filled(messages::sheet_changed_kept, a_cue)}));
  EXPECT_EQ(run.exit_code, changed_exit);
  expect_words(run, said(words::sheet_changed_kept));
  // Nothing lost, nothing written: each of the three files whole, under a name of its own.
  const Files after = {{"a.cue", taker},
                       {"a.cue.bak", swapped_in},
                       {"a.cue.swapped-away", looked_at},
                       {"freedb.txt", list}};
  EXPECT_EQ(scratch.files(), after);
}

// ---- A sheet swapped in, the backup then unknown ---------------------------------------------

// What stands at the backup name cannot be asked about: the run cannot tell it is the file it
// looked at, so it puts it back under the sheet's name and stops with the failed call's code.
TEST_F(EndToEnd, ASwappedSheetWhoseBackupCannotBeAskedAboutGoesBackAndTheRunStops) {
  if (faults_tool.empty()) GTEST_SKIP() << "no --faults-tool";
  const std::string swapped_in = long_sheet(21);
  Scratch scratch({{"a.cue", looked_at}, {"freedb.txt", list}});
  RunOptions options;
  options.swap = "file:" + swapped_in;
  options.fault = "facts_of_name:1:5";
  ToolRun run = scratch.run_with(faults_tool, {"a.cue"}, options);
  expect_runtime_error(run.output, lines({opened}), 5);
  EXPECT_EQ(run.exit_code, 5);
  expect_standard_error(run);
  const Files after = {
      {"a.cue", swapped_in}, {"a.cue.swapped-away", looked_at}, {"freedb.txt", list}};
  EXPECT_EQ(scratch.files(), after);
}

// ---- A track list swapped in -----------------------------------------------------------------

struct SwappedListCase {
  const char* what;
  std::string swapped_in;
};

void PrintTo(const SwappedListCase& c, std::ostream* out) {
  *out << c.what;
}

const SwappedListCase swapped_lists[] = {
    {"a list of other titles that fits as well",
     [] {
       std::string other = list;
       for (size_t at = 0; (at = other.find("The new title", at)) != std::string::npos;)
         other.replace(at, 13, "Another title");
       return other;
     }()},
    {"a list of one row", "1.\tThe only title\t1:00\r\n"},
    {"an empty file", ""},
};

class SwappedList : public EndToEnd, public testing::WithParamInterface<SwappedListCase> {};

// The list is replaced after the look, before the sheet is renamed: the run goes on with the
// list it holds, and every title is the looked-at list's. The list that took the name is left
// as it is.
TEST_P(SwappedList, ChangesNoTitle) {
  if (faults_tool.empty()) GTEST_SKIP() << "no --faults-tool";
  const std::string& swapped_in = GetParam().swapped_in;
  ASSERT_NE(swapped_in, list);
  Scratch scratch({{"a.cue", looked_at}, {"freedb.txt", list}});
  RunOptions options;
  options.swap = "file:" + swapped_in;
  options.swap_name = "freedb.txt";
  ToolRun run = scratch.run_with(faults_tool, {"a.cue"}, options);
  EXPECT_EQ(run.output, all_ok);
  EXPECT_EQ(run.exit_code, 0);
  expect_standard_error(run);
  const std::string retitled_sheet = reference::new_sheet(looked_at, list);
  ASSERT_FALSE(retitled_sheet.empty());
  const Files after = {{"a.cue", retitled_sheet},
                       {"a.cue.bak", looked_at},
                       {"freedb.txt", swapped_in},
                       {"freedb.txt.swapped-away", list}};
  EXPECT_EQ(scratch.files(), after);
}

INSTANTIATE_TEST_SUITE_P(, SwappedList, testing::ValuesIn(swapped_lists), CaseName());

}  // namespace
}  // namespace end_to_end
