#include "textio/line_file.h"

#include <gtest/gtest.h>

#include "testsupport/case_name.h"

#include <string>
#include <vector>

#include "testsupport/faulty_os.h"
#include "testsupport/memory_os.h"

namespace {

std::string text(const ShortLine& line) {
  return std::string(text_of(line));
}

// Every line of `bytes` as read_line yields it, up to at_end.
std::vector<std::string> lines_of(const std::string& bytes, uint32_t read_limit = 0) {
  MemoryOs memory;
  memory.files["in"] = bytes;
  memory.read_limit = read_limit;
  MemoryOsInUse in_use(memory);
  LineFile file;
  bind_name(file, short_line("in"));
  open_input(file);
  std::vector<std::string> lines;
  while (!at_end(file) && lines.size() < 1000)
    lines.push_back(text(read_line(file)));
  EXPECT_EQ(take_io_code(), io_ok);
  close_file(file);
  EXPECT_EQ(take_io_code(), io_ok);
  return lines;
}

struct ReadCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> lines;
};

const std::string a255(255, 'a');
const std::string a253(253, 'a');

const ReadCase read_cases[] = {
    {"LF ends", "one\ntwo\n", {"one", "two"}},
    {"CR LF ends", "one\r\ntwo\r\n", {"one", "two"}},
    {"lone CR ends", "one\rtwo\r", {"one", "two"}},
    {"mixed ends", "one\r\ntwo\nthree\rfour", {"one", "two", "three", "four"}},
    {"no final end", "last", {"last"}},
    {"empty lines", "\n\r\n\r", {"", "", ""}},
    {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
    {"tabs and control bytes are text", "a\tb\x01\x7f\xff\n", {"a\tb\x01\x7f\xff"}},
    {"empty file", "", {}},
    {"Ctrl-Z ends the file", "one\ntw\x1ao\nthree\n", {"one", "tw"}},
    {"Ctrl-Z at a line start", "one\n\x1atwo\n", {"one"}},
    {"Ctrl-Z after CR", "one\r\x1a\n", {"one"}},
    {"255 bytes kept whole", a255 + "\nnext", {a255, "next"}},
    {"longer line cut at 255",
     a255 + "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\r\nnext\r\n",
     {a255, "next"}},
    {"tail of a long line may hold Ctrl-Z",
     a255 + "bb\x1a"
            "c\nnext",
     {a255}},
    {"CR ending one buffer load, LF the next", "x\n" + a253 + "\r\nnext", {"x", a253, "next"}},
    {"CR at the end of the 255th byte's load", a255 + "\r\nnext", {a255, "next"}},
    {"lone CR ending a load", "x\n" + a253 + "\rnext", {"x", a253, "next"}},
    {"a line of a megabyte", std::string(1 << 20, 'q') + "\nend", {std::string(255, 'q'), "end"}},
    // Unread bytes of every count, more than sixteen too, move to the buffer's start at a load.
    {"lines of 37 bytes across loads", std::string(37 * 20, 'r'), {std::string(255, 'r')}},
    {"lines of 37 bytes across loads, their ends too",
     [] {
       std::string bytes;
       for (char c = 'a'; c < 'a' + 20; ++c)
         bytes += std::string(35, c) + "\r\n";
       return bytes;
     }(),
     [] {
       std::vector<std::string> lines;
       for (char c = 'a'; c < 'a' + 20; ++c)
         lines.push_back(std::string(35, c));
       return lines;
     }()},
};

class ReadLineCases : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadLineCases, YieldTheLines) {
  EXPECT_EQ(lines_of(GetParam().bytes), GetParam().lines);
}

TEST_P(ReadLineCases, YieldTheSameLinesWhateverTheReadSizes) {
  for (uint32_t limit : {1u, 2u, 3u, 7u, 100u, 255u}) {
    EXPECT_EQ(lines_of(GetParam().bytes, limit), GetParam().lines) << "reads of " << limit;
  }
}

// Peeking 1 to 16 bytes before every line, whatever the read sizes, changes none of the lines;
// the first peek sees the file's first bytes as they are, Ctrl-Z and line ends included.
TEST_P(ReadLineCases, YieldTheSameLinesWhenPeekedAtBeforeEach) {
  const std::string& bytes = GetParam().bytes;
  for (uint32_t limit : {0u, 1u, 2u, 3u, 7u, 255u}) {
    SCOPED_TRACE("reads of " + std::to_string(limit));
    MemoryOs memory;
    memory.files["in"] = bytes;
    memory.read_limit = limit;
    MemoryOsInUse in_use(memory);
    LineFile file;
    bind_name(file, short_line("in"));
    open_input(file);
    char peeked[peek_limit];
    int count = peek_bytes(file, peeked, 2);
    EXPECT_EQ(std::string(peeked, count), bytes.substr(0, 2));
    std::vector<std::string> lines;
    for (int want = 1; !at_end(file) && lines.size() < 1000; want = want % peek_limit + 1) {
      EXPECT_GT(peek_bytes(file, peeked, want), 0);
      lines.push_back(text(read_line(file)));
    }
    EXPECT_EQ(lines, GetParam().lines);
    EXPECT_EQ(take_io_code(), io_ok);
    close_file(file);
  }
}

