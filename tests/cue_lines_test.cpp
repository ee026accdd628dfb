/*
 * Tests the line checks of a cue sheet reader on ShortLine, a line of at most 255 bytes with its
 * length. The checks cover finding the first non-blank position and knowing FILE, TRACK, TITLE and
 * PERFORMER lines by their first two non-blank letters in either case. They also cover the
 * SheetWalk that gives each line a role, reading a line's value, and rebuilding or making TITLE
 * and PERFORMER lines. Lines are built with short_line and read back through text_of. The walk
 * cases carry one SheetWalk through a whole sheet, so each role depends on the lines walked before
 * it.
 */
#include "retitler/cue_lines.h"

#include <gtest/gtest.h>

#include "testsupport/case_name.h"

#include <string>
#include <vector>

namespace {

// Copies the bytes text_of gives into a string, so results compare with EXPECT_EQ.
std::string text(const ShortLine& line) {
  return std::string(text_of(line));
}
ShortLine line(const std::string& bytes) {
  return short_line(bytes);
}

// The UTF-8 byte order mark. The walk passes it over only on a sheet's first line; elsewhere its
// first byte is an ordinary non-blank byte.
const std::string utf8_mark = "\xEF\xBB\xBF";

// Positions count from 1, and 0 means the line is empty or blank. Only space and tab are blank, so
// a vertical tab, a CR or the first byte of a UTF-8 mark stands at 1.
TEST(FirstNonBlank, CountsSpacesAndTabs) {
  const struct {
    std::string line;
    int position;
  } cases[] = {{"", 0},        {"   ", 0},   {"\t \t", 0}, {"x", 1},   {"  TITLE", 3},
               {"\tTITLE", 2}, {" \t x", 4}, {"\x0bx", 1}, {"\rx", 1}, {"\xEF\xBB\xBFx", 1}};
  for (const auto& c : cases)
    EXPECT_EQ(first_non_blank(line(c.line)), c.position) << c.line;
}

// Lines of sixteen bytes or more have their first sixteen looked at together: every count of
// blanks, spaces and tabs mixed, before a byte that is not blank or before the line's end, on
// lines of every length around that size. Bytes past the line's length, a TITLE line of their own,
// never count.
TEST(FirstNonBlank, AgreesWithTheDefinitionForEveryIndentAndLength) {
  for (int length = 0; length <= 40; ++length) {
    for (int blanks = 0; blanks <= length; ++blanks) {
      ShortLine given;
      given.length = static_cast<uint8_t>(length);
      for (int i = length; i < ShortLine::capacity; ++i)  // past the line: a TITLE line
        given.bytes[i] = (i - length) % 2 == 0 ? 'T' : 'I';
      for (int i = 0; i < blanks; ++i)
        given.bytes[i] = i % 3 == 1 ? '\t' : ' ';
      for (int i = blanks; i < length; ++i)
        given.bytes[i] = i == blanks ? 'T' : 'x';
      // Worked: length 5 with 2 blanks gives 3; blanks filling the whole line give 0.
      int expected = blanks < length ? blanks + 1 : 0;
      EXPECT_EQ(first_non_blank(given), expected) << "length " << length << ", blanks " << blanks;
      EXPECT_EQ(is_title_line(given), false) << "length " << length << ", blanks " << blanks;
      if (blanks + 1 < length) given.bytes[blanks + 1] = 'I';
      EXPECT_EQ(is_title_line(given), blanks + 1 < length)
          << "length " << length << ", blanks " << blanks;
    }
  }
}

// Each keyword is known by its first two non-blank bytes in either case: FI, TR or TI. A single
// letter, or a blank between the two letters, matches nothing.
TEST(LineTests, FileTrackAndTitleLines) {
  const struct {
    std::string line;
    bool file;
    bool track;
    bool title;
  } cases[] = {
      {"FILE \"a.wav\" WAVE", true, false, false},
      {"   FLAGS DCP", false, false, false},  // F then I: FLAGS is no FILE line
      {"\tFILE \"a.wav\" WAVE", true, false, false},
      {" \t FILE x", true, false, false},
      {"FI", true, false, false},
      {"F", false, false, false},
      {"file \"a.wav\"", true, false, false},  // keywords in either case
      {"    TITLE \"x\"", false, false, true},
      {"\tTITLE \"x\"", false, false, true},
      {"\t\tTITLE \"x\"", false, false, true},
      {"TI", false, false, true},
      {"TIME", false, false, true},  // any T followed by I
      {"T", false, false, false},
      {"  TRACK 01 AUDIO", false, true, false},
      {"\tTRACK 01 AUDIO", false, true, false},
      {"TR", false, true, false},
      {"track 01 audio", false, true, false},
      {"Track 01 Audio", false, true, false},
      {"T RACK", false, false, false},
      {"title \"x\"", false, false, true},
      {"tItLe \"x\"", false, false, true},
      {"T I", false, false, false},
      {"\x0bTITLE \"x\"", false, false, false},  // only space and tab are blank
      {"", false, false, false},
      {"     ", false, false, false},
      {"\t", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_file_line(line(c.line)), c.file) << c.line;
    EXPECT_EQ(is_track_line(line(c.line)), c.track) << c.line;
    EXPECT_EQ(is_title_line(line(c.line)), c.title) << c.line;
  }
}

// The header ends at the first line whose first non-blank byte is F, whatever follows it.
TEST(LineTests, TheHeaderEndsAtAnyFirstNonBlankF) {
  for (const char* given : {"FILE x", "  FLAGS DCP", "\tfile x", "F", "Foo"})
    EXPECT_TRUE(is_header_end(line(given))) << given;
  // REM F and TITLE "F" fail because their F is not the first non-blank byte. A vertical tab
  // before FILE is itself that byte.
  for (const char* given : {"", "  ", "REM F", "TITLE \"F\"",
                            "\x0b"
                            "FILE"})
    EXPECT_FALSE(is_header_end(line(given))) << given;
}

// The test is PE in either case, so PREGAP fails on its R, and REM PERFORMER starts with R.
TEST(LineTests, PerformerLines) {
  for (const char* given : {"PERFORMER \"x\"", "    performer x", "\tPE"})
    EXPECT_TRUE(is_performer_line(line(given))) << given;
  for (const char* given : {"P", "  PREGAP 00:02:00", "REM PERFORMER x", ""})
    EXPECT_FALSE(is_performer_line(line(given))) << given;
}

// Each line of a sheet, and the part of the sheet the walk says it is.
struct WalkCase {
  const char* what;
  std::vector<std::pair<std::string, LineRole>> lines;
};

// Short names for the roles, so the tables below read as columns.
constexpr LineRole header = LineRole::header, header_end = LineRole::header_end,
                   album = LineRole::album, track = LineRole::track, title = LineRole::title,
                   performer = LineRole::performer, other = LineRole::other;

// Traced from the cases: lines before the first non-blank F are header, and that F line is
// header_end. A TRACK line after it opens a track, whose first TITLE and first PERFORMER lines are
// title and performer, and any later ones other. Between the FILE line and the first TRACK, TITLE
// and PERFORMER lines are album lines. A FILE line inside a track makes the TITLE and PERFORMER
// lines after it other until the next TRACK.
const WalkCase walk_cases[] = {
    {"a ripper's sheet",
     {{"REM GENRE Rock", header},
      {"PERFORMER \"Band\"", header},
      {"TITLE \"Album\"", header},
      {"FILE \"a.wav\" WAVE", header_end},
      {"  TRACK 01 AUDIO", track},
      {"    TITLE \"One\"", title},
      {"    PERFORMER \"Band\"", performer},
      {"    INDEX 01 00:00:00", other},
      {"  TRACK 02 AUDIO", track},
      {"    FLAGS DCP", other},
      {"    PERFORMER \"Band\"", performer},
      {"    TITLE \"Two\"", title},
      {"    TITLE \"Again\"", other},
      {"    PERFORMER \"Again\"", other}}},
    {"the FILE line first, the album's lines after it",
     {{"FILE \"a.wav\" WAVE", header_end},
      {"PERFORMER \"Various\"", album},
      {"TITLE \"Album\"", album},
      {"  TRACK 01 AUDIO", track},
      {"    TITLE \"One\"", title}}},
    {"a UTF-8 mark before the FILE line",
     {{utf8_mark + "FILE x", header_end}, {"TRACK 01", track}}},
    {"a UTF-8 mark and blanks before the FILE line",
     {{utf8_mark + " \tFILE x", header_end}, {"TRACK 01", track}}},
    {"a UTF-8 mark on a later line is text",
     {{"REM x", header}, {utf8_mark + "FILE x", header}, {"FILE x", header_end}}},
    {"a TRACK line in the header starts no track",
     {{"TRACK 00", header}, {"TITLE \"x\"", header}, {"FILE x", header_end}}},
    {"a FILE line between tracks: the TITLE after it is the file's",
     {{"FILE a", header_end},
      {"TRACK 01", track},
      {"FILE b", other},
      {"TITLE \"b\"", other},
      {"PERFORMER \"b\"", other},
      {"TRACK 02", track},
      {"TITLE \"c\"", title}}},
    {"FLAGS between tracks is no FILE line",
     {{"FILE a", header_end}, {"TRACK 01", track}, {"FLAGS DCP", other}, {"TITLE \"a\"", title}}},
    {"lower-case keywords",
     {{"file \"a.wav\" wave", header_end},
      {"  track 01 audio", track},
      {"    title \"a\"", title},
      {"    performer \"p\"", performer}}},
    {"lines of one byte or of blanks alone in a track are none of its own",
     {{"FILE a", header_end},
      {"TRACK 01", track},
      {"T", other},
      {"P", other},
      {"F", other},
      {"  ", other},
      {"", other},
      {"TITLE \"a\"", title},
      {"PE", performer}}},
    {"any TI line is a title line",
     {{"FILE a", header_end}, {"TRACK 01", track}, {"  TIME", title}}},
};

class SheetWalkCases : public testing::TestWithParam<WalkCase> {};

TEST_P(SheetWalkCases, SayWhatEachLineIs) {
  // The roles are compared as ints, so a failure prints numbers.
  SheetWalk walk;
  for (const auto& [given, role] : GetParam().lines)
    EXPECT_EQ(static_cast<int>(walk_line(walk, line(given))), static_cast<int>(role)) << given;
}

INSTANTIATE_TEST_SUITE_P(, SheetWalkCases, testing::ValuesIn(walk_cases), CaseName());

// The value lies between the first double quote and the next, or runs to the line's end when none
// closes it. Without a quote, it is the rest after the keyword, with spaces and tabs trimmed from
// both ends.
TEST(LineValue, IsTheQuotedTextOrTheRestAfterTheKeyword) {
  const struct {
    std::string line, value;
  } cases[] = {
      {"PERFORMER \"Various Artists\"", "Various Artists"},
      {"  PERFORMER \"VA\" junk", "VA"},
      {"PERFORMER \"open", "open"},  // no closing quote: up to the line's end
      {"PERFORMER \"VA", "VA"},
      {"PERFORMER VA", "VA"},
      {"\tPERFORMER \t Various Artists \t", "Various Artists"},
      {"PERFORMER", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(std::string(line_value(line(c.line))), c.value) << c.line;
}

// A line with a double quote keeps everything up to and including that quote, then gets the title
// and a closing quote; anything after the old value is dropped. Without a quote, the separator
// after a bare TITLE keyword becomes a single space.
TEST(RebuildTitleLine, KeepsTheLineUpToItsFirstQuote) {
  const struct {
    std::string line, title, rebuilt;
  } cases[] = {
      {"    TITLE \"Track 01\"", "Morning Song", "    TITLE \"Morning Song\""},
      {"  TITLE \"old\" trailing junk", "New", "  TITLE \"New\""},
      {"\tTITLE \"Track 01\"", "New", "\tTITLE \"New\""},
      {"  title \"x\"", "New", "  title \"New\""},
      {"  TIME \"z", "New", "  TIME \"New\""},
      // A title's own double quotes would end it early: they are written as single quotes.
      {"TITLE \"x\"", "Walk \"Slow\"", "TITLE \"Walk 'Slow'\""},
      {"TITLE \"x\"", "\"", "TITLE \"'\""},
      // No double quote: an unquoted value after the keyword itself is replaced.
      {"    TITLE Racines", "Roots", "    TITLE \"Roots\""},
      {"\ttitle\tRacines", "Roots", "\ttitle \"Roots\""},
      {"  TITLE", "Roots", "  TITLE \"Roots\""},
      // Any other line without a double quote stays.
      {"  TITLED x", "Roots", "  TITLED x"},
      {"  TIME x", "Roots", "  TIME x"},
      {"  TI", "Roots", "  TI"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text(rebuild_title_line(line(c.line), c.title)), c.rebuilt) << c.line;
}

// ShortLine holds at most 255 bytes. The 11-byte prefix, 243 title bytes and the closing quote fit
// exactly. One more title byte leaves no room for the quote, and a longer title is cut at 244.
TEST(RebuildTitleLine, CutsAt255LosingTheClosingQuote) {
  const std::string prefix = "    TITLE \"";
  EXPECT_EQ(text(rebuild_title_line(line(prefix + "x\""), std::string(243, 'n'))),
            prefix + std::string(243, 'n') + "\"");  // 11 + 243 + 1 = 255
  EXPECT_EQ(text(rebuild_title_line(line(prefix + "x\""), std::string(244, 'n'))),
            prefix + std::string(244, 'n'));
  EXPECT_EQ(text(rebuild_title_line(line(prefix + "x\""), std::string(250, 'n'))),
            prefix + std::string(244, 'n'));
}

// The same rule on PERFORMER: the quote is kept, an unquoted value after the full keyword is
// replaced, and a bare PE line without a quote is left as it was.
TEST(RebuildPerformerLine, WorksLikeTheTitleLine) {
  EXPECT_EQ(text(rebuild_performer_line(line("    PERFORMER \"Old\""), "New")),
            "    PERFORMER \"New\"");
  EXPECT_EQ(text(rebuild_performer_line(line("    PERFORMER Old"), "A \"B\"")),
            "    PERFORMER \"A 'B'\"");
  EXPECT_EQ(text(rebuild_performer_line(line("    PE Old"), "New")), "    PE Old");
}

// A new line is the given indent, the keyword, a space and the quoted value, its double quotes
// turned to single ones. Cut to 255: two blanks, TITLE, a space and a quote take 9 bytes, leaving
// 246 value bytes and no closing quote.
TEST(NewLines, AreTheIndentTheKeywordAndTheQuotedValue) {
  EXPECT_EQ(text(new_title_line("    ", "So \"Blue\"")), "    TITLE \"So 'Blue'\"");
  EXPECT_EQ(text(new_performer_line("\t\t", "Band")), "\t\tPERFORMER \"Band\"");
  EXPECT_EQ(text(new_title_line("  ", std::string(300, 'n'))),
            "  TITLE \"" + std::string(246, 'n'));
}

}  // namespace
