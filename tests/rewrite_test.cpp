/*
 * Checks the retitler's survey and rewrite of a cue sheet against a track list. Each case puts
 * both texts into an in-memory file system, runs in_memory::retitle, and compares the written new
 * sheet byte for byte. Table-driven suites cover kept and replaced lines, put-in TITLE and
 * PERFORMER lines, compilations, list shapes, cutting lines at 255 bytes, and misfits for which
 * nothing is written. The rewrite cases and the misfits also go through reference::retitle, which
 * must reach the same sheets, verdicts and counts; the page cases do not. Every expected sheet
 * ends each line with CRLF, whatever line ends the inputs use.
 */
#include "retitler/rewrite.h"

#include <gtest/gtest.h>

#include <string>

#include "testsupport/case_name.h"
#include "testsupport/memory_os.h"
#include "testsupport/reference_model.h"
#include "testsupport/retitle_in_memory.h"

namespace {

// The UTF-8 byte order mark. The cases expect it copied at the start of a sheet but never taken
// into a title from the start of a list.
const std::string utf8_mark = "\xEF\xBB\xBF";

// What one run yields: the fit verdict and the new sheet's text, which is empty when nothing was
// written.
struct Rewritten {
  Fit fit;
  std::string new_sheet;
};

// The survey and the rewrite through files kept in memory.
Rewritten rewritten(const std::string& sheet, const std::string& track_list) {
  // A fresh file system per call, so no file from an earlier case is left over.
  MemoryOs memory;
  memory.files[in_memory::sheet_name] = sheet;
  memory.files[in_memory::list_name] = track_list;
  // Kept alive until the function returns, so retitle runs against these in-memory files.
  MemoryOsInUse in_use(memory);
  in_memory::Retitled result = in_memory::retitle();
  // Every case here expects the file calls to succeed; a misfit is reported through fit, not as an
  // I/O error.
  EXPECT_EQ(take_io_code(), io_ok);
  // The inputs must come through the run unchanged; only the new sheet file is written.
  EXPECT_EQ(memory.files[in_memory::sheet_name], sheet);
  EXPECT_EQ(memory.files[in_memory::list_name], track_list);
  // The rewrite runs exactly when the survey says the inputs fit.
  EXPECT_EQ(result.rewritten, result.fit == Fit::fits);
  // operator[] adds an empty entry when no new sheet was written, so a misfit gives an empty
  // new_sheet here. The links test relies on this, while MisfitCases checks with count instead.
  return {result.fit, memory.files[in_memory::new_sheet_name]};
}

// One table row. what names the test through CaseName, and expected is the whole new sheet with
// CRLF line ends.
struct RewriteCase {
  const char* what;
  std::string sheet;
  std::string track_list;
  std::string expected;
};

// Each case here must fit, and reference::retitle must reach the same sheet. Cases differ in
// indentation, line ends, keyword case, marks and list shape.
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
    {"an empty title cell in page order keeps the track's line",
     "FILE a\n  TRACK 01\n    TITLE \"a\"\n  TRACK 02\n    TITLE \"b\"\n",
     "1.\t5:43\t\n2.\t6:19\tTwo\n",
     "FILE a\r\n  TRACK 01\r\n    TITLE \"a\"\r\n  TRACK 02\r\n    TITLE \"Two\"\r\n"},
    {"FILE first: the album TITLE after it stays and takes no row",
     "FILE \"a.wav\" WAVE\nPERFORMER \"Band\"\nTITLE \"Album\"\n"
     "  TRACK 01 AUDIO\n    TITLE \"a\"\n  TRACK 02 AUDIO\n    TITLE \"b\"\n",
     "1.\tOne\t1:00\n2.\tTwo\t2:00\n",
     "FILE \"a.wav\" WAVE\r\nPERFORMER \"Band\"\r\nTITLE \"Album\"\r\n"
     "  TRACK 01 AUDIO\r\n    TITLE \"One\"\r\n  TRACK 02 AUDIO\r\n    TITLE \"Two\"\r\n"},
    {"tab-indented FILE, TRACK and TITLE lines",
     "\tFILE x\n\tTRACK 01 AUDIO\n\t\tTITLE \"a\"\n\tTRACK 02 AUDIO\n \t TITLE \"b\"\n",
     "1.\tOne\t\n2.\tTwo\t\n",
     "\tFILE x\r\n\tTRACK 01 AUDIO\r\n\t\tTITLE \"One\"\r\n\tTRACK 02 AUDIO\r\n \t TITLE "
     "\"Two\"\r\n"},
    {"a UTF-8 mark and FILE on the first line",
     utf8_mark + "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"a\"\n", "1.\tOne\t\n",
     utf8_mark + "FILE \"a.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"One\"\r\n"},
    {"a UTF-8 mark before an album line is copied",
     utf8_mark + "TITLE \"Album\"\nFILE x\n  TRACK 01 AUDIO\n    TITLE \"a\"\n", "1.\tOne\t\n",
     utf8_mark + "TITLE \"Album\"\r\nFILE x\r\n  TRACK 01 AUDIO\r\n    TITLE \"One\"\r\n"},
    {"a UTF-8 mark before the track list is never part of a title",
     "FILE x\n  TRACK 01 AUDIO\n    TITLE \"a\"\n  TRACK 02\n    TITLE \"b\"\n",
     utf8_mark + "One\nTwo\n",
     "FILE x\r\n  TRACK 01 AUDIO\r\n    TITLE \"One\"\r\n  TRACK 02\r\n    TITLE \"Two\"\r\n"},
    {"only a track's first title line takes its row",
     "FILE x\n  TRACK 01\n  TIME \"z\n  TITLE \"b\"\n", "1.\tOne\t\n",
     "FILE x\r\n  TRACK 01\r\n  TIME \"One\"\r\n  TITLE \"b\"\r\n"},
    {"an unquoted title after the keyword is replaced, any other line without a quote is kept",
     "FILE x\n  TRACK 01\n  TITLE Racines\n  TRACK 02\n  TITLED x\n", "1.\tRoots\t\n2.\tTwo\t\n",
     "FILE x\r\n  TRACK 01\r\n  TITLE \"Roots\"\r\n  TRACK 02\r\n  TITLED x\r\n"},
    {"a title's own double quotes become single quotes", "FILE x\n  TRACK 01\n  TITLE \"a\"\n",
     "1.\tWalk \"Slow\"\t3:00\n", "FILE x\r\n  TRACK 01\r\n  TITLE \"Walk 'Slow'\"\r\n"},
    {"a FILE line between tracks: the TITLE after it is the file's and takes no row",
     "FILE a\n  TRACK 01\n    TITLE \"a\"\n\n   \n\t\nFILE b\n  TITLE \"b\"\n  TRACK 02\n"
     "    TITLE \"c\"\n",
     "1.\tOne\t\r\n2.\tTwo\t\r\n",
     "FILE a\r\n  TRACK 01\r\n    TITLE \"One\"\r\n\r\n   \r\n\t\r\nFILE b\r\n  TITLE \"b\"\r\n"
     "  TRACK 02\r\n    TITLE \"Two\"\r\n"},
    {"lower-case keywords", "file \"a.wav\" wave\n  track 01 audio\n    title \"a\"\n",
     "1.\tOne\t\n", "file \"a.wav\" wave\r\n  track 01 audio\r\n    title \"One\"\r\n"},
    {"track list with lone CR ends",
     "FILE a\n  TRACK 01\n  TITLE \"a\"\n  TRACK 02\n  TITLE \"b\"\n", "1.\tOne\t\r2.\tTwo\t\r",
     "FILE a\r\n  TRACK 01\r\n  TITLE \"One\"\r\n  TRACK 02\r\n  TITLE \"Two\"\r\n"},
    {"last line without an end gets one", "FILE a\n  TRACK 01\n  TITLE \"a\"", "1.\tOne\t\n",
     "FILE a\r\n  TRACK 01\r\n  TITLE \"One\"\r\n"},
    {"long cue line cut at 255",
     "FILE a\n  TRACK 01\nREM " + std::string(300, 'r') + "\n  TITLE \"a\"\n", "1.\tOne\t\n",
     "FILE a\r\n  TRACK 01\r\nREM " + std::string(251, 'r') + "\r\n  TITLE \"One\"\r\n"},
    {"Ctrl-Z ends the sheet", "FILE a\n  TRACK 01\n  TITLE \"a\"\n\x1a  TRACK 02\n", "1.\tOne\t\n",
     "FILE a\r\n  TRACK 01\r\n  TITLE \"One\"\r\n"},
    {"bytes of any code page pass through", "FILE \"\xca\xe8\"\n  TRACK 01\n  TITLE \"\xd2\xf0\"\n",
     "1.\t\xc3\xf0\xf3\t4:46\r\n",
     "FILE \"\xca\xe8\"\r\n  TRACK 01\r\n  TITLE \"\xc3\xf0\xf3\"\r\n"},
    // Tracks without a title line get one, right after the TRACK line.
    {"a TITLE line is put in, indented like the track's next line",
     "FILE a\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n\t\t\tINDEX 01 03:00:00\n",
     "1.\tOne\t\n2.\tTwo\t\n",
     "FILE a\r\n  TRACK 01 AUDIO\r\n    TITLE \"One\"\r\n    INDEX 01 00:00:00\r\n"
     "  TRACK 02 AUDIO\r\n\t\t\tTITLE \"Two\"\r\n\t\t\tINDEX 01 03:00:00\r\n"},
    {"a TITLE line is put in two spaces deeper than TRACK when the next line is not deeper",
     "FILE a\n\tTRACK 01\n\tINDEX 01 00:00:00\n\tTRACK 02\n\tTRACK 03\nFILE b\n  TRACK 04\n",
     "1.\tOne\t\n2.\tTwo\t\n3.\tThree\t\n4.\tFour\t\n",
     "FILE a\r\n\tTRACK 01\r\n\t  TITLE \"One\"\r\n\tINDEX 01 00:00:00\r\n\tTRACK 02\r\n"
     "\t  TITLE \"Two\"\r\n\tTRACK 03\r\n\t  TITLE \"Three\"\r\nFILE b\r\n  TRACK 04\r\n"
     "    TITLE \"Four\"\r\n"},
    {"only some tracks have a TITLE line; a later TITLE line is found",
     "FILE a\n  TRACK 01\n    FLAGS DCP\n    TITLE \"a\"\n  TRACK 02\n    INDEX 01 0\n",
     "1.\tOne\t\n2.\tTwo\t\n",
     "FILE a\r\n  TRACK 01\r\n    FLAGS DCP\r\n    TITLE \"One\"\r\n  TRACK 02\r\n"
     "    TITLE \"Two\"\r\n    INDEX 01 0\r\n"},
    {"a row without a title puts in nothing", "FILE a\n  TRACK 01\n    INDEX 01 0\n",
     "1.\t\t1:00\n", "FILE a\r\n  TRACK 01\r\n    INDEX 01 0\r\n"},
    {"a TITLE after a FILE line within a track is not the track's: one is put in",
     "FILE a\n  TRACK 01\nFILE b\n  TITLE \"file b\"\n", "1.\tOne\t\n",
     "FILE a\r\n  TRACK 01\r\n    TITLE \"One\"\r\nFILE b\r\n  TITLE \"file b\"\r\n"},
    // Various artists.
    {"a compilation's titles give the tracks' performers",
     "PERFORMER \"Various Artists\"\nFILE a\n  TRACK 01\n    TITLE \"a\"\n    PERFORMER \"x\"\n"
     "  TRACK 02\n    TITLE \"b\"\n  TRACK 03\n    INDEX 01 0\n",
     "1.\tAlpha / One\t\n2.\tBeta / Two \"2\"\t\n3.\tGamma / Three\t\n",
     "PERFORMER \"Various Artists\"\r\nFILE a\r\n  TRACK 01\r\n    TITLE \"One\"\r\n"
     "    PERFORMER \"Alpha\"\r\n  TRACK 02\r\n    TITLE \"Two '2'\"\r\n    PERFORMER \"Beta\"\r\n"
     "  TRACK 03\r\n    TITLE \"Three\"\r\n    PERFORMER \"Gamma\"\r\n    INDEX 01 0\r\n"},
    // Every track's title first and a PERFORMER line in every track, or in none: the sheet is
    // not read ahead, and gives the same as where it is.
    {"a compilation whose every track has its own PERFORMER line",
     "FILE a\n  TRACK 01\n    TITLE \"a\"\n    PERFORMER \"x\"\n  TRACK 02\n    TITLE \"b\"\n"
     "    PERFORMER \"y\"\n",
     "1.\tAlpha / One\t\n2.\tBeta / Two\t\n",
     "FILE a\r\n  TRACK 01\r\n    TITLE \"One\"\r\n    PERFORMER \"Alpha\"\r\n  TRACK 02\r\n"
     "    TITLE \"Two\"\r\n    PERFORMER \"Beta\"\r\n"},
    {"a compilation with no PERFORMER line in any track",
     "PERFORMER \"Various\"\nFILE a\n  TRACK 01\n    TITLE \"a\"\n  TRACK 02\n\tTITLE \"b\"\n",
     "1.\tAlpha / One\t\n2.\tBeta / Two\t\n",
     "PERFORMER \"Various\"\r\nFILE a\r\n  TRACK 01\r\n    TITLE \"One\"\r\n"
     "    PERFORMER \"Alpha\"\r\n  TRACK 02\r\n\tTITLE \"Two\"\r\n\tPERFORMER \"Beta\"\r\n"},
    {"a sheet with a PERFORMER line in a track is a compilation's",
     "PERFORMER \"Band\"\nFILE a\n  TRACK 01\n    PERFORMER x\n    TITLE \"a\"\n",
     "1.\tAlpha / One\t\n",
     "PERFORMER \"Band\"\r\nFILE a\r\n  TRACK 01\r\n    PERFORMER \"Alpha\"\r\n"
     "    TITLE \"One\"\r\n"},
    {"a single-artist disc is never split",
     "PERFORMER \"Band\"\nFILE a\n  TRACK 01\n    TITLE \"a\"\n  TRACK 02\n    TITLE \"b\"\n",
     "1.\tDrowned World / Substitute for Love\t\n2.\tAlpha / One\t\n",
     "PERFORMER \"Band\"\r\nFILE a\r\n  TRACK 01\r\n    TITLE \"Drowned World / Substitute for "
     "Love\"\r\n  TRACK 02\r\n    TITLE \"Alpha / One\"\r\n"},
    {"a compilation is split only when every title names its artist",
     "PERFORMER VA\nFILE a\n  TRACK 01\n    TITLE \"a\"\n  TRACK 02\n    TITLE \"b\"\n",
     "1.\tAlpha / One\t\n2.\tTwo\t\n",
     "PERFORMER VA\r\nFILE a\r\n  TRACK 01\r\n    TITLE \"Alpha / One\"\r\n  TRACK 02\r\n"
     "    TITLE \"Two\"\r\n"},
    // Every shape of list.
    {"a freedb record", "FILE a\n  TRACK 01\n  TRACK 02\n",
     "# xmcd\n#\nDISCID=1\nDTITLE=Band / Album\nTTITLE0=Long \nTTITLE0=Title\nTTITLE1=A\\tB\n",
     "FILE a\r\n  TRACK 01\r\n    TITLE \"Long Title\"\r\n  TRACK 02\r\n    TITLE \"A B\"\r\n"},
    {"numbered lines without tabs", "FILE a\n  TRACK 01\n  TRACK 02\n",
     "1. One (1:00)\n\n 2) Two  2:00\n",
     "FILE a\r\n  TRACK 01\r\n    TITLE \"One\"\r\n  TRACK 02\r\n    TITLE \"Two\"\r\n"},
    {"a heading, a total and blank lines around the rows",
     "FILE a\n  TRACK 01\n    TITLE \"a\"\n  TRACK 02\n    TITLE \"b\"\n",
     "\nTracklist\n\n1.\tOne\t1:00\n2.\tTwo\t2:00\n\nTotal time\t3:00\n\n",
     "FILE a\r\n  TRACK 01\r\n    TITLE \"One\"\r\n  TRACK 02\r\n    TITLE \"Two\"\r\n"},
    {"more than 99 tracks",
     [] {
       // 120 tracks with unpadded numbers past 99, and no TITLE lines at all.
       std::string sheet = "FILE a\n";
       for (int i = 1; i <= 120; ++i)
         sheet += "  TRACK " + std::to_string(i) + "\n";
       return sheet;
     }(),
     [] {
       // One row "i.\tTi" for each track, so rows and tracks both number 120.
       std::string list;
       for (int i = 1; i <= 120; ++i)
         list += std::to_string(i) + ".\tT" + std::to_string(i) + "\n";
       return list;
     }(),
     [] {
       // Each TITLE is put in four spaces deep: the line after each TRACK is not deeper, so it
       // goes two spaces below TRACK's own two.
       std::string sheet = "FILE a\r\n";
       for (int i = 1; i <= 120; ++i)
         sheet +=
             "  TRACK " + std::to_string(i) + "\r\n    TITLE \"T" + std::to_string(i) + "\"\r\n";
       return sheet;
     }()},
};

