// The track list against the sheet, end to end: lists that fit (every shape people copy them in)
// give each track its title, with TITLE and PERFORMER lines put in where a track has none; lists
// that do not fit are refused with 65 and nothing is touched.

#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "testsupport/case_name.h"

namespace end_to_end {
namespace {

// A sheet of three tracks, the second without a TITLE line, with lower-case keywords in the third.
const std::string three_tracks =
    "PERFORMER \"Band\"\r\nTITLE \"Album\"\r\nFILE \"album.wav\" WAVE\r\n"
    "  TRACK 01 AUDIO\r\n    TITLE \"Track 01\"\r\n    INDEX 01 00:00:00\r\n"
    "  TRACK 02 AUDIO\r\n    INDEX 01 03:00:00\r\n"
    "  track 03 audio\r\n    title Racines\r\n    INDEX 01 06:00:00\r\n";
// The expected sheet once the list fits. A TITLE line is put in after the bare TRACK 02 line,
// before its INDEX. Double quotes inside a list title become single quotes. The unquoted
// lower-case title of track 03 keeps its keyword's case but gets a quoted value. Every line ends
// in CRLF.
const std::string three_retitled =
    "PERFORMER \"Band\"\r\nTITLE \"Album\"\r\nFILE \"album.wav\" WAVE\r\n"
    "  TRACK 01 AUDIO\r\n    TITLE \"So Far, So Blue\"\r\n    INDEX 01 00:00:00\r\n"
    "  TRACK 02 AUDIO\r\n    TITLE \"Walk 'Slow'\"\r\n    INDEX 01 03:00:00\r\n"
    "  track 03 audio\r\n    title \"Roots\"\r\n    INDEX 01 06:00:00\r\n";

// A compilation: its album PERFORMER is "Various Artists"; one track has a PERFORMER line.
const std::string compilation =
    "PERFORMER \"Various Artists\"\nTITLE \"Hits\"\nFILE \"hits.wav\" WAVE\n"
    "  TRACK 01 AUDIO\n    TITLE \"Track 01\"\n    PERFORMER \"Unknown\"\n    INDEX 01 00:00:00\n"
    "  TRACK 02 AUDIO\n    INDEX 01 03:00:00\n";
// The sheet came in with LF endings and goes out with CRLF. Track 01's existing PERFORMER
// "Unknown" is overwritten. Track 02 gets TITLE, then PERFORMER, right after its TRACK line. Each
// list row "Alpha / One" is split at " / " into performer and title.
const std::string compilation_retitled =
    "PERFORMER \"Various Artists\"\r\nTITLE \"Hits\"\r\nFILE \"hits.wav\" WAVE\r\n"
    "  TRACK 01 AUDIO\r\n    TITLE \"One\"\r\n    PERFORMER \"Alpha\"\r\n"
    "    INDEX 01 00:00:00\r\n"
    "  TRACK 02 AUDIO\r\n    TITLE \"Two\"\r\n    PERFORMER \"Beta\"\r\n    INDEX 01 03:00:00\r\n";

// A compilation known by its album PERFORMER alone ("VA"): every track gets a PERFORMER line.
const std::string va_sheet =
    "PERFORMER VA\nFILE \"hits.wav\" WAVE\n\tTRACK 01 AUDIO\n\t\tINDEX 01 00:00:00\n"
    "\tTRACK 02 AUDIO\n\t\tTITLE \"Track 02\"\n\t\tINDEX 01 03:00:00\n";
// Inserted lines take the two-tab indentation of the track's own lines. The unquoted album
// PERFORMER VA stays as it was.
const std::string va_retitled =
    "PERFORMER VA\r\nFILE \"hits.wav\" WAVE\r\n\tTRACK 01 AUDIO\r\n\t\tTITLE \"One\"\r\n"
    "\t\tPERFORMER \"Alpha\"\r\n\t\tINDEX 01 00:00:00\r\n\tTRACK 02 AUDIO\r\n"
    "\t\tTITLE \"Two\"\r\n\t\tPERFORMER \"Beta\"\r\n\t\tINDEX 01 03:00:00\r\n";
// A single artist's disc whose every title has a " / " (a medley): nothing is split.
const std::string band_sheet =
    "PERFORMER \"Band\"\nFILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"x\"\n"
    "  TRACK 02 AUDIO\n    TITLE \"y\"\n";
// Titles keep their " / " whole here because neither the album PERFORMER nor any track PERFORMER
// line marks a compilation. These tracks have no INDEX lines at all.
const std::string band_retitled =
    "PERFORMER \"Band\"\r\nFILE \"a.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n"
    "    TITLE \"Drowned World / Substitute for Love\"\r\n  TRACK 02 AUDIO\r\n"
    "    TITLE \"Intro / Outro\"\r\n";

// The title holds non-ASCII bytes that do not form valid UTF-8. Paired with a UTF-8 list, it must
// be refused by misfit_kinds.
const std::string cp1251_sheet =
    "FILE \"a.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"\xd2\xf0\xe5\xea 1\"\r\n";
// The title is written in UTF-8 multibyte sequences. Paired with a list whose bytes are not UTF-8,
// it must be refused.
const std::string utf8_sheet =
    "FILE \"a.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"\xd0\xa2\xd1\x80\xd0\xb5\xd0\xba "
    "1\"\r\n";

// One row of the table: what names the case, sheet is written to a.cue and list to freedb.txt.
struct FitCase {
  const char* what;
  std::string sheet, list;
  std::string retitled;  // empty: refused
  std::string refusal;   // the line after "Open ..."
};

// Traced from the rows. The freedb record joins repeated TTITLE0 lines, so "So Far, " and "So
// Blue" become one title. Heading, total and side rows are not counted. An empty Artist cell adds
// no PERFORMER line. A data track's row is counted, giving 4 rows against 3 tracks. With INDEX
// times 00:00, 03:00 and 06:00 only two lengths are known, both 3:00. 5:43 and 6:19 both miss by
// over 10 seconds and are refused, while one miss alone still retitles.
const FitCase fit_cases[] = {
    {"a disc page's rows: a title put in, a quote, an unquoted title, lower case", three_tracks,
     "1.\t3:00\tSo Far, So Blue\r\n2.\t3:05\tWalk \"Slow\"\r\n3.\t4:00\tRoots\r\n", three_retitled,
     ""},
    {"the old column order", three_tracks,
     "1.\tSo Far, So Blue\t3:00\n2.\tWalk \"Slow\"\t3:05\n3.\tRoots\t4:00\n", three_retitled, ""},
    {"a heading row, blank lines and a total around the rows", three_tracks,
     "\r\n\r\n#\tTitle\tLength\r\n1.\t3:00\tSo Far, So Blue\r\n\r\n2.\t3:05\tWalk \"Slow\"\r\n"
     "3.\t4:00\tRoots\r\nTotal\t16:02\r\n\r\n",
     three_retitled, ""},
    {"a plain list with blank lines before and after", three_tracks,
     "\n\nSo Far, So Blue\nWalk \"Slow\"\nRoots\n\n\n", three_retitled, ""},
    {"a catalogue's sides", three_tracks,
     "Side A\nA1\tSo Far, So Blue\t3:00\nA2\tWalk \"Slow\"\t3:05\nSide B\nB1\tRoots\t4:00\n",
     three_retitled, ""},
    {"a catalogue's discs", three_tracks,
     "CD1-01\tSo Far, So Blue\nCD1-02\tWalk \"Slow\"\nCD1-03\tRoots\n", three_retitled, ""},
    {"a music database's numbered lines without tabs", three_tracks,
     "1. So Far, So Blue (3:00)\n2. Walk \"Slow\" (3:05)\n3. Roots (4:00)\n", three_retitled, ""},
    {"a freedb record", three_tracks,
     "# xmcd\n#\n# Disc length: 1000 seconds\n#\nDISCID=12345678\nDTITLE=Band / Album\n"
     "TTITLE0=So Far, \nTTITLE0=So Blue\nTTITLE1=Walk \"Slow\"\nTTITLE2=Roots\nEXTD=\n"
     "PLAYORDER=\n",
     three_retitled, ""},
    {"a compilation's titles name their artists", compilation,
     "1.\tAlpha / One\t3:00\n2.\tBeta / Two\t4:00\n", compilation_retitled, ""},
    {"a compilation known by its album PERFORMER alone", va_sheet,
     "1.\tAlpha / One\n2.\tBeta / Two\n", va_retitled, ""},
    {"a compilation known by a track's own PERFORMER line",
     "PERFORMER \"Hits\"\nFILE a\n  TRACK 01\n    TITLE \"a\"\n    PERFORMER \"x\"\n",
     "1.\tAlpha / One\n",
     "PERFORMER \"Hits\"\r\nFILE a\r\n  TRACK 01\r\n    TITLE \"One\"\r\n"
     "    PERFORMER \"Alpha\"\r\n",
     ""},
    {"a single artist's disc is never split", band_sheet,
     "1.\tDrowned World / Substitute for Love\n2.\tIntro / Outro\n", band_retitled, ""},
    {"a music database's table with an Artist column", three_tracks,
     "#\tArtist\tTitle\tLength\r\n1\tAlpha\tSo Far, So Blue\t3:00\r\n"
     "2\tBeta\tWalk \"Slow\"\t3:05\r\n3\t\tRoots\t4:00\r\n",
     "PERFORMER \"Band\"\r\nTITLE \"Album\"\r\nFILE \"album.wav\" WAVE\r\n"
     "  TRACK 01 AUDIO\r\n    TITLE \"So Far, So Blue\"\r\n    PERFORMER \"Alpha\"\r\n"
     "    INDEX 01 00:00:00\r\n"
     "  TRACK 02 AUDIO\r\n    TITLE \"Walk 'Slow'\"\r\n    PERFORMER \"Beta\"\r\n"
     "    INDEX 01 03:00:00\r\n"
     "  track 03 audio\r\n    title \"Roots\"\r\n    INDEX 01 06:00:00\r\n",
     ""},
    {"a streaming service's links", three_tracks,
     "https://open.example.com/track/1\r\nhttps://open.example.com/track/2\r\n"
     "https://open.example.com/track/3\r\n",
     "", "Track list does not fit: \"freedb.txt\" holds links, not titles. Nothing changed."},
    {"one row short", three_tracks, "1.\tA\t1:00\n2.\tB\t2:00\n", "", misfit_counts(2, "a.cue", 3)},
    {"one row over", three_tracks, "1.\tA\t1:00\n2.\tB\t2:00\n3.\tC\t3:00\n4.\tD\t4:00\n", "",
     misfit_counts(4, "a.cue", 3)},
    {"a data track's row first", three_tracks,
     "1.\t[data]\t0:02\n2.\tA\t1:00\n3.\tB\t2:00\n4.\tC\t3:00\n", "", misfit_counts(4, "a.cue", 3)},
    {"another disc's list", three_tracks,
     "1.\tA\t1:00\n2.\tB\t2:00\n3.\tC\t3:00\n4.\tD\t4:00\n5.\tE\t5:00\n6.\tF\t6:00\n", "",
     misfit_counts(6, "a.cue", 3)},
    {"an empty list", three_tracks, "", "", misfit_counts(0, "a.cue", 3)},
    {"another disc's list with as many rows: its lengths differ", three_tracks,
     "1.\tA\t5:43\n2.\tB\t6:19\n3.\tC\t4:00\n", "",
     "Track list does not fit: 2 of 2 tracks of \"a.cue\" differ in length from \"freedb.txt\" by "
     "more than 10 seconds. Nothing changed."},
    {"one track of two differs: no refusal", three_tracks,
     "1.\tSo Far, So Blue\t3:00\n2.\tWalk \"Slow\"\t6:19\n3.\tRoots\t4:00\n", three_retitled, ""},
    {"a sheet with no FILE line", "TITLE \"x\"\r\n  TRACK 01 AUDIO\r\n", "1.\tA\t1:00\n", "",
     misfit_counts(1, "a.cue", 0)},
    {"an 8-bit sheet and a UTF-8 list", cp1251_sheet, "1.\t\xd0\x9c\xd0\xb8\xd1\x80\t3:00\n", "",
     misfit_kinds("a.cue", false)},
    {"a UTF-8 sheet and an 8-bit list", utf8_sheet, "1.\t\xcc\xe8\xf0\t3:00\n", "",
     misfit_kinds("a.cue", true)},
};

// GoogleTest finds this overload by argument-dependent lookup, so a parameter prints as its
// one-sentence description rather than its raw bytes and whole sheets.
void PrintTo(const FitCase& c, std::ostream* out) {
  *out << c.what;
}

// EndToEnd::SetUp supplies the tool path from the settings; the parameter supplies the case.
class TrackListFit : public EndToEnd, public testing::WithParamInterface<FitCase> {};

TEST_P(TrackListFit, RetitlesOrRefusesUntouched) {
  const FitCase& c = GetParam();
  // Only a.cue is passed to the tool, so it must find freedb.txt by that name in the folder it
  // runs in. before is kept so the folder can be compared after the run.
  const Files before = {{"a.cue", c.sheet}, {"freedb.txt", c.list}};
  Scratch scratch(before);
  ToolRun run = scratch.run(tool, {"a.cue"});
  if (c.retitled.empty()) {
    // On refusal, the refusal sentence must be the last line of the output, ended by CRLF.
    EXPECT_EQ(run.output, lines({opened}) + c.refusal + "\r\n");
    EXPECT_EQ(run.exit_code, misfit_exit);
    // Comparing the whole snapshot also proves that no a.cue.bak or any other file was created.
    EXPECT_EQ(scratch.files(), before);
  } else {
    EXPECT_EQ(run.output, all_ok);
    EXPECT_EQ(run.exit_code, 0);
    // A fit leaves exactly three files: the retitled sheet, the original sheet byte for byte in
    // a.cue.bak, and the list unchanged.
    EXPECT_EQ(scratch.files(),
              (Files{{"a.cue", c.retitled}, {"a.cue.bak", c.sheet}, {"freedb.txt", c.list}}));
  }
}

// An empty prefix keeps the names short. CaseName from testsupport names each instance.
INSTANTIATE_TEST_SUITE_P(, TrackListFit, testing::ValuesIn(fit_cases), CaseName());

// The refusal names the sheet as it was given, path and all, however long.
TEST_F(EndToEnd, ARefusalNamesTheSheetAsGiven) {
  // A 204-character name, so a refusal that shortened or wrapped the path would fail the
  // comparison.
  const std::string name = std::string(200, 'n') + ".cue";
  // The folder entry makes Scratch create disc before the sheet is written into it, and files()
  // reports folders too, so before must list it.
  const Files before = {
      {"disc", folder_mark}, {"disc/" + name, three_tracks}, {"freedb.txt", "x\n"}};
  Scratch scratch(before);
  ToolRun run = scratch.run(tool, {"disc/" + name});
  // The one-row list "x" is counted, which shows freedb.txt is read from the working folder and
  // not from beside the sheet in disc/.
  EXPECT_EQ(run.output, lines({opened}) + misfit_counts(1, "disc/" + name, 3) + "\r\n");
  EXPECT_EQ(run.exit_code, misfit_exit);
  EXPECT_EQ(scratch.files(), before);
}

}  // namespace
}  // namespace end_to_end