// The end and the next line asked in one step, into one line kept from line to line: each line
// replaces the one before, however long that was.
TEST_P(ReadLineCases, YieldTheSameLinesReadIntoOneLineWithTheEndAskedAtOnce) {
  for (uint32_t limit : {0u, 1u, 2u, 3u, 7u, 255u}) {
    SCOPED_TRACE("reads of " + std::to_string(limit));
    MemoryOs memory;
    memory.files["in"] = GetParam().bytes;
    memory.read_limit = limit;
    MemoryOsInUse in_use(memory);
    LineFile file;
    bind_name(file, short_line("in"));
    open_input(file);
    std::vector<std::string> lines;
    ShortLine line = short_line(std::string(200, 'z'));
    while (read_next_line(file, line) && lines.size() < 1000)
      lines.push_back(text(line));
    EXPECT_EQ(lines, GetParam().lines);
    EXPECT_TRUE(at_end(file));
    EXPECT_FALSE(read_next_line(file, line));
    EXPECT_EQ(take_io_code(), io_ok);
    close_file(file);
  }
}

INSTANTIATE_TEST_SUITE_P(, ReadLineCases, testing::ValuesIn(read_cases), CaseName());

class LineFileTest : public testing::Test {
 protected:
  void SetUp() override { take_io_code(); }
  void TearDown() override { EXPECT_EQ(take_io_code(), io_ok); }

  LineFile opened_input(const char* name) {
    LineFile file;
    bind_name(file, short_line(name));
    open_input(file);
    return file;
  }

  MemoryOs memory;
  MemoryOsInUse in_use{memory};
};

TEST_F(LineFileTest, ReadingPastTheEndYieldsEmptyLinesWithoutACode) {
  memory.files["in"] = "only\n";
  LineFile file = opened_input("in");
  EXPECT_EQ(text(read_line(file)), "only");
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(at_end(file));
    EXPECT_EQ(text(read_line(file)), "");
    EXPECT_FALSE(io_code_pending());
  }
  close_file(file);
}

TEST_F(LineFileTest, AtEndDoesNotConsume) {
  memory.files["in"] = "x";
  LineFile file = opened_input("in");
  EXPECT_FALSE(at_end(file));
  EXPECT_FALSE(at_end(file));
  EXPECT_EQ(text(read_line(file)), "x");
  EXPECT_TRUE(at_end(file));
  close_file(file);
}

std::string peeked(LineFile& file, int count) {
  char bytes[peek_limit];
  return std::string(bytes, peek_bytes(file, bytes, count));
}

TEST_F(LineFileTest, PeekSeesTheNextBytesWithoutTakingThem) {
  const std::string mark = "\xFF\xFE";
  memory.files["in"] = mark + "a\r\nb";
  LineFile file = opened_input("in");
  EXPECT_EQ(peeked(file, 2), mark);
  EXPECT_EQ(peeked(file, 2), mark);
  EXPECT_EQ(peeked(file, 16), mark + "a\r\nb");  // fewer only at the end of the file
  EXPECT_EQ(peeked(file, 0), "");
  EXPECT_EQ(peeked(file, -1), "");
  EXPECT_EQ(text(read_line(file)), mark + "a");
  EXPECT_EQ(peeked(file, 2), "b");
  EXPECT_EQ(text(read_line(file)), "b");
  EXPECT_EQ(peeked(file, 2), "");
  EXPECT_TRUE(at_end(file));
  close_file(file);
}

TEST_F(LineFileTest, PeekTakesAtMostItsLimit) {
  memory.files["in"] = "0123456789abcdefghij\x1a";
  LineFile file = opened_input("in");
  EXPECT_EQ(peeked(file, 99), "0123456789abcdef");
  EXPECT_EQ(text(read_line(file)), "0123456789abcdefghij");
  EXPECT_EQ(peeked(file, 3), "\x1a");  // Ctrl-Z is a byte like any other here
  EXPECT_TRUE(at_end(file));
  close_file(file);
}

// The peek needs bytes beyond the buffer's load: the unread ones move to its start and the read
// goes on behind them; the lines read afterwards, their stops and line ends, are unchanged.
TEST_F(LineFileTest, PeekReadsOnBehindTheUnreadBytesOfALoad) {
  const std::string first(253, 'a');
  memory.files["in"] = first + "\nwxyz\r\n" + std::string(300, 'b') + "\rlast";
  LineFile file = opened_input("in");
  EXPECT_EQ(text(read_line(file)), first);  // the first load ends with "wx"
  EXPECT_EQ(memory.reads, 1);
  EXPECT_EQ(peeked(file, 6), "wxyz\r\n");
  EXPECT_EQ(memory.reads, 2);
  EXPECT_EQ(text(read_line(file)), "wxyz");
  EXPECT_EQ(text(read_line(file)), std::string(255, 'b'));
  EXPECT_EQ(text(read_line(file)), "last");
  EXPECT_TRUE(at_end(file));
  close_file(file);
}

TEST_F(LineFileTest, PeekReadsOnUntilItHasTheBytesWhenReadsComeOneByteAtATime) {
  memory.files["in"] = "\xFE\xFFxy";
  memory.read_limit = 1;
  LineFile file = opened_input("in");
  EXPECT_EQ(peeked(file, 3), "\xFE\xFFx");
  EXPECT_EQ(memory.reads, 3);
  EXPECT_EQ(text(read_line(file)), "\xFE\xFFxy");
  close_file(file);
}

