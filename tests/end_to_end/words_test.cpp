// The words for people on standard error: every run that does not end as it should ends with one
// line there saying what failed, on which file, and what to do now; --help and --version.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "testsupport/case_name.h"
#include "testsupport/sheets.h"

namespace end_to_end {
namespace {

namespace words = messages::words;

// One line of words: the message with its places filled.
std::string said(std::string_view message, const Places& places = {}) {
  // The expected line is words::start, then the message with each place filled from places, then
  // CRLF; with no places given the message is filled from an empty set.
  return std::string(words::start) + filled(message, places) + "\r\n";
}

// Most cases name these two files, so this one set of places fills the sheet and the backup in
// their messages.
const Places a_cue = {{"sheet", "a.cue"}, {"backup", "a.cue.bak"}};

// Expected lines are written with the POSIX command. When the tool is a Windows program, the test
// replaces each occurrence with the Windows form before comparing.
const std::string restore_posix = "mv a.cue.bak a.cue", restore_windows = "move /y a.cue.bak a.cue";

// One failing run. It has the files in the scratch folder before the run and the arguments. It has
// the fault text for the faults build, where empty means the plain tool. It has the exact line
// expected, and a fact written out by hand. That fact is checked apart from the line, because the
// line is built from the same message table the tool uses.
struct WordsCase {
  const char* what;
  Files before;
  std::vector<std::string> arguments;
  std::string fault;
  std::string words;               // the whole line, as the tool says it on POSIX
  std::string must_say;            // a fact it must name, written out here
  bool names_the_restore = false;  // the line says how to put the old sheet back
};

const std::string two_rows = "1.\tOne\t1:00\n2.\tTwo\t2:00\n";
// 296 'n' bytes plus ".cue" makes a 300-byte name, past the 251 bytes the expected line names as
// the longest.
const std::string long_name = std::string(296, 'n') + ".cue";

// Fault texts read kind:nth:error[:bytes_taken]. For example, "write:3:112:17" fails the third
// write with error 112 after it has taken 17 bytes.
const WordsCase words_cases[] = {
    {"no track list",
     {{"a.cue", sheet}},
     {"a.cue"},
     "",
     said(words::list_not_opened),
     "freedb.txt"},
    {"a name too long",
     {{"freedb.txt", track_list}},
     {long_name},
     "",
     said(words::name_too_long, {{"sheet", long_name}, {"longest", "251"}}),
     "251 bytes"},
    {"a UTF-16 track list",
     {{"a.cue", sheet}, {"freedb.txt", utf16le("1.\tx\t1:00\r\n")}},
     {"a.cue"},
     "",
     said(words::list_utf16),
     "iconv -f UTF-16 -t UTF-8 freedb.txt"},
    {"a UTF-16 sheet",
     {{"a.cue", utf16le(sheet)}, {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     said(words::sheet_utf16, a_cue),
     "a.cue is UTF-16"},
    {"rows and tracks differ",
     {{"a.cue", sheet}, {"freedb.txt", "1.\tOne\t1:00\n"}},
     {"a.cue"},
     "",
     said(words::counts_differ,
          {{"sheet", "a.cue"}, {"shape", "numbered rows"}, {"rows", "1"}, {"tracks", "2"}}),
     "gives 1 titles for the 2 tracks of a.cue"},
    {"a sheet with no track",
     {{"a.cue", "REM x\r\n"}, {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     said(words::no_tracks, a_cue),
     "a.cue has no TRACK line"},
    {"UTF-8 and an 8-bit code page",
     {{"a.cue", "FILE a\r\nTRACK 01\r\n  TITLE \"\xd0\x9c\"\r\nTRACK 02\r\n"},
      {"freedb.txt", "1.\t\xcc\xe8\xf0\t1:00\n2.\tTwo\t2:00\n"}},
     {"a.cue"},
     "",
     said(words::kinds_differ, a_cue),
     "iconv"},
    {"a record out of order",
     {{"a.cue", sheet}, {"freedb.txt", "# xmcd\nTTITLE1=B\nTTITLE0=A\n"}},
     {"a.cue"},
     "",
     said(words::out_of_order),
     "TTITLE"},
    {"the look at the sheet cannot read it",
     {{"a.cue", sheet}, {"freedb.txt", track_list}},
     {"a.cue"},
     "read_at:2:30",
     said(words::look_failed, {{"sheet", "a.cue"}, {"code", "161"}}),
     "Nothing changed"},
    {"no such sheet",
     {{"freedb.txt", track_list}},
     {"b.cue"},
     "",
     said(words::sheet_not_found, {{"sheet", "b.cue"}}),
     "b.cue was not found"},
    {"no such folder",
     {{"freedb.txt", track_list}},
     {"disc/b.cue"},
     "",
     said(words::folder_not_found, {{"sheet", "disc/b.cue"}}),
     "folder"},
    {"a second run: the backup exists",
     {{"a.cue", sheet}, {"a.cue.bak", "older"}, {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     said(words::rename_refused, a_cue),
     "the backup already exists",
     true},
    {"the new sheet cannot be created",
     {{"a.cue", sheet}, {"freedb.txt", track_list}},
     {"a.cue"},
     "create_write:1:5",
     said(words::not_opened_after_rename, a_cue),
     "safe as a.cue.bak",
     true},
    {"a read fails while retitling",
     {{"a.cue", long_sheet(20)}, {"freedb.txt", long_track_list(20)}},
     {"a.cue"},
     "read_at:15:30",
     said(words::failed_after_rename,
          {{"sheet", "a.cue"}, {"backup", "a.cue.bak"}, {"code", "161"}}),
     "error 161",
     true},
    {"the disk fills",
     {{"a.cue", long_sheet(20)}, {"freedb.txt", long_track_list(20)}},
     {"a.cue"},
     "write:3:112:17",
     said(words::disk_full, a_cue),
     "disk filled up",
     true},
};

void PrintTo(const WordsCase& c, std::ostream* out) {
  *out << c.what;
}

class Words : public EndToEnd, public testing::WithParamInterface<WordsCase> {};

TEST_P(Words, SayWhatFailedAndWhatToDo) {
  const WordsCase& c = GetParam();
  // Only cases that plan a fault need the faults build; the rest still run without it.
  if (!c.fault.empty() && faults_tool.empty()) GTEST_SKIP() << "no --faults-tool";
  Scratch scratch(c.before);
  // The fault text is handed to the run as well; with the plain tool it is empty.
  ToolRun run = scratch.run(c.fault.empty() ? tool : faults_tool, c.arguments, c.fault);
  // The message reads an exit code of 1014 as a run that hung, so a hang fails here by name and
  // not only as a wrong line.
  EXPECT_NE(run.exit_code, 1000 + 14) << "it hung";
  std::string expected = c.words;
  if (windows_program) {
    for (size_t at; (at = expected.find(restore_posix)) != std::string::npos;)
      expected.replace(at, restore_posix.size(), restore_windows);
  }
  // The fragment is searched for anywhere in what was said, so it fails with the full text shown
  // even when the exact comparison below also fails.
  EXPECT_NE(run.errors.find(c.must_say), std::string::npos) << run.errors;
  if (c.names_the_restore) {
    EXPECT_NE(run.errors.find(windows_program ? restore_windows : restore_posix), std::string::npos)
        << run.errors;
  }
  // With no launcher, standard error must be exactly the tool's one line; with one, only its end
  // is compared.
  if (settings.launcher.empty()) {
    EXPECT_EQ(run.errors, expected);
  } else {
    // Wine may say its own things first; the tool's line ends what is said.
    ASSERT_GE(run.errors.size(), expected.size());
    EXPECT_EQ(run.errors.substr(run.errors.size() - expected.size()), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(, Words, testing::ValuesIn(words_cases), CaseName());

// --help, -h and --version: exactly those arguments, touching nothing; a sheet so named is
// given with its folder.
TEST_F(EndToEnd, HelpAndVersionTouchNothing) {
  // Files named --help and -h sit in the folder. If either argument were taken as a sheet name,
  // that sheet would be retitled and the files check below would fail.
  const Files before = {{"--help", sheet}, {"-h", sheet}, {"freedb.txt", track_list}};
  const std::string usage = lines({usage_title, usage_copy, usage_command});
  // Only --help and -h show the option line; a run with no sheet shows the bare usage.
  const std::string help = usage + lines({usage_ignore_lengths});  // --help names the option
  const struct {
    std::vector<std::string> arguments;
    std::string output;
  } cases[] = {
      {{"--help"}, help},
      {{"-h"}, help},
      {{"--help", "a.cue"}, help},
      {{"--ignore-lengths", "--help"}, help},
      {{"--version"}, "brenvik 0.1\r\n"},
      {{}, usage},
      {{"--ignore-lengths"}, usage},  // the option and no sheet
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "no argument" : c.arguments[0]);
    // Each case gets a fresh folder, so a case that wrote something cannot hide behind an earlier
    // one.
    Scratch scratch(before);
    ToolRun run = scratch.run(tool, c.arguments);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(scratch.files(), before);
    expect_standard_error(run);
  }
  // Other arguments that look like options are names; one named --help is given as ./--help.
  for (const std::string& name : {std::string("./--help"), std::string("--HELP"),
                                  std::string("-help"), std::string("./--ignore-lengths")}) {
    SCOPED_TRACE(name);
    // A leading "./" is stripped to get the file's name in the folder. For example, "./--help"
    // retitles the file "--help" and leaves "--help.bak"; "--HELP" and "-help" are used as they
    // stand.
    const std::string file = name.compare(0, 2, "./") == 0 ? name.substr(2) : name;
    Scratch scratch({{file, sheet}, {"freedb.txt", track_list}});
    ToolRun run = scratch.run(tool, {name});
    EXPECT_EQ(run.output, all_ok);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(scratch.files(),
              (Files{{file, retitled}, {file + ".bak", sheet}, {"freedb.txt", track_list}}));
  }
}

}  // namespace
}  // namespace end_to_end