// Parameterized over rewrite_cases; each case runs both tests below.
class RewriteCases : public testing::TestWithParam<RewriteCase> {};

TEST_P(RewriteCases, GiveTheNewSheet) {
  Rewritten result = rewritten(GetParam().sheet, GetParam().track_list);
  EXPECT_EQ(result.new_sheet, GetParam().expected);
}

// The plain account the fuzz target and the end-to-end tests trust gives the same sheets.
TEST_P(RewriteCases, AgreeWithThePlainAccount) {
  // The reference model needs no file system; it takes the two texts and returns a verdict and a
  // sheet.
  reference::Outcome outcome = reference::retitle(GetParam().sheet, GetParam().track_list);
  EXPECT_EQ(outcome.verdict, reference::Verdict::fits);
  EXPECT_EQ(outcome.new_sheet, GetParam().expected);
}

// The empty prefix leaves test names as CaseName builds them from each case.
INSTANTIATE_TEST_SUITE_P(, RewriteCases, testing::ValuesIn(rewrite_cases), CaseName());

// Lists as pages other than a disc database's lay them out: performers named by an artist cell
// or an Artist column, titles in quotes. The plain account (reference_model.h) reads none of
// their cells, so these cases hold the tool to the new sheet alone.
const std::string en_dash = "\xE2\x80\x93";  // U+2013