TEST_F(LineFileTest, PeekInWrongStatesGivesTheCodesOfReading) {
  LineFile closed;
  bind_name(closed, short_line("never opened"));
  EXPECT_EQ(peeked(closed, 2), "");
  EXPECT_EQ(take_io_code(), io_file_not_open);
  LineFile output;
  bind_name(output, short_line("out"));
  create_output(output);
  EXPECT_EQ(peeked(output, 2), "");
  EXPECT_EQ(take_io_code(), io_not_open_for_input);
  close_file(output);
}

TEST_F(LineFileTest, PeekWithACodePendingDoesNothing) {
  memory.files["in"] = "line\n";
  LineFile file = opened_input("in");
  opened_input("missing");  // leaves 2 pending
  EXPECT_EQ(peeked(file, 2), "");
  EXPECT_EQ(memory.reads, 0);
  EXPECT_EQ(take_io_code(), 2);
  EXPECT_EQ(peeked(file, 2), "li");
  EXPECT_EQ(text(read_line(file)), "line");
  close_file(file);
}

TEST_F(LineFileTest, AFailedReadDuringAPeekLeavesItsCodeAndTheBytesAlreadyRead) {
  memory.files["in"] = "ab\ncd";
  memory.read_limit = 1;
  LineFile file = opened_input("in");
  use_faulty_os(os(), FaultPlan{OsCallKind::read_at, 2, 30});
  EXPECT_EQ(peeked(file, 2), "a");
  EXPECT_EQ(take_io_code(), 161);
  EXPECT_EQ(peeked(file, 2), "ab");  // the read that failed took nothing
  close_file(file);
}

