#include "retitler/rewrite.h"

#include <gtest/gtest.h>

#include "testsupport/case_name.h"

#include <string>

#include "testsupport/memory_os.h"
#include "testsupport/reference_model.h"

namespace {

std::string text(const ShortLine& line) {
  return std::string(text_of(line));
}
ShortLine line(const std::string& bytes) {
  return short_line(bytes);
}

const std::string utf8_mark = "\xEF\xBB\xBF";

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
      int expected = blanks < length ? blanks + 1 : 0;
      EXPECT_EQ(first_non_blank(given), expected) << "length " << length << ", blanks " << blanks;
      EXPECT_EQ(is_title_line(given), false) << "length " << length << ", blanks " << blanks;
      if (blanks + 1 < length) given.bytes[blanks + 1] = 'I';
      EXPECT_EQ(is_title_line(given), blanks + 1 < length)
          << "length " << length << ", blanks " << blanks;
    }
  }
}

TEST(LineTests, FileTrackAndTitleLines) {
  const struct {
    std::string line;
    bool file;
    bool track;
    bool title;
  } cases[] = {
      {"FILE \"a.wav\" WAVE", true, false, false},
      {"   FLAGS DCP", true, false, false},  // only the first byte counts
      {"\tFILE \"a.wav\" WAVE", true, false, false},
      {" \t FILE x", true, false, false},
      {"file \"a.wav\"", false, false, false},
      {"    TITLE \"x\"", false, false, true},
      {"\tTITLE \"x\"", false, false, true},
      {"\t\tTITLE \"x\"", false, false, true},
      {"TI", false, false, true},
      {"TIME", false, false, true},  // any T followed by I
      {"T", false, false, false},
      {"  TRACK 01 AUDIO", false, true, false},
      {"\tTRACK 01 AUDIO", false, true, false},
      {"TR", false, true, false},
      {"track 01 audio", false, false, false},
      {"T RACK", false, false, false},
      {"title \"x\"", false, false, false},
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

TEST(TitlePrefix, RunsToTheFirstQuote) {
  EXPECT_EQ(text(title_prefix(line("    TITLE \"Track 01\""))), "    TITLE \"");
  EXPECT_EQ(text(title_prefix(line("TITLE \"a\"b\""))), "TITLE \"");
  EXPECT_EQ(text(title_prefix(line("TITLE none"))), "");
}

TEST(TrackTitle, TakesTheTextBetweenTheFirstTwoTabs) {
  const struct {
    std::string track_line;
    std::string title;
  } cases[] = {
      {"3.\tMorning Song\t4:12", "Morning Song"},
      {"3.\tMorning Song", "Morning Song"},  // no closing tab: up to the end
      {"Morning Song", "Morning Song"},      // no tab at all: the whole line
      {"4:12", "4:12"},
      {"3.\tA\tB\tC", "A"},
      {"\tX\t", "X"},
      {"3.\t\t4:12", ""},  // adjacent tabs: no title
      {"3.\t\t4:12\tX", ""},
      {"3.\t", ""},
      {"", ""},
      {"1.\t\"Quoted\" title\t1:00", "\"Quoted\" title"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text(track_title(line(c.track_line))), c.title) << c.track_line;
}

// A disc page shows a track as number, length, title.
TEST(TrackTitle, InPageOrderPassesOverTheLength) {
  const struct {
    std::string track_line;
    std::string title;
  } cases[] = {
      {"1.\t4:12\tMorning Song", "Morning Song"},
      {"1.\tMorning Song\t4:12", "Morning Song"},
      {"1.\t 1:02:03 \tSuite\tx", "Suite"},
      {"1.\t4:12\tMorning Song\t", "Morning Song"},
      {"1.\t4:12\tMorning Song\r", "Morning Song\r"},  // only a tab ends a field
      {"1.\t123:45\tLong", "Long"},
      {"1.\t0:07\tShort", "Short"},
      {"1.\t4:12   \tSpaces after", "Spaces after"},
      {"1.\t  4:12\tSpaces before", "Spaces before"},
      {"1.\t4:12\t\"Quoted\"", "\"Quoted\""},
      // The next field is a length too, empty, or missing: the text after the first tab stays.
      {"1.\t4:33\t4:33", "4:33"},
      {"1.\t4:12\t 5:00 \tX", "4:12"},
      {"1.\t4:12\t1:02:03", "4:12"},
      {"1.\t4:12", "4:12"},
      {"1.\t4:12\t", "4:12"},
      {"1.\t4:12\t\tX", "4:12"},
      // Not a length: the title is the text after the first tab.
      {"1.\t1234:56\tX", "1234:56"},
      {"1.\t4:1\tX", "4:1"},
      {"1.\t4:123\tX", "4:123"},
      {"1.\t4:12:3\tX", "4:12:3"},
      {"1.\t4:12:34:56\tX", "4:12:34:56"},
      {"1.\t:12\tX", ":12"},
      {"1.\t4.12\tX", "4.12"},
      {"1.\t4 :12\tX", "4 :12"},
      {"1.\t4:12s\tX", "4:12s"},
      {"1.\t 4:12 x\tX", " 4:12 x"},
      {"1.\t\xd9\xa4:12\tX", "\xd9\xa4:12"},  // digits are 0 to 9 only
      // Only the field after the first tab is tested for a length.
      {"4:12\tTitle\t4:12", "Title"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text(track_title(line(c.track_line))), c.title) << c.track_line;
}

TEST(RebuildTitleLine, KeepsIndentAndKeywordAndReplacesTheRest) {
  EXPECT_EQ(
      text(rebuild_title_line(line("    TITLE \"Track 01\""), line("3.\tMorning Song\t4:12"))),
      "    TITLE \"Morning Song\"");
  EXPECT_EQ(text(rebuild_title_line(line("  TITLE \"old\" trailing junk"), line("1.\tNew\t"))),
            "  TITLE \"New\"");
}

TEST(RebuildTitleLine, CutsAt255LosingTheClosingQuote) {
  const std::string prefix = "    TITLE \"";
  ShortLine exact = rebuild_title_line(line(prefix + "x\""), line("1.\t" + std::string(243, 'n')));
  EXPECT_EQ(text(exact), prefix + std::string(243, 'n') + "\"");  // 11 + 243 + 1 = 255
  ShortLine cut = rebuild_title_line(line(prefix + "x\""), line("1.\t" + std::string(244, 'n')));
  EXPECT_EQ(text(cut), prefix + std::string(244, 'n'));
  ShortLine shorter =
      rebuild_title_line(line(prefix + "x\""), line("1.\t" + std::string(250, 'n')));
  EXPECT_EQ(text(shorter), prefix + std::string(244, 'n'));
}

TEST(RebuildTitleLine, TakesTheTitleOfAPageOrderLine) {
  EXPECT_EQ(text(rebuild_title_line(line("\tTITLE \"Track 01\""), line("1.\t4:12\tMorning Song"))),
            "\tTITLE \"Morning Song\"");
}

TEST(RebuildTitleLine, KeepsLinesThatCannotBeRebuilt) {
  EXPECT_EQ(text(rebuild_title_line(line("    TITLE Track 01"), line("1.\tNew\t1:00"))),
            "    TITLE Track 01");
  EXPECT_EQ(text(rebuild_title_line(line("    TITLE \"Old\""), line(""))), "    TITLE \"Old\"");
  EXPECT_EQ(text(rebuild_title_line(line("    TITLE \"Old\""), line("1.\t\t1:00"))),
            "    TITLE \"Old\"");
  EXPECT_EQ(text(rebuild_title_line(line("    TITLE \"Old\""), line("1.\tNew\t1:00"))),
            "    TITLE \"New\"");
}

// The whole rewrite through files kept in memory.
std::string rewritten(const std::string& sheet, const std::string& track_list) {
  MemoryOs memory;
  memory.files["sheet.bak"] = sheet;
  memory.files["freedb.txt"] = track_list;
  MemoryOsInUse in_use(memory);
  LineFile backup, new_sheet, list;
  bind_name(backup, short_line("sheet.bak"));
  bind_name(new_sheet, short_line("sheet"));
  bind_name(list, short_line("freedb.txt"));
  open_input(backup);
  create_output(new_sheet);
  open_input(list);
  copy_header(backup, new_sheet);
  rewrite_tracks(backup, new_sheet, list);
  close_file(backup);
  close_file(new_sheet);
  close_file(list);
  EXPECT_EQ(take_io_code(), io_ok);
  EXPECT_EQ(memory.files["sheet.bak"], sheet);
  return memory.files["sheet"];
}

struct RewriteCase {
  const char* what;
  std::string sheet;
  std::string track_list;
  std::string expected;
};

const RewriteCase rewrite_cases[] = {
    {"album title stays, three tracks retitled",
     "PERFORMER \"P\"\nTITLE \"Album\"\nFILE \"a.wav\" WAVE\n"
     "  TRACK 01 AUDIO\n    TITLE \"Track 01\"\n    PERFORMER \"P\"\n"
     "  TRACK 02 AUDIO\n    TITLE \"Track 02\"\n  TRACK 03 AUDIO\n    TITLE \"Track 03\"\n",
     "1.\tOne\t1:00\n2.\tTwo\t2:00\n3.\tThree\t3:00\n",
     "PERFORMER \"P\"\r\nTITLE \"Album\"\r\nFILE \"a.wav\" WAVE\r\n"
     "  TRACK 01 AUDIO\r\n    TITLE \"One\"\r\n    PERFORMER \"P\"\r\n"
     "  TRACK 02 AUDIO\r\n    TITLE \"Two\"\r\n  TRACK 03 AUDIO\r\n    TITLE \"Three\"\r\n"},
    {"track list in page order",
     "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"a\"\n  TRACK 02 AUDIO\n    TITLE \"b\"\n"
     "  TRACK 03 AUDIO\n    TITLE \"c\"\n",
     "1.\t4:12\tMorning Song\r\n2.\t1:02:03\tSuite\tx\r\n3.\t4:33\t4:33\r\n",
     "FILE \"a.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"Morning Song\"\r\n"
     "  TRACK 02 AUDIO\r\n    TITLE \"Suite\"\r\n  TRACK 03 AUDIO\r\n    TITLE \"4:33\"\r\n"},
    {"a title that looks like a length, in the old order",
     "FILE a\n  TRACK 01 AUDIO\n    TITLE \"a\"\n", "1.\t1:00\t3:45\n",
     "FILE a\r\n  TRACK 01 AUDIO\r\n    TITLE \"1:00\"\r\n"},
    {"FILE first: the album TITLE after it stays and takes no track-list line",
     "FILE \"a.wav\" WAVE\nPERFORMER \"Various\"\nTITLE \"Album\"\n"
     "  TRACK 01 AUDIO\n    TITLE \"a\"\n  TRACK 02 AUDIO\n    TITLE \"b\"\n",
     "1.\tOne\t1:00\n2.\tTwo\t2:00\n",
     "FILE \"a.wav\" WAVE\r\nPERFORMER \"Various\"\r\nTITLE \"Album\"\r\n"
     "  TRACK 01 AUDIO\r\n    TITLE \"One\"\r\n  TRACK 02 AUDIO\r\n    TITLE \"Two\"\r\n"},
    {"every TITLE line between FILE and the first TRACK line is the album's",
     "REM x\nFILE a\nTITLE \"Album\"\nREM TITLE\n  TITLE \"Again\"\n\tTRACK 01 AUDIO\n"
     "\tTITLE \"a\"\n",
     "1.\tOne\t\n",
     "REM x\r\nFILE a\r\nTITLE \"Album\"\r\nREM TITLE\r\n  TITLE \"Again\"\r\n"
     "\tTRACK 01 AUDIO\r\n\tTITLE \"One\"\r\n"},
    {"no TRACK line after FILE: the sheet is copied as it is",
     "TITLE \"Album\"\nFILE a\n  TITLE \"a\"\n  TITLE \"b\"\n", "1.\tOne\t\n2.\tTwo\t\n",
     "TITLE \"Album\"\r\nFILE a\r\n  TITLE \"a\"\r\n  TITLE \"b\"\r\n"},
    {"a TRACK line before FILE does not start the tracks", "TRACK 00\nFILE a\n  TITLE \"a\"\n",
     "1.\tOne\t\n", "TRACK 00\r\nFILE a\r\n  TITLE \"a\"\r\n"},
    {"a lower-case track line does not start the tracks",
     "FILE a\n  track 01 audio\n    TITLE \"a\"\n", "1.\tOne\t\n",
     "FILE a\r\n  track 01 audio\r\n    TITLE \"a\"\r\n"},
    {"a lower-case title line stays and takes no track-list line",
     "FILE a\n  TRACK 01 AUDIO\n    title \"a\"\n    TITLE \"b\"\n", "1.\tOne\t\n",
     "FILE a\r\n  TRACK 01 AUDIO\r\n    title \"a\"\r\n    TITLE \"One\"\r\n"},
    {"tab-indented FILE, TRACK and TITLE lines",
     "\tFILE x\n\tTRACK 01 AUDIO\n\t\tTITLE \"a\"\n \t TITLE \"b\"\n", "1.\tOne\t\n2.\tTwo\t\n",
     "\tFILE x\r\n\tTRACK 01 AUDIO\r\n\t\tTITLE \"One\"\r\n \t TITLE \"Two\"\r\n"},
    {"a UTF-8 mark and FILE on the first line",
     utf8_mark + "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"a\"\n", "1.\tOne\t\n",
     utf8_mark + "FILE \"a.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"One\"\r\n"},
    {"a UTF-8 mark, blanks and FILE on the first line",
     utf8_mark + "\t FILE x\n  TRACK 01 AUDIO\n    TITLE \"a\"\n", "1.\tOne\t\n",
     utf8_mark + "\t FILE x\r\n  TRACK 01 AUDIO\r\n    TITLE \"One\"\r\n"},
    {"a UTF-8 mark before an album line is copied",
     utf8_mark + "TITLE \"Album\"\nFILE x\n  TRACK 01 AUDIO\n    TITLE \"a\"\n", "1.\tOne\t\n",
     utf8_mark + "TITLE \"Album\"\r\nFILE x\r\n  TRACK 01 AUDIO\r\n    TITLE \"One\"\r\n"},
    {"a UTF-8 mark on a later line is not passed over",
     "REM x\n" + utf8_mark + "FILE x\n  TRACK 01 AUDIO\n    TITLE \"a\"\n", "1.\tOne\t\n",
     "REM x\r\n" + utf8_mark + "FILE x\r\n  TRACK 01 AUDIO\r\n    TITLE \"a\"\r\n"},
    {"a UTF-8 mark before the track list is never part of a title",
     "FILE x\n  TRACK 01 AUDIO\n    TITLE \"a\"\n    TITLE \"b\"\n", utf8_mark + "One\n2.\tTwo\t\n",
     "FILE x\r\n  TRACK 01 AUDIO\r\n    TITLE \"One\"\r\n    TITLE \"Two\"\r\n"},
    {"a UTF-8 mark alone on the track list's first line gives no title",
     "FILE x\n  TRACK 01 AUDIO\n    TITLE \"a\"\n    TITLE \"b\"\n", utf8_mark + "\n2.\tTwo\t\n",
     "FILE x\r\n  TRACK 01 AUDIO\r\n    TITLE \"a\"\r\n    TITLE \"Two\"\r\n"},
    {"a UTF-8 mark on a later track-list line is text",
     "FILE x\n  TRACK 01 AUDIO\n    TITLE \"a\"\n    TITLE \"b\"\n",
     "1.\tOne\t\n" + utf8_mark + "Two\n",
     "FILE x\r\n  TRACK 01 AUDIO\r\n    TITLE \"One\"\r\n    TITLE \"" + utf8_mark + "Two\"\r\n"},
    {"any TI line takes a track-list line", "FILE x\n  TRACK 01\n  TIME \"z\n  TITLE \"b\"\n",
     "1.\tOne\t\n2.\tTwo\t\n", "FILE x\r\n  TRACK 01\r\n  TIME \"One\"\r\n  TITLE \"Two\"\r\n"},
    {"title without a quote copied, its track-list line used",
     "FILE x\n  TRACK 01\n  TITLE plain\n  TITLE \"b\"\n", "1.\tOne\t\n2.\tTwo\t\n",
     "FILE x\r\n  TRACK 01\r\n  TITLE plain\r\n  TITLE \"Two\"\r\n"},
    {"track list used up: the rest copied", "FILE x\n  TRACK 01\n  TITLE \"a\"\n  TITLE \"b\"\n",
     "1.\tOne\t\n", "FILE x\r\n  TRACK 01\r\n  TITLE \"One\"\r\n  TITLE \"b\"\r\n"},
    {"an empty track-list line keeps its title and the order",
     "FILE x\n  TRACK 01\n  TITLE \"a\"\n  TITLE \"b\"\n", "\n2.\tTwo\t\n",
     "FILE x\r\n  TRACK 01\r\n  TITLE \"a\"\r\n  TITLE \"Two\"\r\n"},
    {"two tabs in a row keep the title and the order",
     "FILE x\n  TRACK 01\n  TITLE \"a\"\n  TITLE \"b\"\n", "1.\t\t4:12\n2.\tTwo\t\n",
     "FILE x\r\n  TRACK 01\r\n  TITLE \"a\"\r\n  TITLE \"Two\"\r\n"},
    {"second FILE line between tracks and blank lines copied",
     "FILE a\n  TRACK 01\n  TITLE \"a\"\n\n   \n\t\nFILE b\n  TITLE \"b\"\n  TRACK 02\n  TITLE "
     "\"c\"\n",
     "1.\tOne\t\r\n2.\tTwo\t\r\n3.\tThree\t\r\n",
     "FILE a\r\n  TRACK 01\r\n  TITLE \"One\"\r\n\r\n   \r\n\t\r\nFILE b\r\n  TITLE \"Two\"\r\n"
     "  TRACK 02\r\n  TITLE \"Three\"\r\n"},
    {"track list with lone CR ends", "FILE a\n  TRACK 01\n  TITLE \"a\"\n  TITLE \"b\"\n",
     "1.\tOne\t\r2.\tTwo\t\r", "FILE a\r\n  TRACK 01\r\n  TITLE \"One\"\r\n  TITLE \"Two\"\r\n"},
    {"TITLE before FILE is the album's", "TITLE \"Album\"\nFILE a\n", "1.\tOne\t\n",
     "TITLE \"Album\"\r\nFILE a\r\n"},
    {"empty sheet stays empty", "", "1.\tOne\t\n", ""},
    {"sheet without FILE line copied whole", "REM a\nTITLE \"x\"\nTRACK 01\n  TITLE \"y\"\nREM b",
     "1.\tOne\t\n", "REM a\r\nTITLE \"x\"\r\nTRACK 01\r\n  TITLE \"y\"\r\nREM b\r\n"},
    {"FILE as the last line adds nothing", "FILE a\n", "1.\tOne\t\n", "FILE a\r\n"},
    {"last line without an end gets one", "FILE a\n  TRACK 01\n  TITLE \"a\"", "1.\tOne\t\n",
     "FILE a\r\n  TRACK 01\r\n  TITLE \"One\"\r\n"},
    {"long cue line cut at 255",
     "FILE a\n  TRACK 01\nREM " + std::string(300, 'r') + "\n  TITLE \"a\"\n", "1.\tOne\t\n",
     "FILE a\r\n  TRACK 01\r\nREM " + std::string(251, 'r') + "\r\n  TITLE \"One\"\r\n"},
    {"Ctrl-Z ends the sheet", "FILE a\n  TRACK 01\n  TITLE \"a\"\n\x1a  TITLE \"b\"\n",
     "1.\tOne\t\n2.\tTwo\t\n", "FILE a\r\n  TRACK 01\r\n  TITLE \"One\"\r\n"},
    {"bytes of any code page pass through", "FILE \"\xca\xe8\"\n  TRACK 01\n  TITLE \"\xd2\xf0\"\n",
     "1.\t\xc3\xf0\xf3\t4:46\r\n",
     "FILE \"\xca\xe8\"\r\n  TRACK 01\r\n  TITLE \"\xc3\xf0\xf3\"\r\n"},
};

class RewriteCases : public testing::TestWithParam<RewriteCase> {};

// The header stage tests the sheet's first line past a UTF-8 byte order mark, and only the first
// line: the track TITLE after it is retitled exactly when the first line counts as the FILE line.
TEST(HeaderStage, TestsTheSheetsFirstLinePastAUtf8ByteOrderMark) {
  const struct {
    std::string first_line;
    bool file;
  } cases[] = {
      {utf8_mark + "FILE \"a.wav\" WAVE", true},
      {utf8_mark + " \tFILE x", true},
      {utf8_mark + "REM x", false},
      {utf8_mark, false},
      {utf8_mark.substr(0, 2) + "FILE x", false},  // not the whole mark
      {utf8_mark.substr(1) + "FILE x", false},
      {" " + utf8_mark + "FILE x", false},          // the mark is only the very first bytes
      {"\xFF\xFE" + std::string("FILE x"), false},  // nor is a UTF-16 one
      {"FILE x", true},
  };
  const std::string tracks = "TRACK 01 AUDIO\r\nTITLE \"Old\"\r\n";
  const std::string list = "1.\tNew\t1:00\r\n";
  for (const auto& c : cases) {
    const std::string retitled = c.first_line + "\r\nTRACK 01 AUDIO\r\nTITLE \"New\"\r\n";
    const std::string kept = c.first_line + "\r\n" + tracks;
    EXPECT_EQ(rewritten(c.first_line + "\r\n" + tracks, list), c.file ? retitled : kept)
        << c.first_line;
  }
  // A mark on a later line is text.
  const std::string late_mark = "REM x\r\n" + utf8_mark + "FILE x\r\n" + tracks;
  EXPECT_EQ(rewritten(late_mark, list), late_mark);
}

TEST_P(RewriteCases, GiveTheNewSheet) {
  EXPECT_EQ(rewritten(GetParam().sheet, GetParam().track_list), GetParam().expected);
}

// The plain account the fuzz targets and the end-to-end tests trust gives the same sheets.
TEST_P(RewriteCases, AgreeWithThePlainAccount) {
  EXPECT_EQ(reference::new_sheet(GetParam().sheet, GetParam().track_list), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(, RewriteCases, testing::ValuesIn(rewrite_cases), CaseName());

}  // namespace