// Lists laid out like web pages: artist cells ended by an en dash, header rows naming Artist or
// Title columns, quoted titles, and one field per line. A performer from the list replaces the
// track's PERFORMER line or is put in after its TITLE line, at the same indent.
const RewriteCase page_cases[] = {
    {"performers from artist cells rebuild the tracks' PERFORMER lines",
     "PERFORMER \"Various Artists\"\nFILE a\n  TRACK 01\n    TITLE \"a\"\n    PERFORMER \"x\"\n"
     "  TRACK 02\n    PERFORMER y\n    TITLE \"b\"\n",
     "1\tKool & The Gang " + en_dash + "\tJungle Boogie\t3:05\n2\tAl Green " + en_dash +
         "\tLet's Stay Together\n",
     "PERFORMER \"Various Artists\"\r\nFILE a\r\n  TRACK 01\r\n    TITLE \"Jungle Boogie\"\r\n"
     "    PERFORMER \"Kool & The Gang\"\r\n  TRACK 02\r\n    PERFORMER \"Al Green\"\r\n"
     "    TITLE \"Let's Stay Together\"\r\n"},
    {"performers from artist cells are put in after the TITLE line on a single artist's sheet",
     "PERFORMER \"Band\"\nFILE a\n  TRACK 01\n    TITLE \"a\"\n    INDEX 01 0\n  TRACK 02\n"
     "\t\tTITLE \"b\"\n",
     "1\tAlpha* " + en_dash + "\tOne\n2\tBeta (2) " + en_dash + "\tTwo\n",
     "PERFORMER \"Band\"\r\nFILE a\r\n  TRACK 01\r\n    TITLE \"One\"\r\n    PERFORMER "
     "\"Alpha\"\r\n"
     "    INDEX 01 0\r\n  TRACK 02\r\n\t\tTITLE \"Two\"\r\n\t\tPERFORMER \"Beta\"\r\n"},
    {"a track without a TITLE line gets its title and performer put in",
     "FILE a\n  TRACK 01\n    INDEX 01 0\n  TRACK 02\n      INDEX 01 1\n",
     "1\tAlpha " + en_dash + "\tOne\n2\tBeta " + en_dash + "\tTwo\n",
     "FILE a\r\n  TRACK 01\r\n    TITLE \"One\"\r\n    PERFORMER \"Alpha\"\r\n    INDEX 01 0\r\n"
     "  TRACK 02\r\n      TITLE \"Two\"\r\n      PERFORMER \"Beta\"\r\n      INDEX 01 1\r\n"},
    {"a track with a PERFORMER line and no TITLE line gets its title put in and its performer "
     "rebuilt",
     "FILE a\n  TRACK 01\n    PERFORMER \"x\"\n    INDEX 01 0\n", "1\tAlpha " + en_dash + "\tOne\n",
     "FILE a\r\n  TRACK 01\r\n    TITLE \"One\"\r\n    PERFORMER \"Alpha\"\r\n    INDEX 01 0\r\n"},
    {"a row without a performer leaves its track's PERFORMER line or its lack as it is",
     "FILE a\n  TRACK 01\n    TITLE \"a\"\n    PERFORMER \"old 1\"\n  TRACK 02\n    TITLE \"b\"\n"
     "    PERFORMER \"old 2\"\n  TRACK 03\n    TITLE \"c\"\n  TRACK 04\n    TITLE \"d\"\n",
     "#\tArtist\tTitle\n1\tAlpha\tOne\n2\t\tTwo\n3\tGamma\tThree\n4\t\tFour\n",
     "FILE a\r\n  TRACK 01\r\n    TITLE \"One\"\r\n    PERFORMER \"Alpha\"\r\n  TRACK 02\r\n"
     "    TITLE \"Two\"\r\n    PERFORMER \"old 2\"\r\n  TRACK 03\r\n    TITLE \"Three\"\r\n"
     "    PERFORMER \"Gamma\"\r\n  TRACK 04\r\n    TITLE \"Four\"\r\n"},
    {"an Artist column before the Title column gives titles, not artists",
     "FILE a\n  TRACK 01\n    TITLE \"a\"\n  TRACK 02\n    TITLE \"b\"\n",
     "#\tArtist\tTitle\tLength\n1\tAlpha\tOne\t1:00\n2\tBeta\tTwo\t2:00\n",
     "FILE a\r\n  TRACK 01\r\n    TITLE \"One\"\r\n    PERFORMER \"Alpha\"\r\n  TRACK 02\r\n"
     "    TITLE \"Two\"\r\n    PERFORMER \"Beta\"\r\n"},
    {"a compilation's titles are not split when the list names the performers",
     "PERFORMER \"Various Artists\"\nFILE a\n  TRACK 01\n    TITLE \"a\"\n  TRACK 02\n"
     "    TITLE \"b\"\n",
     "1\tTim Roth, Amanda Plummer / Dick Dale & His Del-Tones " + en_dash +
         "\tPumpkin And Honey Bunny / Misirlou\t2:27\n2\tThe Revels " + en_dash +
         "\tBring Out The Gimp / Comanche\n",
     "PERFORMER \"Various Artists\"\r\nFILE a\r\n  TRACK 01\r\n"
     "    TITLE \"Pumpkin And Honey Bunny / Misirlou\"\r\n"
     "    PERFORMER \"Tim Roth, Amanda Plummer / Dick Dale & His Del-Tones\"\r\n  TRACK 02\r\n"
     "    TITLE \"Bring Out The Gimp / Comanche\"\r\n    PERFORMER \"The Revels\"\r\n"},
    {"a compilation's titles are not split when some rows name a performer",
     "PERFORMER VA\nFILE a\n  TRACK 01\n    TITLE \"a\"\n  TRACK 02\n    TITLE \"b\"\n",
     "1\tAlpha " + en_dash + "\tOne / Two\n2\tBeta / Three\n",
     "PERFORMER VA\r\nFILE a\r\n  TRACK 01\r\n    TITLE \"One / Two\"\r\n"
     "    PERFORMER \"Alpha\"\r\n  TRACK 02\r\n    TITLE \"Beta / Three\"\r\n"},
    {"quoted titles give the text in their quotes",
     "FILE a\n  TRACK 01\n    TITLE \"a\"\n  TRACK 02\n    TITLE \"b\"\n  TRACK 03\n"
     "    TITLE \"c\"\n",
     "No.\tTitle\tLead vocals\tLength\n1.\t\"It Won't Be Long\"\tLennon\t2:13\n"
     "2.\t\"Don't Bother Me\" (George Harrison)\tHarrison\t2:28\n"
     "3.\t\xE2\x80\x9C"
     "A\xE2\x80\x9D / \"B\" (Extended Version)\tLennon\t2:00\nTotal length:\t6:41\n",
     "FILE a\r\n  TRACK 01\r\n    TITLE \"It Won't Be Long\"\r\n  TRACK 02\r\n"
     "    TITLE \"Don't Bother Me\"\r\n  TRACK 03\r\n    TITLE \"A / B\"\r\n"},
    {"one quoted title among plain ones keeps its quotes as single quotes",
     "FILE a\n  TRACK 01\n    TITLE \"a\"\n  TRACK 02\n    TITLE \"b\"\n",
     "1.\t\"Heroes\"\t6:07\n2.\tV-2 Schneider\t3:10\n",
     "FILE a\r\n  TRACK 01\r\n    TITLE \"'Heroes'\"\r\n  TRACK 02\r\n"
     "    TITLE \"V-2 Schneider\"\r\n"},
    {"one field a line", "FILE a\n  TRACK 01\n    TITLE \"a\"\n  TRACK 02\n    TITLE \"b\"\n",
     "\t\n1.\n\t\nThe Human Experience (Empathy Mix) 08:24\n\t\nbuy track\n2.\n\t\nParallell "
     "08:07\n"
     "lyrics\n",
     "FILE a\r\n  TRACK 01\r\n    TITLE \"The Human Experience (Empathy Mix)\"\r\n  TRACK 02\r\n"
     "    TITLE \"Parallell\"\r\n"},
};