// A read that fails at a line's start, or inside a line, leaves its code pending as that line
// is given (what was read of it, for the guard after the read to stop the run there), and the
// reading ends: a line cut short by a failure never passes as a whole line.
TEST_F(LineFileTest, AFailedReadIsPendingAsTheLineItCutShortIsGiven) {
  memory.files["in"] = "ab\ncd";
  memory.read_limit = 2;  // "ab", "\nc", "d"
  const OsCalls& memory_calls = os();
  const struct {
    int failing_read;
    std::vector<std::string> lines;  // as given, a "!" after one given with the code pending
  } cases[] = {{1, {}}, {2, {"ab!"}}, {3, {"ab", "c!"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE("read " + std::to_string(c.failing_read) + " fails");
    use_faulty_os(memory_calls, FaultPlan{OsCallKind::read_at, c.failing_read, 30});
    LineFile file = opened_input("in");
    ShortLine line;
    std::vector<std::string> given;
    while (read_next_line(file, line))
      given.push_back(text(line) + (io_code_pending() ? "!" : ""));
    EXPECT_EQ(given, c.lines);
    EXPECT_EQ(take_io_code(), 161);
    close_file(file);
  }
}

TEST_F(LineFileTest, WrittenLinesEndInCrLfAndReachTheFileInFullBuffers) {
  LineFile file;
  bind_name(file, short_line("out"));
  create_output(file);
  write_line(file, short_line("one"));
  write_line(file, short_line("two"));
  EXPECT_EQ(memory.writes, 0);  // nothing leaves before the buffer is full or the file closes
  const ShortLine long_line = short_line(std::string(255, 'z'));
  write_line(file, long_line);
  EXPECT_EQ(memory.writes, 1);
  EXPECT_EQ(memory.files["out"].size(), 256u);
  close_file(file);
  EXPECT_EQ(memory.files["out"], "one\r\ntwo\r\n" + std::string(255, 'z') + "\r\n");
}

TEST_F(LineFileTest, ShortWriteLeaves101AndEmptiesTheBuffer) {
  memory.write_limit = 300;
  LineFile file;
  bind_name(file, short_line("out"));
  create_output(file);
  for (int i = 0; i < 2; ++i)
    write_line(file, short_line(std::string(200, 'y')));
  EXPECT_EQ(take_io_code(), io_ok);  // the first 256 bytes fit
  write_line(file, short_line(std::string(200, 'y')));
  EXPECT_EQ(take_io_code(), io_disk_write_error);
  close_file(file);  // what was left had been dropped: the close writes nothing more
  EXPECT_EQ(take_io_code(), io_ok);
  EXPECT_EQ(memory.files["out"].size(), 300u);
}

TEST_F(LineFileTest, CloseWritesOutAndReportsAShortWriteButStillCloses) {
  memory.write_limit = 3;
  LineFile file;
  bind_name(file, short_line("out"));
  create_output(file);
  write_line(file, short_line("hello"));
  close_file(file);
  EXPECT_EQ(take_io_code(), io_disk_write_error);
  EXPECT_EQ(file.state, FileState::closed);
  EXPECT_EQ(memory.files["out"], "hel");
}

TEST_F(LineFileTest, WrongStatesGiveTheirCodes) {
  memory.files["in"] = "x\n";
  LineFile closed;
  bind_name(closed, short_line("never opened"));
  LineFile input = opened_input("in");
  LineFile output;
  bind_name(output, short_line("out"));
  create_output(output);

  EXPECT_EQ(text(read_line(closed)), "");
  EXPECT_EQ(take_io_code(), io_file_not_open);
  EXPECT_TRUE(at_end(closed));
  EXPECT_EQ(take_io_code(), io_file_not_open);
  ShortLine line;
  EXPECT_FALSE(read_next_line(closed, line));
  EXPECT_EQ(take_io_code(), io_file_not_open);
  write_line(closed, short_line("x"));
  EXPECT_EQ(take_io_code(), io_file_not_open);
  close_file(closed);
  EXPECT_EQ(take_io_code(), io_file_not_open);

  EXPECT_EQ(text(read_line(output)), "");
  EXPECT_EQ(take_io_code(), io_not_open_for_input);
  EXPECT_TRUE(at_end(output));
  EXPECT_EQ(take_io_code(), io_not_open_for_input);
  EXPECT_FALSE(read_next_line(output, line));
  EXPECT_EQ(take_io_code(), io_not_open_for_input);
  write_line(input, short_line("x"));
  EXPECT_EQ(take_io_code(), io_not_open_for_output);
  close_file(input);
  close_file(output);
}

TEST_F(LineFileTest, OpeningAMissingFileLeavesItsCodeAndTheFileClosed) {
  LineFile file = opened_input("missing");
  EXPECT_EQ(take_io_code(), 2);
  EXPECT_EQ(file.state, FileState::closed);
}

TEST_F(LineFileTest, APendingCodeMakesEveryOperationInertAndTheFirstCodeWins) {
  memory.files["in"] = "line\n";
  LineFile input = opened_input("in");
  LineFile output;
  bind_name(output, short_line("out"));
  create_output(output);
  LineFile missing = opened_input("missing");  // leaves 2 pending

  EXPECT_EQ(text(read_line(input)), "");
  EXPECT_TRUE(at_end(input));
  ShortLine line;
  EXPECT_FALSE(read_next_line(input, line));
  write_line(output, short_line("lost"));
  close_file(output);
  close_file(missing);  // would be 103
  rename_closed(missing, short_line("elsewhere"));
  EXPECT_EQ(output.state, FileState::output);
  EXPECT_EQ(take_io_code(), 2);

  EXPECT_EQ(text(read_line(input)), "line");  // nothing was consumed meanwhile
  close_file(output);
  EXPECT_EQ(memory.files["out"], "");
  close_file(input);
}

TEST_F(LineFileTest, CreatingOverATakenNameLeavesWhatStandsThereAndItsCode) {
  memory.files["a.cue"] = "planted";
  LineFile file;
  bind_name(file, short_line("a.cue"));
  create_output(file);
  EXPECT_EQ(take_io_code(), os_file_exists);
  EXPECT_EQ(file.state, FileState::closed);
  write_line(file, short_line("through"));
  EXPECT_EQ(take_io_code(), io_file_not_open);
  EXPECT_EQ(memory.files["a.cue"], "planted");
}

// The permission calls copy_permissions makes, in order, each answering with `answer`, and what
// each was handed.
std::vector<std::string> permission_calls;
std::vector<PermissionCopy> permission_copies;
OsError answer = os_ok;
constexpr uint32_t given_owner = 4242;  // what the recording copy_owner notes the new file has

struct PermissionsSeen : public testing::Test {
  void SetUp() override {
    permission_calls.clear();
    permission_copies.clear();
    memory.files["a.cue.bak"] = "old";
    MemoryOsInUse in_use(memory);
    recording = os();
    recording.copy_owner = [](PermissionCopy* copy) {
      OsError result = note("owner", *copy);
      if (result == os_ok) copy->new_file.owner = given_owner;
      return result;
    };
    recording.copy_mode = [](const PermissionCopy& copy) { return note("mode", copy); };
    recording.copy_acl = [](const PermissionCopy& copy) { return note("acl", copy); };
  }
  static OsError note(const char* call, const PermissionCopy& copy) {
    permission_calls.push_back(call);
    permission_copies.push_back(copy);
    return answer;
  }

  MemoryOs memory;
  OsCalls recording;
};

TEST_F(PermissionsSeen, OwnerThenModeThenListEachTriedAndNoneAFailure) {
  for (OsError given : {os_ok, os_access_denied}) {
    SCOPED_TRACE(given);
    permission_calls.clear();
    permission_copies.clear();
    answer = given;
    memory.files.erase("a.cue");
    MemoryOsInUse in_use(memory);
    use_os(&recording);
    LineFile backup, sheet;
    bind_name(backup, short_line("a.cue.bak"));
    open_input(backup);
    bind_name(sheet, short_line("a.cue"));
    create_output(sheet);
    copy_permissions(backup, sheet);
    EXPECT_EQ(take_io_code(), io_ok);
    EXPECT_EQ(permission_calls, (std::vector<std::string>{"owner", "mode", "acl"}));
    // Each step is handed both handles and the facts their opens noted; the steps after the
    // owner's see what it noted, and only where it succeeded.
    ASSERT_EQ(permission_copies.size(), 3u);
    for (size_t step = 0; step < permission_copies.size(); ++step) {
      const PermissionCopy& copy = permission_copies[step];
      SCOPED_TRACE(permission_calls[step]);
      EXPECT_EQ(copy.from, backup.handle);
      EXPECT_EQ(copy.to, sheet.handle);
      EXPECT_EQ(copy.old_file.index, backup.facts.index);
      EXPECT_EQ(copy.new_file.index, sheet.facts.index);
      EXPECT_NE(copy.old_file.index, copy.new_file.index);
      const bool owner_given = step > 0 && given == os_ok;
      EXPECT_EQ(copy.new_file.owner, owner_given ? given_owner : sheet.facts.owner);
    }
    write_line(sheet, short_line("written all the same"));
    close_file(sheet);
    close_file(backup);
    EXPECT_EQ(take_io_code(), io_ok);
    EXPECT_EQ(memory.files["a.cue"], "written all the same\r\n");
  }
  answer = os_ok;
}

TEST_F(PermissionsSeen, NothingIsCopiedWithoutBothFilesOpenOrWithACodePending) {
  MemoryOsInUse in_use(memory);
  use_os(&recording);
  LineFile backup, sheet, never_opened;
  bind_name(backup, short_line("a.cue.bak"));
  open_input(backup);
  bind_name(sheet, short_line("a.cue"));
  create_output(sheet);
  bind_name(never_opened, short_line("missing"));
  copy_permissions(never_opened, sheet);  // the backup did not open: the sheet stays private
  copy_permissions(backup, never_opened);
  copy_permissions(sheet, backup);  // the wrong way round
  EXPECT_EQ(take_io_code(), io_ok);
  open_input(never_opened);  // leaves 2 pending
  copy_permissions(backup, sheet);
  EXPECT_EQ(take_io_code(), 2);
  EXPECT_TRUE(permission_calls.empty());
  close_file(sheet);
  close_file(backup);
}

// A file the run opens is a regular file or a new one, never a console: only standard output is
// asked. Even where the system would call every handle a console, a file's lines are gathered
// into whole buffers rather than handed over one by one.
int console_questions = 0;

TEST(Consoles, OnlyStandardOutputIsAskedWhetherItIsOne) {
  MemoryOs memory;
  memory.files["in"] = "one\n";
  MemoryOsInUse in_use(memory);
  OsCalls everything_a_console = os();
  everything_a_console.is_console = [](OsHandle) {
    ++console_questions;
    return true;
  };
  use_os(&everything_a_console);
  console_questions = 0;
  LineFile in, out;
  bind_name(in, short_line("in"));
  open_input(in);
  bind_name(out, short_line("out"));
  create_output(out);
  write_line(out, read_line(in));
  write_line(out, short_line("two"));
  EXPECT_EQ(memory.writes, 0);
  close_file(out);
  close_file(in);
  EXPECT_EQ(take_io_code(), io_ok);
  EXPECT_EQ(memory.writes, 1);
  EXPECT_EQ(memory.files["out"], "one\r\ntwo\r\n");
  EXPECT_EQ(console_questions, 0);

  bind_standard_output();
  EXPECT_EQ(console_questions, 1);
  EXPECT_TRUE(standard_output().is_console);
  standard_output() = LineFile{};  // as the other tests find it: never bound
}

TEST_F(LineFileTest, RenameMovesTheFileAndTheNameFollows) {
  memory.files["a.cue"] = "sheet";
  LineFile file;
  bind_name(file, short_line("a.cue"));
  rename_closed(file, short_line("a.cue.bak"));
  EXPECT_EQ(take_io_code(), io_ok);
  EXPECT_STREQ(file.name, "a.cue.bak");
  open_input(file);
  EXPECT_EQ(text(read_line(file)), "sheet");
  close_file(file);
  EXPECT_EQ(memory.files.count("a.cue"), 0u);
}

TEST_F(LineFileTest, RenameOntoATakenNameLeavesBothFilesAnd5) {
  memory.files["a.cue"] = "new";
  memory.files["a.cue.bak"] = "old";
  LineFile file;
  bind_name(file, short_line("a.cue"));
  rename_closed(file, short_line("a.cue.bak"));
  EXPECT_EQ(take_io_code(), 5);
  EXPECT_STREQ(file.name, "a.cue");
  EXPECT_EQ(memory.files["a.cue"], "new");
  EXPECT_EQ(memory.files["a.cue.bak"], "old");
}

TEST_F(LineFileTest, RenameOfAnOpenFileDoesNothing) {
  memory.files["a.cue"] = "x";
  LineFile file = opened_input("a.cue");
  rename_closed(file, short_line("b.cue"));
  EXPECT_EQ(take_io_code(), io_ok);
  EXPECT_EQ(memory.files.count("b.cue"), 0u);
  close_file(file);
}

// ---- Where a file ends -----------------------------------------------------------------------

// Lines long enough that a file of them takes several buffer loads.
const std::string three_loads = std::string(200, 'a') + "\r\n" + std::string(150, 'b') + "\n" +
                                std::string(300, 'c') + "\rlast";
const std::vector<std::string> three_loads_lines = {std::string(200, 'a'), std::string(150, 'b'),
                                                    std::string(255, 'c'), "last"};

// The lines of `file` from where it is, up to at_end.
std::vector<std::string> rest_of(LineFile& file) {
  std::vector<std::string> lines;
  while (!at_end(file) && lines.size() < 1000)
    lines.push_back(text(read_line(file)));
  return lines;
}

// A read that hands back fewer bytes than asked, at the size the open found, is the end: no
// further read is made only to hand back nothing. A file whose size is a whole number of loads
// still needs the read that finds nothing after its last load. Every byte of these files ends a
// line, so every read asks for a whole buffer.
TEST_F(LineFileTest, TheEndIsFoundWithoutAReadThatHandsBackNothing) {
  for (size_t size : {0u, 1u, 100u, 255u, 256u, 257u, 511u, 512u, 513u, 1000u}) {
    SCOPED_TRACE("size " + std::to_string(size));
    memory.files["in"] = std::string(size, '\n');
    memory.reads = 0;
    LineFile file = opened_input("in");
    EXPECT_EQ(rest_of(file).size(), size);
    EXPECT_EQ(memory.reads, static_cast<int>(size / 256 + 1));
    // Asked again at the end, it is not read again.
    EXPECT_TRUE(at_end(file));
    EXPECT_EQ(text(read_line(file)), "");
    EXPECT_EQ(memory.reads, static_cast<int>(size / 256 + 1));
    close_file(file);
  }
}

// Reads that hand back fewer bytes before that size (another side of the seam may) are followed
// by more reads; a file that grew after its open is read up to where a read found its end.
TEST_F(LineFileTest, AShortReadBeforeTheEndIsNotTakenForIt) {
  memory.files["in"] = three_loads;
  for (uint32_t limit : {1u, 7u, 255u}) {
    SCOPED_TRACE("reads of " + std::to_string(limit));
    memory.read_limit = limit;
    LineFile file = opened_input("in");
    EXPECT_EQ(rest_of(file), three_loads_lines);
    close_file(file);
  }
  memory.read_limit = 0;
  memory.files["in"] = "first\n";
  LineFile file = opened_input("in");
  memory.files["in"] += std::string(300, 'x') + "\nlast\n";
  EXPECT_EQ(rest_of(file), (std::vector<std::string>{"first", std::string(255, 'x'), "last"}));
  close_file(file);
}

// ---- Reading again through the handle held open ------------------------------------------------

TEST_F(LineFileTest, ARewoundFileGivesTheSameLinesAgainWhereverItWas) {
  memory.files["in"] = three_loads;
  for (uint32_t limit : {0u, 1u, 7u, 255u}) {
    SCOPED_TRACE("reads of " + std::to_string(limit));
    memory.read_limit = limit;
    LineFile file = opened_input("in");
    EXPECT_EQ(rest_of(file), three_loads_lines);
    rewind_input(file);
    EXPECT_EQ(rest_of(file), three_loads_lines);
    rewind_input(file);  // part way through a load, after a peek
    EXPECT_EQ(text(read_line(file)), three_loads_lines[0]);
    EXPECT_EQ(peeked(file, 3), "bbb");
    rewind_input(file);
    EXPECT_EQ(peeked(file, 3), "aaa");
    EXPECT_EQ(rest_of(file), three_loads_lines);
    close_file(file);
  }
}

// A file longer than the buffer is read again from its first byte.
TEST_F(LineFileTest, RewindingALongFileReadsItAgain) {
  std::string bytes;
  for (int line = 0; line < 40; ++line)
    bytes += "line " + std::to_string(line) + "\n";
  memory.files["in"] = bytes;
  LineFile file = opened_input("in");
  memory.reads = 0;
  for (int line = 0; line < 40; ++line)
    read_line(file);
  EXPECT_TRUE(at_end(file));
  const int first_reads = memory.reads;
  use_faulty_os(os(), FaultPlan{});
  rewind_input(file);
  EXPECT_EQ(text(read_line(file)), "line 0");
  EXPECT_EQ(calls_seen(OsCallKind::read_at), 1);
  // To its end again with as many reads as the first time, none of them past the end.
  for (int line = 1; line < 40; ++line)
    EXPECT_EQ(text(read_line(file)), "line " + std::to_string(line));
  EXPECT_TRUE(at_end(file));
  EXPECT_EQ(calls_seen(OsCallKind::read_at), first_reads);
  close_file(file);
}

TEST_F(LineFileTest, RewindingAndASecondReaderMakeNoSystemCall) {
  memory.files["in"] = "one\ntwo\n";
  LineFile file = opened_input("in");
  EXPECT_EQ(text(read_line(file)), "one");
  use_faulty_os(os(), FaultPlan{});
  rewind_input(file);
  LineFile second;
  open_second_reader(file, second);
  close_file(second);
  EXPECT_EQ(calls_seen(OsCallKind::any), 0);
  // The whole file is still in the buffer: it is read again from there, with no call.
  EXPECT_EQ(text(read_line(file)), "one");
  EXPECT_EQ(text(read_line(file)), "two");
  EXPECT_EQ(calls_seen(OsCallKind::read_at), 0);
  close_file(file);
  EXPECT_EQ(calls_seen(OsCallKind::close), 1);
}

// Two readers of one handle, read in turns: each has its own place, across buffer loads and
// whatever the read sizes.
TEST_F(LineFileTest, ASecondReaderReadsIndependentlyOfTheFirst) {
  memory.files["in"] = three_loads;
  for (uint32_t limit : {0u, 1u, 100u}) {
    SCOPED_TRACE("reads of " + std::to_string(limit));
    memory.read_limit = limit;
    LineFile first = opened_input("in");
    EXPECT_EQ(text(read_line(first)), three_loads_lines[0]);
    LineFile second;
    bind_name(second, short_line("unrelated"));
    open_second_reader(first, second);
    EXPECT_EQ(take_io_code(), io_ok);
    EXPECT_EQ(second.state, FileState::input);
    EXPECT_TRUE(second.borrowed);
    EXPECT_FALSE(first.borrowed);
    EXPECT_EQ(second.handle, first.handle);
    EXPECT_STREQ(second.name, "in");
    EXPECT_EQ(second.facts.index, first.facts.index);
    EXPECT_EQ(file_size(second), three_loads.size());
    EXPECT_EQ(text(read_line(second)), three_loads_lines[0]);
    EXPECT_EQ(text(read_line(second)), three_loads_lines[1]);
    EXPECT_EQ(text(read_line(first)), three_loads_lines[1]);
    EXPECT_EQ(text(read_line(first)), three_loads_lines[2]);
    EXPECT_EQ(text(read_line(second)), three_loads_lines[2]);
    EXPECT_EQ(text(read_line(first)), three_loads_lines[3]);
    EXPECT_TRUE(at_end(first));
    EXPECT_FALSE(at_end(second));
    rewind_input(first);  // one reader's rewind is its own
    EXPECT_EQ(text(read_line(second)), three_loads_lines[3]);
    EXPECT_TRUE(at_end(second));
    EXPECT_EQ(rest_of(first), three_loads_lines);
    close_file(second);
    close_file(first);
  }
}

TEST_F(LineFileTest, ClosingTheBorrowedReaderLeavesTheFirstReadable) {
  memory.files["in"] = "one\ntwo\n";
  LineFile first = opened_input("in");
  LineFile second;
  open_second_reader(first, second);
  EXPECT_EQ(text(read_line(second)), "one");
  close_file(second);
  EXPECT_EQ(take_io_code(), io_ok);
  EXPECT_EQ(second.state, FileState::closed);
  EXPECT_FALSE(second.borrowed);
  EXPECT_EQ(text(read_line(second)), "");
  EXPECT_EQ(take_io_code(), io_file_not_open);
  EXPECT_EQ(rest_of(first), (std::vector<std::string>{"one", "two"}));
  close_file(first);
  EXPECT_EQ(take_io_code(), io_ok);  // the handle was still the first's to release
}

TEST_F(LineFileTest, ReadingAgainNeedsAnInputFileAndNoCodePending) {
  memory.files["in"] = "one\ntwo\n";
  LineFile closed;
  bind_name(closed, short_line("never opened"));
  LineFile output;
  bind_name(output, short_line("out"));
  create_output(output);
  const struct {
    const char* what;
    LineFile* file;
    IoCode code;
  } cases[] = {{"closed", &closed, io_file_not_open}, {"output", &output, io_not_open_for_input}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    rewind_input(*c.file);
    EXPECT_EQ(take_io_code(), c.code);
    LineFile second;
    open_second_reader(*c.file, second);
    EXPECT_EQ(take_io_code(), c.code);
    EXPECT_EQ(second.state, FileState::closed);
    EXPECT_FALSE(names_same_file(*c.file, short_line("in")));
    EXPECT_EQ(take_io_code(), c.code);
    char bytes[4];
    EXPECT_EQ(read_bytes_at(*c.file, 0, bytes, sizeof bytes), 0);
    EXPECT_EQ(take_io_code(), c.code);
  }
  // With a code pending nothing happens: the place is kept, and no second reader opens.
  LineFile input = opened_input("in");
  EXPECT_EQ(text(read_line(input)), "one");
  opened_input("missing");  // leaves 2 pending
  rewind_input(input);
  LineFile second;
  open_second_reader(input, second);
  EXPECT_FALSE(names_same_file(input, short_line("in")));
  char bytes[4];
  EXPECT_EQ(read_bytes_at(input, 0, bytes, sizeof bytes), 0);
  EXPECT_EQ(take_io_code(), 2);
  EXPECT_EQ(second.state, FileState::closed);
  EXPECT_EQ(text(read_line(input)), "two");
  close_file(output);
  close_file(input);
}

// A closed LineFile that moves the file at `from` to `to`, as the run renames the sheet.
void move_by_name(const char* from, const char* to) {
  LineFile mover;
  bind_name(mover, short_line(from));
  rename_closed(mover, short_line(to));
}

TEST_F(LineFileTest, ANameStandsForTheFileHeldOpenAfterARenameButNotAfterASwap) {
  memory.files["a.cue"] = "looked at";
  LineFile sheet = opened_input("a.cue");
  LineFile second;
  open_second_reader(sheet, second);
  move_by_name("a.cue", "a.cue.bak");
  EXPECT_EQ(take_io_code(), io_ok);
  EXPECT_TRUE(names_same_file(sheet, short_line("a.cue.bak")));
  EXPECT_TRUE(names_same_file(second, short_line("a.cue.bak")));
  EXPECT_EQ(take_io_code(), io_ok);
  // Nothing at the old name: not the same, and why is left pending.
  EXPECT_FALSE(names_same_file(sheet, short_line("a.cue")));
  EXPECT_EQ(take_io_code(), io_file_not_found);
  // Another file put in the backup's place: not the same, and nothing failed.
  move_by_name("a.cue.bak", "a.cue.bak.swapped-away");
  memory.files["a.cue.bak"] = "looked at";  // the same bytes, another file
  EXPECT_FALSE(names_same_file(sheet, short_line("a.cue.bak")));
  EXPECT_EQ(take_io_code(), io_ok);
  EXPECT_TRUE(names_same_file(sheet, short_line("a.cue.bak.swapped-away")));
  // The handle reads the file it was opened on, under whatever name it has now.
  EXPECT_EQ(text(read_line(sheet)), "looked at");
  close_file(second);
  close_file(sheet);
}

TEST_F(LineFileTest, ANamesFailureToSayWhatItIsIsLeftPending) {
  memory.files["a.cue"] = "x";
  LineFile sheet = opened_input("a.cue");
  use_faulty_os(os(), FaultPlan{OsCallKind::facts_of_name, 1, os_path_not_found});
  EXPECT_FALSE(names_same_file(sheet, short_line("a.cue")));
  EXPECT_EQ(take_io_code(), io_path_not_found);
  EXPECT_TRUE(names_same_file(sheet, short_line("a.cue")));
  close_file(sheet);
}

TEST_F(LineFileTest, BytesAtAnOffsetAreReadWithoutTouchingTheLines) {
  using namespace std::string_literals;
  const std::string header = "RIFF\x24\x08\0\0WAVEfmt \x10\0\0\0"s;
  memory.files["in"] = "first\n" + header + "\nlast";
  for (uint32_t limit : {0u, 1u, 3u}) {
    SCOPED_TRACE("reads of " + std::to_string(limit));
    memory.read_limit = limit;
    LineFile file = opened_input("in");
    EXPECT_EQ(file_size(file), memory.files["in"].size());
    EXPECT_EQ(text(read_line(file)), "first");
    const struct {
      const char* what;
      uint64_t offset;
      int count;
      std::string bytes;
    } cases[] = {
        {"a header", 6, static_cast<int>(header.size()), header},
        {"the start", 0, 5, "first"},
        {"up to the end", memory.files["in"].size() - 2, 16, "st"},
        {"at the end", memory.files["in"].size(), 16, ""},
        {"past the end", 1u << 20, 16, ""},
        {"nothing asked", 0, 0, ""},
        {"less than nothing asked", 0, -3, ""},
    };
    for (const auto& c : cases) {
      char bytes[64] = {};
      int got = read_bytes_at(file, c.offset, bytes, c.count);
      EXPECT_EQ(std::string(bytes, got), c.bytes) << c.what;
    }
    EXPECT_EQ(take_io_code(), io_ok);
    EXPECT_EQ(rest_of(file), (std::vector<std::string>{header, "last"}));
    close_file(file);
  }
}

TEST_F(LineFileTest, AFailedReadOfBytesAtAnOffsetLeavesItsCodeAndTheBytesAlreadyRead) {
  memory.files["in"] = "0123456789";
  memory.read_limit = 4;
  LineFile file = opened_input("in");
  use_faulty_os(os(), FaultPlan{OsCallKind::read_at, 2, 30});
  char bytes[16];
  EXPECT_EQ(std::string(bytes, read_bytes_at(file, 1, bytes, 8)), "1234");
  EXPECT_EQ(take_io_code(), 161);
  EXPECT_EQ(std::string(bytes, read_bytes_at(file, 1, bytes, 8)), "12345678");
  close_file(file);
}

TEST_F(LineFileTest, AFilesSizeIsWhatItsOpenFound) {
  memory.files["in"] = std::string(1000, 'x');
  LineFile file;
  bind_name(file, short_line("in"));
  EXPECT_EQ(file_size(file), 0u);
  open_input(file);
  EXPECT_EQ(file_size(file), 1000u);
  close_file(file);
  LineFile output;
  bind_name(output, short_line("out"));
  create_output(output);
  EXPECT_EQ(file_size(output), 0u);
  close_file(output);
}

TEST(IoCodeTranslation, FollowsTheTable) {
  const struct {
    OsError error;
    IoCode code;
  } cases[] = {{os_file_not_found, 2},
               {os_path_not_found, 3},
               {os_access_denied, 5},
               {18, 18},
               {os_write_protect, 150},
               {25, 156},
               {os_gen_failure, 162},
               {os_sharing_violation, 5},
               {33, 33},
               {os_broken_pipe, 109},
               {os_disk_full, 112},
               {os_dir_not_empty, 5},
               {os_already_exists, 5},
               {os_filename_too_long, 206}};
  for (const auto& c : cases)
    EXPECT_EQ(io_code_from_os_error(c.error), c.code) << c.error;
}

TEST(ShortLineTest, AppendsCutAt255) {
  ShortLine line = short_line(std::string(250, 'a'));
  append(line, "bcdefgh");
  EXPECT_EQ(line.length, 255);
  EXPECT_EQ(text_of(line).substr(250), "bcdef");
  append(line, "x");
  EXPECT_EQ(line.length, 255);
  EXPECT_EQ(short_line(std::string(300, 'c')).length, 255);
}

}  // namespace