// Only the tool is checked here, since the reference model reads none of these cells.
class PageCases : public testing::TestWithParam<RewriteCase> {};

TEST_P(PageCases, GiveTheNewSheet) {
  Rewritten result = rewritten(GetParam().sheet, GetParam().track_list);
  // Compared as ints so a failing check prints the enumerator values as numbers.
  EXPECT_EQ(static_cast<int>(result.fit), static_cast<int>(Fit::fits));
  EXPECT_EQ(result.new_sheet, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(, PageCases, testing::ValuesIn(page_cases), CaseName());

// A line the rewrite writes is cut at 255 bytes. Where neither input is in an 8-bit code page,
// a cut that would split a UTF-8 character ends before it, so the file stays UTF-8; in a sheet
// in an 8-bit code page every byte is a character of its own and the cut stays at 255.
TEST(LongLines, AreCutBeforeASplitCharacterUnlessTheTextIs8Bit) {
  // Worked numbers: 11 bytes of prefix plus 243 title bytes gives 254. A 2-byte character would
  // then cover bytes 255 and 256, so it is dropped and the line stays at 254.
  const std::string title_start = "    TITLE \"";          // 11 bytes before the title
  // 15 bytes; 15 + 239 + 2 = 256, so the 2-byte character after the 239 x's is cut off.
  const std::string performer_start = "    PERFORMER \"";  // 15
  const std::string zhe = "\xD0\x96", euro = "\xE2\x82\xAC", cp1251_zhe = "\xC6";
  const std::string ascii_sheet = "FILE a\n  TRACK 01\n    TITLE \"a\"\n";
  // Only its FILE line's bytes make this sheet 8-bit; the track's title is ASCII. A
  // namespace-level cp1251_sheet further down differs and is used by the Fit tests.
  const std::string cp1251_sheet = "FILE \"\xCF\xE5\"\n  TRACK 01\n    TITLE \"a\"\n";
  const struct {
    const char* what;
    std::string sheet, list;
    std::string line;  // the track's line after its TRACK line, as written
  } cases[] = {
      {"a 2-byte character across the cut", ascii_sheet,
       "1.\t" + std::string(243, 'x') + zhe + zhe + "\n", title_start + std::string(243, 'x')},
      {"a 3-byte character with one byte past the cut", ascii_sheet,
       "1.\t" + std::string(242, 'x') + euro + "\n", title_start + std::string(242, 'x')},
      {"a 3-byte character with two bytes past the cut", ascii_sheet,
       "1.\t" + std::string(243, 'x') + euro + "\n", title_start + std::string(243, 'x')},
      {"a 3-byte character that ends at the cut stays", ascii_sheet,
       "1.\t" + std::string(241, 'x') + euro + "y\n", title_start + std::string(241, 'x') + euro},
      {"a title cut inside a character in the list as well", ascii_sheet,
       "1.\t" + std::string(3, 'x') +
           [&] {
             // 150 two-byte characters after 3 x's. The TITLE line has room for 11 + 3 + 240 = 254
             // bytes, which keeps 120 whole characters.
             std::string many;
             for (int i = 0; i < 150; ++i)
               many += zhe;
             return many;
           }() +
           "\n",
       title_start + std::string(3, 'x') +
           [&] {
             std::string kept;
             for (int i = 0; i < 120; ++i)
               kept += zhe;
             return kept;
           }()},
      {"a performer from an artist cell", ascii_sheet,
       "1\t" + std::string(239, 'x') + zhe + " " + en_dash + "\tT\n",
       title_start + "T\"\r\n" + performer_start + std::string(239, 'x')},
      {"an 8-bit sheet: cut at 255 whatever the last byte", cp1251_sheet,
       "1.\t" + std::string(243, 'x') + "\xD0\x96\xFF\n",
       title_start + std::string(243, 'x') + "\xD0"},
      {"an 8-bit sheet and 8-bit titles", cp1251_sheet,
       "1.\t" + std::string(243, 'x') + cp1251_zhe + cp1251_zhe + "\n",
       title_start + std::string(243, 'x') + cp1251_zhe},
  };
  // Each case's line is the last one written, so everything after the TRACK 01 line must equal it
  // plus CRLF.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rewritten result = rewritten(c.sheet, c.list);
    ASSERT_EQ(static_cast<int>(result.fit), static_cast<int>(Fit::fits));
    const std::string track = "  TRACK 01\r\n";
    // The first TRACK 01 line; every sheet here has just one track.
    const size_t at = result.new_sheet.find(track);
    ASSERT_NE(at, std::string::npos) << result.new_sheet;
    EXPECT_EQ(result.new_sheet.substr(at + track.size()), c.line + "\r\n");
  }
}

// Inputs that do not fit each other: nothing is written.
struct MisfitCase {
  // rows and tracks are the counts the survey must report even though nothing is written.
  const char* what;
  std::string sheet;
  std::string track_list;
  Fit fit;
  uint32_t rows, tracks;
};

// An album TITLE before FILE and two tracks with TITLE lines; the album TITLE takes no row.
const std::string two_tracks =
    "TITLE \"Album\"\nFILE a\n  TRACK 01\n    TITLE \"a\"\n  TRACK 02\n    TITLE \"b\"\n";
// Its title's bytes make this sheet 8-bit text; it is refused only against a UTF-8 list.
const std::string cp1251_sheet = "FILE a\n  TRACK 01\n    TITLE \"\xd2\xf0\xe5\xea\"\n";
// Its title is UTF-8, so a list in 8-bit bytes is refused.
const std::string utf8_sheet = "FILE a\n  TRACK 01\n    TITLE \"\xd0\xa2\xd1\x80\"\n";

// Each row gives the expected verdict and counts. TRACK lines before any FILE line count no track,
// a blank line inside a plain list counts as a row, and an empty list counts zero rows.
const MisfitCase misfit_cases[] = {
    {"one row short", two_tracks, "1.\tOne\t\n", Fit::counts_differ, 1, 2},
    {"one row over", two_tracks, "1.\tOne\t\n2.\tTwo\t\n3.\tThree\t\n", Fit::counts_differ, 3, 2},
    {"a data track's row first", two_tracks, "1.\tData\t\n2.\tOne\t\n3.\tTwo\t\n",
     Fit::counts_differ, 3, 2},
    {"a plain list with a blank line inside", two_tracks, "One\n\nTwo\n", Fit::counts_differ, 3, 2},
    {"an empty list", two_tracks, "", Fit::counts_differ, 0, 2},
    {"a sheet without a FILE line", "TRACK 01\n  TITLE \"a\"\n", "1.\tOne\t\n", Fit::counts_differ,
     1, 0},
    {"a sheet without a TRACK line", "FILE a\n  TITLE \"a\"\n", "1.\tOne\t\n", Fit::counts_differ,
     1, 0},
    {"an empty sheet and an empty list", "", "", Fit::counts_differ, 0, 0},
    {"an 8-bit sheet and a UTF-8 list", cp1251_sheet, "1.\t\xd0\x9c\xd0\xb8\xd1\x80\t\n",
     Fit::kinds_differ, 1, 1},
    {"a UTF-8 sheet and an 8-bit list", utf8_sheet, "1.\t\xcc\xe8\xf0\t\n", Fit::kinds_differ, 1,
     1},
    {"a marked ASCII sheet and an 8-bit list",
     "\xEF\xBB\xBF"
     "FILE a\n  TRACK 01\n",
     "1.\t\xcc\xe8\xf0\t\n", Fit::kinds_differ, 1, 1},
    {"a record out of order", two_tracks, "# xmcd\nTTITLE1=B\nTTITLE0=A\n",
     Fit::record_out_of_order, 2, 2},
};

class MisfitCases : public testing::TestWithParam<MisfitCase> {};

// Builds the file system itself instead of calling rewritten, so the check that no new sheet
// exists does not create one through operator[].
TEST_P(MisfitCases, AreRefusedWithTheirCounts) {
  const MisfitCase& c = GetParam();
  MemoryOs memory;
  memory.files[in_memory::sheet_name] = c.sheet;
  memory.files[in_memory::list_name] = c.track_list;
  MemoryOsInUse in_use(memory);
  in_memory::Retitled result = in_memory::retitle();
  EXPECT_EQ(static_cast<int>(result.fit), static_cast<int>(c.fit));
  // The survey's counts are still filled in when the inputs do not fit.
  EXPECT_EQ(result.survey.list.rows, c.rows);
  EXPECT_EQ(result.survey.sheet.tracks, c.tracks);
  EXPECT_FALSE(result.rewritten);
  EXPECT_EQ(memory.files.count(in_memory::new_sheet_name), 0u);
}

// The reference verdict only has to differ from fits; which misfit it gives is not compared.
TEST_P(MisfitCases, AreRefusedByThePlainAccountToo) {
  const MisfitCase& c = GetParam();
  reference::Outcome outcome = reference::retitle(c.sheet, c.track_list);
  EXPECT_NE(outcome.verdict, reference::Verdict::fits);
  // The reference model gives rows as text and tracks as a number.
  EXPECT_EQ(outcome.rows, std::to_string(c.rows));
  EXPECT_EQ(outcome.tracks, c.tracks);
}

INSTANTIATE_TEST_SUITE_P(, MisfitCases, testing::ValuesIn(misfit_cases), CaseName());

// The rewrite reads a track ahead only where the sheet's own lines cannot say what it lacks.
TEST(ReadingAhead, OnlyWhereATrackMayLackALine) {
  // reads_ahead is whether the survey says a track must be read ahead. It is false only where
  // every track's TITLE line comes first after TRACK and, when titles are split into artists,
  // PERFORMER lines are in all tracks or none.
  const struct {
    std::string sheet, list;
    bool reads_ahead;
  } cases[] = {
      {"FILE a\n TRACK 1\n  TITLE \"a\"\n TRACK 2\n  TITLE \"b\"\n", "x\ny\n", false},
      {"FILE a\n TRACK 1\n  INDEX 01\n  TITLE \"a\"\n", "x\n", true},   // not first
      {"FILE a\n TRACK 1\n  TITLE \"a\"\n TRACK 2\n", "x\ny\n", true},  // one has none
      // Artists split: a PERFORMER line in some tracks only.
      {"FILE a\n TRACK 1\n  TITLE \"a\"\n  PERFORMER x\n TRACK 2\n  TITLE \"b\"\n",
       "A / x\nB / y\n", true},
      // Not split: the PERFORMER lines do not matter.
      {"FILE a\n TRACK 1\n  TITLE \"a\"\n  PERFORMER x\n TRACK 2\n  TITLE \"b\"\n", "x\ny\n",
       false},
  };
  // Every case must fit first; only then is its survey asked about reading ahead.
  for (const auto& c : cases) {
    MemoryOs memory;
    memory.files[in_memory::sheet_name] = c.sheet;
    memory.files[in_memory::list_name] = c.list;
    MemoryOsInUse in_use(memory);
    in_memory::Retitled result = in_memory::retitle();
    ASSERT_EQ(result.fit, Fit::fits) << c.sheet;
    EXPECT_EQ(needs_reading_ahead(result.survey), c.reads_ahead) << c.sheet;
  }
}

// Text of one kind with ASCII, or ASCII with ASCII, fits: only UTF-8 against 8-bit is refused.
TEST(Fit, AsciiGoesWithEitherKind) {
  // Plain ASCII titles fit an 8-bit sheet and a UTF-8 sheet alike, and 8-bit titles fit an
  // all-ASCII sheet.
  EXPECT_EQ(rewritten(cp1251_sheet, "1.\tPlain\t\n").fit, Fit::fits);
  EXPECT_EQ(rewritten(utf8_sheet, "1.\tPlain\t\n").fit, Fit::fits);
  EXPECT_EQ(rewritten("FILE a\n  TRACK 01\n", "1.\t\xcc\xe8\xf0\t\n").fit, Fit::fits);
  // 8-bit titles against an 8-bit sheet fit too; only UTF-8 against 8-bit is refused.
  EXPECT_EQ(rewritten(cp1251_sheet, "1.\t\xcc\xe8\xf0\t\n").fit, Fit::fits);
}

// A catalogue's title cut in the list inside a character, and cut again in the TITLE line: the
// list is UTF-8 all the same, so the line ends before the split character.
TEST(LongLines, ATitleAfterAnArtistCellCutInTheListIsStillCutWhole) {
  // 150 two-byte characters, 300 bytes in all.
  std::string zhe;
  for (int i = 0; i < 150; ++i)
    zhe += "\xD0\x96";
  // The list line keeps 121 whole characters and half of one; the TITLE line, 16 bytes before
  // its title, has room for 119 and half of one.
  Rewritten result = rewritten("FILE a\n  TRACK 01\n         TITLE \"a\"\n",
                               "1\tAlpha " + en_dash + "\t" + zhe + "\n");
  ASSERT_EQ(static_cast<int>(result.fit), static_cast<int>(Fit::fits));
  // The TITLE line's 16-byte prefix plus 238 bytes gives 254, so 119 characters stay and the line
  // has no closing quote. PERFORMER still follows at the TITLE line's indent.
  EXPECT_EQ(result.new_sheet, "FILE a\r\n  TRACK 01\r\n         TITLE \"" + zhe.substr(0, 238) +
                                  "\r\n         PERFORMER \"Alpha\"\r\n");
}

// A list whose every title is a link is refused, whatever its shape; a link among titles is a
// title; a count that differs is said first.
TEST(Fit, ListsOfLinksAreRefused) {
  // Each list is run against two_tracks.
  const struct {
    std::string list;
    Fit fit;
  } cases[] = {
      {"https://example.com/t/1\nhttp://example.com/t/2\n", Fit::links},
      {"1.\thttps://example.com/t/1\t3:00\n2.\t\t\n", Fit::links},
      {"1.\n https://example.com/t/1\nbuy track\n2.\nhttps://example.com/t/2\n", Fit::links},
      {"1.\thttps://example.com/t/1\n2.\tTwo\n", Fit::fits},
      {"https://example.com/t/1\nhttps://example.com/t/2\nhttps://example.com/t/3\n",
       Fit::counts_differ},
  };
  for (const auto& c : cases) {
    Rewritten result = rewritten(two_tracks, c.list);
    EXPECT_EQ(static_cast<int>(result.fit), static_cast<int>(c.fit)) << c.list;
    if (c.fit != Fit::fits) {
      // Empty because nothing is written and rewritten reads the missing file as an empty string.
      EXPECT_EQ(result.new_sheet, "") << c.list;
    }
  }
}

// A performer the list names goes into the sheet as a title does: its text counts in the list's
// kind of text; the dash that marks an artist cell, and the cells no row is read from, do not.
TEST(Fit, ThePerformersTextCountsInTheListsKind) {
  // The dash ending an artist cell is UTF-8 but does not count in the list's kind.
  const std::string dash = "\xE2\x80\x93";
  const std::string bjork = "Bj\xC3\xB6rk";  // UTF-8
  // An ASCII performer against an 8-bit sheet fits.
  EXPECT_EQ(rewritten(cp1251_sheet, "1\tAlpha " + dash + "\tOne\n").fit, Fit::fits);
  // A UTF-8 performer from an artist cell makes the list UTF-8, refused against the 8-bit sheet.
  EXPECT_EQ(rewritten(cp1251_sheet, "1\t" + bjork + " " + dash + "\tOne\n").fit, Fit::kinds_differ);
  // An Artist column's cell counts as a performer's text just like an artist cell.
  EXPECT_EQ(rewritten(cp1251_sheet, "#\tArtist\tTitle\n1\t" + bjork + "\tOne\n").fit,
            Fit::kinds_differ);
  // A Lyrics column is never read, so its UTF-8 text does not make the list UTF-8.
  EXPECT_EQ(rewritten(cp1251_sheet, "#\tTitle\tLyrics\n1\tOne\t" + bjork + "\n").fit, Fit::fits);
}

}  // namespace
