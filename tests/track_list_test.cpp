/*
 * Tests the track-list reader in two layers. First come the single-line helpers: title, position,
 * numbered-row, position-row and artist-separator tests, each fed a std::string and checked case
 * by case. Then whole lists are placed as the one file of a MemoryOs and read twice through the
 * file layer. survey_list gives the list's shape and counts. A second walk, begun with
 * start_list_rows or start_list_rows_with_lengths, reads exactly the surveyed number of rows with
 * next_row, as the rewrite or the length check would. Table-driven cases run through GoogleTest
 * value parameters, and each expectation is checked against the survey's fields.
 */
#include "retitler/track_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/case_name.h"
#include "testsupport/memory_os.h"

namespace {

// Turns a ShortLine into a std::string through text_of, so that EXPECT_EQ can compare it with a
// literal and print both sides when they differ.
std::string text(const ShortLine& line) {
  return std::string(text_of(line));
}
// Builds a ShortLine from test bytes with short_line; it keeps the tables below short.
ShortLine line(const std::string& bytes) {
  return short_line(bytes);
}

// The title field is the text after the first tab, up to the next tab. A line without any tab is
// its own title, and two tabs side by side leave an empty title.
TEST(TrackTitle, TakesTheTextBetweenTheFirstTwoTabs) {
  const struct {
    std::string list_line;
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
  // Streaming the input line after the expectation makes a failure name the case that broke.
  for (const auto& c : cases)
    EXPECT_EQ(text(track_title(line(c.list_line))), c.title) << c.list_line;
}

// A disc page shows a track as number, length, title.
TEST(TrackTitle, InPageOrderPassesOverTheLength) {
  // The field after the first tab is taken as a length only in these shapes: one to three digits
  // of minutes, a colon and two digits of seconds, or h:mm:ss, with blanks allowed around it. In
  // that case, and only when the next field is neither a length nor empty, the title moves to the
  // next field. For example, "1.\t4:12\tMorning Song" gives "Morning Song", while "1.\t4:12\t 5:00
  // \tX" keeps "4:12".
  const struct {
    std::string list_line;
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
      // A length, a tab and an empty title cell: the row has no title.
      {"1.\t4:12\t", ""},
      {"1.\t4:12\t\tX", ""},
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
  // Each case runs track_title the same way as the test above.
  for (const auto& c : cases)
    EXPECT_EQ(text(track_title(line(c.list_line))), c.title) << c.list_line;
}

// positions_at lists the lengths of the prefixes that read as a position, longest first. "CD1-01"
// gives 6 for the disc and track together and 3 for "CD1". "1234" gives only 3, because three
// digits is the most a position takes. "12." gives 2, because the trailing dot is not counted.
TEST(Positions, AreNumbersSidesAndDiscs) {
  const struct {
    std::string text;
    std::vector<size_t> lengths;  // longest first
  } cases[] = {
      {"3", {1}},       {"12.", {2}},   {"123", {3}},     {"1234", {3}},    {"A1", {2}},
      {"b12", {3}},     {"AB123", {5}}, {"ABC1", {}},     {"1-01", {4, 1}}, {"CD1-01", {6, 3}},
      {"2.03", {4, 1}}, {"2.", {1}},    {"1-", {1}},      {"Side A", {}},   {"", {}},
      {"-1", {}},       {"A", {}},      {"\xd9\xa4", {}},
  };
  for (const auto& c : cases) {
    // Positions holds count and a lengths array, and only the first count entries are meaningful.
    Positions found = positions_at(c.text);
    // The used entries are copied into a vector so the whole list compares and prints in one
    // EXPECT_EQ.
    std::vector<size_t> lengths(found.lengths, found.lengths + found.count);
    EXPECT_EQ(lengths, c.lengths) << c.text;
  }
}

// A row is numbered when its text before the first tab, with blanks and one dot trimmed, is
// exactly a position. "1..\t" fails on its second dot, "CD 1\t" on the blank inside it, and "99"
// because it has no tab.
TEST(NumberedRow, HasATabAndAPositionBeforeIt) {
  const struct {
    std::string list_line;
    bool numbered;
  } cases[] = {
      {"1.\tTitle\t4:12", true},
      {" 12 \tTitle", true},
      {"123.\tTitle", true},
      {"A1\tTitle", true},
      {"B12.\tTitle", true},
      {"1-01\tTitle", true},
      {"CD1-01\tTitle", true},
      {"2.03\tTitle", true},
      {"1.\t", true},
      {"1234.\tTitle", false},
      {"1..\tTitle", false},
      {"Side A\tx", false},
      {"99", false},
      {"1. Title", false},
      {"\tTitle", false},
      {"Title\t4:12", false},
      {"Total\t45:00", false},
      {"CD 1\tx", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_numbered_row(line(c.list_line)), c.numbered) << c.list_line;
}

// Without tabs, a row needs a position, then a dot, a parenthesis or blanks. After a bare number
// one blank is not enough: "3 Song" is refused, while "12  Song" is taken. A trailing length, bare
// or in round or square brackets, is cut off the title. "(4:1)" stays, because it is no length.
TEST(PositionRow, TakesTheRestWithoutALengthAtItsEnd) {
  const struct {
    std::string list_line;
    bool row;
    std::string title;
  } cases[] = {
      {"  3. Private Life  3:29  ", true, "Private Life"},
      {"A1. Foo - Bar (2:55)", true, "Foo - Bar"},
      {"1. Criminology 2.5", true, "Criminology 2.5"},
      {"1) Song [1:04:12]", true, "Song"},
      {"12  Song 4:12", true, "Song"},
      {"1-01. Disc One Opener", true, "Disc One Opener"},
      {"2.03  Second Disc", true, "Second Disc"},
      {"2.03 Second Disc", true, "03 Second Disc"},  // one blank: the number and its dot
      {"3. 4:12", true, "4:12"},                     // a length alone is the title
      {"3.", true, ""},
      {"4. Song (live)", true, "Song (live)"},
      {"5. Song (4:1)", true, "Song (4:1)"},
      {"3 Song", false, ""},
      {"Song", false, ""},
      {"Side A", false, ""},
  };
  for (const auto& c : cases) {
    // The title is only read back when is_position_row returns true, so a default ShortLine is
    // enough here.
    ShortLine title;
    EXPECT_EQ(is_position_row(line(c.list_line), &title), c.row) << c.list_line;
    if (c.row) {
      EXPECT_EQ(text(title), c.title) << c.list_line;
    }
  }
}

// artist_separator returns the offset of the spaced slash when there is exactly one. Otherwise it
// returns the line's length: "AC/DC - Title" gives 13, since that slash has no blanks around it.
TEST(ArtistSeparator, IsExactlyOneSpacedSlash) {
  EXPECT_EQ(artist_separator(short_line("Artist / Title")), 6u);
  EXPECT_EQ(artist_separator(short_line("AC/DC - Title")), 13u);
  // Two spaced slashes count as none, so the whole length of 9 comes back.
  EXPECT_EQ(artist_separator(short_line("A / B / C")), 9u);
  EXPECT_EQ(artist_separator(short_line("Title")), 5u);
  // Wherever the "/" stands in a long title, past the first sixteen bytes and at its last.
  const std::string name(20, 'n'), song(200, 's');
  // Twenty name bytes put the separator at offset 20.
  EXPECT_EQ(artist_separator(short_line(name + " / " + song)), 20u);
  EXPECT_EQ(artist_separator(short_line(song + " / " + name)), 200u);
  // A trailing " /" has no blank after it, so the result is the full length: 200 + 2 = 202.
  EXPECT_EQ(artist_separator(short_line(song + " /")), 202u);
  // The separator sits at offset 230 of a 234-byte line, near its end.
  EXPECT_EQ(artist_separator(short_line(std::string(230, 'x') + " / x")), 230u);
}

// A list's shape, rows and titles: the survey, then its rows read again as the rewrite reads them.
struct ListCase {
  // The case's description, which the parameterised suites use to tell cases apart.
  const char* what;
  std::string list;
  // The shape survey_list must report for the list.
  ListShape shape;
  std::vector<std::string> titles;  // one a row, as the rewrite writes it (take_title)
  // Expected survey.artist_titles. In every case here it equals the number of written titles
  // holding exactly one spaced slash.
  uint32_t artist_titles = 0;
  std::vector<std::string> performers = {};  // one a row; none: the list names no performer
  bool quoted = false;                       // its titles are the text in their quotes
  // Expected survey.links, which equals the rows whose title is a web address in the two cases
  // that set it.
  uint32_t links = 0;
};

// What read_list gathers: the first pass's survey, then the written title and performer of each
// row from the second pass.
struct ListRead {
  ListSurvey survey;
  std::vector<std::string> titles;  // as the rewrite writes them
  std::vector<std::string> performers;
};

// The list is put in a MemoryOs under one fixed name, with MemoryOsInUse kept alive for the whole
// read. The file is bound, opened, surveyed and closed in that order. Finally the pending I/O code
// must be io_ok, so a failed open or read fails the test rather than giving an empty survey.
ListSurvey survey_of(const std::string& bytes) {
  MemoryOs memory;
  memory.files["freedb.txt"] = bytes;
  MemoryOsInUse in_use(memory);
  LineFile list;
  bind_name(list, short_line("freedb.txt"));
  open_input(list);
  ListSurvey survey = survey_list(list);
  close_file(list);
  EXPECT_EQ(take_io_code(), io_ok);
  return survey;
}

// The rows of the list, read with `rows` as the rewrite (start_list_rows) or the check of
// lengths (start_list_rows_with_lengths) reads them.
std::vector<ListRow> rows_read(const std::string& bytes, ListRows rows, uint32_t count) {
  std::vector<ListRow> read;
  MemoryOs memory;
  memory.files["freedb.txt"] = bytes;
  MemoryOsInUse in_use(memory);
  LineFile list;
  bind_name(list, short_line("freedb.txt"));
  open_input(list);
  for (uint32_t at = 0; at < count; ++at)
    read.push_back(next_row(rows, list));
  close_file(list);
  EXPECT_EQ(take_io_code(), io_ok);
  return read;
}

// The survey has to come first: start_list_rows needs its shape, the walk needs its row count, and
// take_title needs the whole survey. As the quoted cases show, the survey decides whether the
// quotes around titles are taken off.
ListRead read_list(const std::string& bytes) {
  ListRead read;
  read.survey = survey_of(bytes);
  // Rows are read as the rewrite reads them, with start_list_rows given only the surveyed shape.
  for (const ListRow& row :
       rows_read(bytes, start_list_rows(read.survey.shape), read.survey.rows)) {
    ShortLine title;
    // take_title writes the row's title as the rewrite would write it, so the expected titles
    // below are output titles, not raw cells.
    take_title(title, row, read.survey);
    read.titles.push_back(text(title));
    read.performers.push_back(text(row.performer));
  }
  return read;
}

const std::string en_dash = "\xE2\x80\x93";      // U+2013
const std::string left_quote = "\xE2\x80\x9C";   // U+201C
const std::string right_quote = "\xE2\x80\x9D";  // U+201D

// The opening lines of a record, before its keys: the marking first line, a comment block with one
// frame offset, and a DISCID line. The record cases then vary only the keys that follow it.
const std::string xmcd_head = "# xmcd\n#\n# Track frame offsets:\n#\t150\nDISCID=6f0c6509\n";

// Fields left out of an initialiser take their defaults: no artist titles, an empty performer for
// each row, unquoted titles and no links. Most cases therefore spell out only the description, the
// list, the shape and the titles.
const ListCase list_cases[] = {
    {"a disc page's rows",
     "1.\t5:43\tSo Far\n2.\t6:19\tMorning\n",
     ListShape::numbered,
     {"So Far", "Morning"}},
    {"the rows among a heading, blank lines and a total",
     "\nTracklist\n\n1.\tOne\t1:00\n\n2.\tTwo\t2:00\nTotal\t3:00\n\n",
     ListShape::numbered,
     {"One", "Two"}},
    {"an empty title cell in page order",
     "1.\t5:43\t\n2.\t6:19\tTwo\n",
     ListShape::numbered,
     {"", "Two"}},
    {"sides and headings",
     "Side A\nA1\tOne\nA2\tTwo\nSide B\nB1\tThree\n",
     ListShape::numbered,
     {"One", "Two", "Three"}},
    {"discs",
     "CD 1\n1-01\tOne\n1-02\tTwo\nCD 2\n2-01\tThree\n",
     ListShape::numbered,
     {"One", "Two", "Three"}},
    {"a plain list: blank lines inside are rows, outside they are not",
     "\n  \nOne\n\nThree\n\n\n",
     ListShape::plain,
     {"One", "", "Three"}},
    {"a plain list with a title called 99",
     "Intro\n99\nOutro\n",
     ListShape::plain,
     {"Intro", "99", "Outro"}},
    {"a plain list after a UTF-8 mark", "\xEF\xBB\xBFOne\nTwo\n", ListShape::plain, {"One", "Two"}},
    {"numbered lines without tabs",
     "  1. Private Life  3:29  \n\n  2) Criminology 2.5\nA1  Foo - Bar (2:55)\n",
     ListShape::numbered_without_tabs,
     {"Private Life", "Criminology 2.5", "Foo - Bar"}},
    {"numbered lines without tabs and a heading are plain",
     "Side A\n1. One (1:00)\n2. Two (2:00)\n",
     ListShape::plain,
     {"Side A", "1. One (1:00)", "2. Two (2:00)"}},
    {"an empty list", "", ListShape::plain, {}},
    {"a record: joined titles, escapes, a missing index",
     xmcd_head +
         "DTITLE=Band / Album\nTTITLE0=First \nTTITLE0=Half\nTTITLE2=Tab\\tand\\nnew\\\\line"
         "\nEXTD=\nEXTT0=\nPLAYORDER=\n",
     ListShape::record,
     {"First Half", "", "Tab and new\\line"}},
    {"a record with CR LF ends and interleaved lines",
     "# xmcd\r\nTTITLE0=A\r\nEXTT0=x\r\nTTITLE0=B\r\nTTITLE1=C\r\n",
     ListShape::record,
     {"AB", "C"}},
    {"various artists",
     "1.\tAlpha / One\n2.\tBeta / Two\n3.\t\t\n",
     ListShape::numbered,
     {"Alpha / One", "Beta / Two", ""},
     2},
    // What pages other than a disc database's give.
    {"a single artist's disc with a slash in a title",
     "1.\tDrowned World / Substitute for Love\t5:09\n2.\tSwim\t5:00\n",
     ListShape::numbered,
     {"Drowned World / Substitute for Love", "Swim"},
     1},
    {"a disc page's header row names no artist",
     "#\tLength\tTitle\n1.\t5:43\tSo Far\n2.\t6:19\tMorning\n",
     ListShape::numbered,
     {"So Far", "Morning"}},
    {"an encyclopedia's listing: two tables, quoted titles, notes after them",
     "All tracks are written by Lennon" + en_dash +
         "McCartney, except where noted\n\nSide one\nNo.\tTitle\tLead vocals\tLength\n"
         "1.\t\"It Won't Be Long\"\tLennon\t2:13\n"
         "2.\t\"Don't Bother Me\" (George Harrison)\tHarrison\t2:28\n"
         "Total length:\t4:41\nSide two\nNo.\tTitle\tLead vocals\tLength\n"
         "1.\t\"Money (That's What I Want)\" (Janie Bradford, Berry Gordy)\tLennon\t2:49\n"
         "Total length:\t2:49\n",
     ListShape::numbered,
     {"It Won't Be Long", "Don't Bother Me", "Money (That's What I Want)"},
     0,
     {},
     true},
    {"quoted titles: curly quotes, a medley, a note",
     "1.\t" + left_quote + "Money Trees" + right_quote + " (featuring Jay Rock)\t6:26\n" +
         "2.\t\"Pumpkin And Honey Bunny\" / \"Misirlou\"\t2:27\n",
     ListShape::numbered,
     {"Money Trees", "Pumpkin And Honey Bunny / Misirlou"},
     1,
     {},
     true},
    {"quoted titles with an untitled row among them",
     "1.\t\"One\"\t1:00\n2.\t\t2:00\n3.\t\"Three\"\t3:00\n",
     ListShape::numbered,
     {"One", "", "Three"},
     0,
     {},
     true},
    {"one quoted title among plain ones stays quoted",
     "1.\t\"Heroes\"\t6:07\n2.\tV-2 Schneider\t3:10\n",
     ListShape::numbered,
     {"\"Heroes\"", "V-2 Schneider"}},
    {"quoted numbered lines without tabs",
     "1. \"It Won't Be Long\" (2:13)\n2. \"Don't Bother Me\" (George Harrison) 2:28\n",
     ListShape::numbered_without_tabs,
     {"It Won't Be Long", "Don't Bother Me"},
     0,
     {},
     true},
    {"quoted titles in a plain list stay quoted",
     "\"It Won't Be Long\"\n\"All My Loving\"\n",
     ListShape::plain,
     {"\"It Won't Be Long\"", "\"All My Loving\""}},
    {"quoted titles in a freedb record stay quoted",
     "# xmcd\nTTITLE0=\"It Won't Be Long\"\nTTITLE1=\"All My Loving\"\n",
     ListShape::record,
     {"\"It Won't Be Long\"", "\"All My Loving\""}},
    {"a catalogue's compilation: artist cells, credits and lengths between rows",
     "\n1\tTim Roth, Amanda Plummer / Dick Dale & His Del-Tones " + en_dash +
         "\tPumpkin And Honey Bunny / Misirlou\t2:27\n" + "3\tKool & The Gang " + en_dash +
         "\tJungle Boogie\nWritten-By " + en_dash + " Kool & The Gang\n3:05\n" + "4\tAl Green " +
         en_dash + "\tLet's Stay Together\t3:15\n",
     ListShape::numbered,
     {"Pumpkin And Honey Bunny / Misirlou", "Jungle Boogie", "Let's Stay Together"},
     1,
     {"Tim Roth, Amanda Plummer / Dick Dale & His Del-Tones", "Kool & The Gang", "Al Green"}},
    {"artist cells with name marks",
     "A1\tPrince* & The Revolution " + en_dash + "\tKiss\t3:46\nA2\tNirvana (2) " + en_dash +
         "\tLithium\nA3\tThe Orb*, Nirvana (2) / Foo* " + en_dash + "\tMix\n",
     ListShape::numbered,
     {"Kiss", "Lithium", "Mix"},
     0,
     {"Prince & The Revolution", "Nirvana", "The Orb, Nirvana / Foo"}},
    {"artist cells on some rows only",
     "1\tAlpha " + en_dash + "\tOne\n2\tTwo\t2:00\n",
     ListShape::numbered,
     {"One", "Two"},
     0,
     {"Alpha", ""}},
    {"a plain hyphen is no artist cell",
     "1\tBand -\tSong\t3:00\n2\tBand " + en_dash + "\t\t3:00\n",
     ListShape::numbered,
     {"Band -", "Band " + en_dash}},
    {"an Artist column before the Title column",
     "#\tArtist\tTitle\tLength\n1\tAlpha\tOne\t1:00\n2\t \tTwo\t2:00\n3\tGamma\tThree\n",
     ListShape::numbered,
     {"One", "Two", "Three"},
     0,
     {"Alpha", "", "Gamma"}},
    {"an Artist column after the Title column, in any case",
     "no.\ttitle\tARTIST\tlength\n1.\tOne\tAlpha\t1:00\n2.\tTwo\tBeta\t2:00\n",
     ListShape::numbered,
     {"One", "Two"},
     0,
     {"Alpha", "Beta"}},
    {"a row too short for the Artist column",
     "#\tTitle\tLength\tArtist\n1\tOne\t1:00\tAlpha\n2\tTwo\n",
     ListShape::numbered,
     {"One", "Two"},
     0,
     {"Alpha", ""}},
    {"rows before the header take no artist",
     "1\tOne\tAlpha\n#\tTitle\tArtist\n2\tTwo\tBeta\n",
     ListShape::numbered,
     {"One", "Two"},
     0,
     {"", "Beta"}},
    {"a later header without Artist ends the artist column",
     "CD 1\n#\tArtist\tTitle\n1\tAlpha\tOne\nCD 2\n#\tTitle\tArtist?\n1\tTwo\tBeta\n",
     ListShape::numbered,
     {"One", "Two"},
     0,
     {"Alpha", ""}},
    {"a shop's page copied by Firefox: one field a line",
     "\t\n1.\n\t\nThe Human Experience (Empathy Mix) 08:24\n\t\n\t\nbuy track\n\t\n2.\n\t\n"
     "Parallell 08:07\n\t\nlyrics\n\t\nbuy track\n\t\n3.\n\t\nFormulae 07:11\n\t\nbuy track",
     ListShape::one_field_a_line,
     {"The Human Experience (Empathy Mix)", "Parallell", "Formulae"}},
    {"one field a line: lines before the first position passed over, lengths in brackets",
     "Tracklist\nbuy album\n 1 \n  Alpha (3:00)  \nlyrics\n2.\n\nBeta [1:02:03]\nbuy track\n"
     "3\nGamma 4:1\n",
     ListShape::one_field_a_line,
     {"Alpha", "Beta", "Gamma 4:1"}},
    {"one field a line: a second disc goes back to 1",
     "Disc 1\n1.\nAlpha\n2.\nBeta\nDisc 2\n1.\nGamma\n2.\nDelta 3:00\n",
     ListShape::one_field_a_line,
     {"Alpha", "Beta", "Gamma", "Delta"}},
    {"one field a line: a position alone followed by a position alone starts no row",
     "1\n1.\nAlpha\n2\n\n2.\nBeta\n",
     ListShape::one_field_a_line,
     {"Alpha", "Beta"}},
    {"one field a line: a last position without a title is no row",
     "1.\nAlpha\n2.\nBeta\n3.\n\n",
     ListShape::one_field_a_line,
     {"Alpha", "Beta"}},
    {"one field a line: a line of tabs and blanks is blank",
     "1.\n\t \t\nAlpha\n2.\n \t\nBeta\n",
     ListShape::one_field_a_line,
     {"Alpha", "Beta"}},
    {"one field a line after a UTF-8 mark, with CR LF ends",
     "\xEF\xBB\xBF"
     "1.\r\n\t\r\nAlpha 3:00\r\nbuy track\r\n2.\r\n\r\nBeta\r\n",
     ListShape::one_field_a_line,
     {"Alpha", "Beta"}},
    {"one field a line: a title that is a number",
     "1.\nAlpha\n2.\n1999\n",
     ListShape::one_field_a_line,
     {"Alpha", "1999"}},
    {"a plain list of numbers stays plain", "1\n2\n3\n", ListShape::plain, {"1", "2", "3"}},
    {"one position and its title alone stay plain",
     "1.\nAlpha\n",
     ListShape::plain,
     {"1.", "Alpha"}},
    {"positions that skip a number stay plain",
     "1.\nAlpha\n3.\nBeta\n",
     ListShape::plain,
     {"1.", "Alpha", "3.", "Beta"}},
    {"positions that do not start at 1 stay plain",
     "1.\n2.\nAlpha\n3.\nBeta\n",
     ListShape::plain,
     {"1.", "2.", "Alpha", "3.", "Beta"}},
    {"four digits are no position",
     "1000\nAlpha\n1001\nBeta\n",
     ListShape::plain,
     {"1000", "Alpha", "1001", "Beta"}},
    {"a streaming service's links",
     "https://open.example.com/track/4uLU6hMC\nhttps://open.example.com/track/2TpxZ7JU\n",
     ListShape::plain,
     {"https://open.example.com/track/4uLU6hMC", "https://open.example.com/track/2TpxZ7JU"},
     0,
     {},
     false,
     2},
    {"a link among titles",
     "1.\tOne\n2.\thttp://example.com/t/2\n",
     ListShape::numbered,
     {"One", "http://example.com/t/2"},
     0,
     {},
     false,
     1},
};

// Carries a ListCase to each instance of the suite; it has no state of its own.
class ListCases : public testing::TestWithParam<ListCase> {};

// One survey and one second pass per case, with every count the survey keeps checked against what
// the expected titles and performers imply.
TEST_P(ListCases, GiveTheirShapeAndRows) {
  const ListCase& c = GetParam();
  ListRead read = read_list(c.list);
  // Both sides are cast to int so a mismatch prints as a number, which GoogleTest can show for an
  // enum class.
  EXPECT_EQ(static_cast<int>(read.survey.shape), static_cast<int>(c.shape));
  // The survey's row count must equal the number of expected titles, and read_list reads exactly
  // that many rows.
  EXPECT_EQ(read.survey.rows, c.titles.size());
  EXPECT_EQ(read.titles, c.titles);
  // Titled rows are counted from the expected titles: {"", "Two"} gives 1.
  uint32_t titled = 0;
  for (const std::string& title : c.titles)
    titled += title.empty() ? 0 : 1;
  EXPECT_EQ(read.survey.titled_rows, titled);
  EXPECT_EQ(read.survey.artist_titles, c.artist_titles);
  // None of these cases has record keys out of index order; that flag is tested in Record below.
  EXPECT_FALSE(read.survey.out_of_order);
  // An empty performers vector means one empty performer for each row, matching a survey that
  // finds no artist anywhere.
  const std::vector<std::string> performers =
      c.performers.empty() ? std::vector<std::string>(c.titles.size()) : c.performers;
  EXPECT_EQ(read.performers, performers);
  // Named performers are counted as titled rows were; {"Alpha", ""} gives 1.
  uint32_t named = 0;
  for (const std::string& performer : performers)
    named += performer.empty() ? 0 : 1;
  EXPECT_EQ(read.survey.performers, named);
  // titles_are_quoted decides from the survey alone. A single quoted title among plain ones is not
  // enough, as one case shows.
  EXPECT_EQ(titles_are_quoted(read.survey), c.quoted);
  EXPECT_EQ(read.survey.links, c.links);
}

// The prefix is empty, so instances appear as ListCases/<name>, with the names produced by
// CaseName.
INSTANTIATE_TEST_SUITE_P(, ListCases, testing::ValuesIn(list_cases), CaseName());

// A lower index after a higher one sets out_of_order. Repeating the current index joins a title
// and does not set it, which is the third line here.
TEST(Record, LinesOutOfIndexOrderAreFound) {
  EXPECT_TRUE(read_list("# xmcd\nTTITLE1=B\nTTITLE0=A\n").survey.out_of_order);
  EXPECT_TRUE(read_list("# xmcd\nTTITLE0=A\nTTITLE1=B\nTTITLE0=C\n").survey.out_of_order);
  EXPECT_FALSE(read_list("# xmcd\nTTITLE0=A\nTTITLE0=B\nTTITLE1=C\n").survey.out_of_order);
}

// An index of any length: leading zeros are nothing, and an index beyond any disc's is counted
// as the highest there can be, at once, with no row read for each one missing.
TEST(Record, IndexesOfAnyLength) {
  // Leading zeros are ignored, so "0000000000" is index 0 and "0001" is index 1.
  ListRead zeros = read_list("# xmcd\nTTITLE0000000000=A\nTTITLE0001=B\n");
  EXPECT_EQ(zeros.titles, (std::vector<std::string>{"A", "B"}));
  // Rows are the highest index plus one: index 1000000000 gives 1000000001 rows from a two-line
  // record.
  EXPECT_EQ(survey_of("# xmcd\nTTITLE0=A\nTTITLE1000000000=x\n").rows, 1000000001u);
  // Twenty digits overflow 32 bits, so the count stops at 0xFFFFFFFF, the largest uint32_t.
  EXPECT_EQ(survey_of("# xmcd\nTTITLE99999999999999999999=x\n").rows, 0xFFFFFFFFu);
}

// A title cut at a line's 255th byte may end inside a UTF-8 character: it is still UTF-8.
TEST(Survey, ATitleCutInsideACharacterIsStillUtf8) {
  // Each character of this text takes two bytes.
  const std::string cyrillic = "\xd0\x96";  // Ж, two bytes
  std::string long_title;
  // 300 bytes, more than any line keeps.
  while (long_title.size() < 300)
    long_title += cyrillic;
  // Each prefix has an even length: "1.\tx" and "1. x" are 4 bytes, and "TTITLE0=xy" is 10. That
  // leaves an odd number of bytes before the cut (251 or 245), so the cut always lands inside a
  // character.
  for (const std::string& list :
       {"1.\tx" + long_title + "\n", "# xmcd\nTTITLE0=xy" + long_title + "\n",
        "1. x" + long_title + "\n"}) {
    ListRead read = read_list(list);
    EXPECT_EQ(read.survey.rows, 1u) << list;
    EXPECT_EQ(static_cast<int>(text_kind(read.survey.text)), static_cast<int>(TextKind::utf8))
        << list;
  }
  // Cut short where the line did not end, it is no UTF-8.
  EXPECT_EQ(text_kind(read_list("1.\tx\xd0\t4:12\n").survey.text), TextKind::eight_bit);
}

// A cell cut at a line's 255th byte may end inside a UTF-8 character too, whichever cell it is:
// the list is still UTF-8, so that a UTF-8 sheet takes it.
struct CutCellCase {
  const char* what;
  std::string list;
};

// 150 two-byte characters, 300 bytes, long enough for any cell to be cut at a line's end.
std::string many_zhe() {
  std::string text;
  for (int i = 0; i < 150; ++i)
    text += "\xD0\x96";  // Ж, two bytes
  return text;
}

// Each case places the long text where a different part of the reader cuts it: a Title-column
// cell, a one-field-a-line title, a cell after an artist cell, or an Artist-column performer.
const CutCellCase cut_cell_cases[] = {
    {"a title cell under a Title column", "#\tArtist\tTitle\n1\tAlpha\tx" + many_zhe() + "\n"},
    {"a title of one field a line", "1.\nx" + many_zhe() + "\n2.\nTwo\n"},
    {"a title after an artist cell", "1\tAlpha " + en_dash + "\t" + many_zhe() + "\n"},
    {"a performer under an Artist column", "#\tTitle\tArtist\n1\tOne\t" + many_zhe() + "\n"},
};

class CutCells : public testing::TestWithParam<CutCellCase> {};

TEST_P(CutCells, AreStillUtf8) {
  const CutCellCase& c = GetParam();
  ListRead read = read_list(c.list);
  // ASSERT stops the case before text_kind is checked if no row was found to classify.
  ASSERT_GE(read.survey.rows, 1u);
  EXPECT_EQ(static_cast<int>(text_kind(read.survey.text)), static_cast<int>(TextKind::utf8));
}

INSTANTIATE_TEST_SUITE_P(, CutCells, testing::ValuesIn(cut_cell_cases), CaseName());

TEST(Record, IsKnownByItsFirstLineOnly) {
  // The record marking line is only honoured as the first line; later, the list is read by its
  // numbered rows.
  EXPECT_EQ(read_list("1.\tx\n# xmcd\nTTITLE0=A\n").survey.shape, ListShape::numbered);
  // The marking line must match byte for byte, including its blank and its case.
  EXPECT_EQ(read_list("#xmcd\nTTITLE0=A\n").survey.shape, ListShape::plain);
  EXPECT_EQ(read_list("# XMCD\nTTITLE0=A\n").survey.shape, ListShape::plain);  // its own spelling
  // Keys must be exactly TTITLE, digits and "=".
  ListRead read = read_list("# xmcd\nTTITLE=x\nttitle0=x\nTTITLE0 =x\nTTITLEx=y\nTTITLE1=B\n");
  EXPECT_EQ(read.titles, (std::vector<std::string>{"", "B"}));
}

// Only the rows' bytes are classified. A leading UTF-8 mark makes even all-ASCII rows utf8, and a
// heading's eight-bit bytes do not count.
TEST(Survey, ClassifiesTheRowsText) {
  const struct {
    std::string list;
    TextKind kind;
  } cases[] = {
      {"1.\tPlain\n", TextKind::ascii},
      {"1.\t\xd0\x9c\xd0\xb8\xd1\x80\n", TextKind::utf8},
      {"1.\t\xcc\xe8\xf0\n", TextKind::eight_bit},
      {"\xEF\xBB\xBF"
       "1.\tPlain\n",
       TextKind::utf8},
      {"\xcc\xe8\xf0 heading\n1.\tPlain\n", TextKind::ascii},  // only the rows count
  };
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<int>(text_kind(read_list(c.list).survey.text)), static_cast<int>(c.kind))
        << c.list;
}

// ---- Rows' lengths ----------------------------------------------------------------------------

// A row's length in CD frames (75 a second); no_length when the row gives none.
constexpr int64_t no_length = -1;
// Worked example: length_of(0, 5, 43) = (5 * 60 + 43) * 75 = 343 * 75 = 25725 frames.
constexpr int64_t length_of(int64_t hours, int64_t minutes, int64_t seconds) {
  return ((hours * 60 + minutes) * 60 + seconds) * 75;
}

struct RowLengthCase {
  const char* what;
  std::string list;
  ListShape shape;
  // Each entry is a length in frames, or no_length, in row order.
  std::vector<int64_t> lengths;  // one a row
  // Expected survey.lengths_usable. It is false only in the two record cases whose offset count
  // differs from their row count.
  bool usable = true;            // a record's lengths, one offset a row
};

// The rows' lengths as the walk gives them, beside the survey's count of them.
std::vector<int64_t> row_lengths(const std::string& bytes, const ListSurvey& survey) {
  std::vector<int64_t> lengths;
  for (const ListRow& row : rows_read(bytes, start_list_rows_with_lengths(survey), survey.rows))
    lengths.push_back(row.has_length ? int64_t{row.length} : no_length);
  return lengths;
}

// Two frame offsets, 150 and 18150, whose difference gives the first row 18000 frames, which is
// 240 seconds.
const std::string offsets_head = "# xmcd\n#\n# Track frame offsets:\n#\t150\n#        18150\n#\n";

// The last record row runs up to the disc length: 722 * 75 = 54150 frames, minus 18150, gives
// 36000. Fields such as "4:60" or "1:60:00" fail because their seconds or minutes exceed 59.
const RowLengthCase row_length_cases[] = {
    {"a disc page's rows: the length before the title",
     "1.\t5:43\tSo Far\n2.\t6:19\tMorning\n",
     ListShape::numbered,
     {length_of(0, 5, 43), length_of(0, 6, 19)}},
    {"the old column order: the length after the title, blanks around it",
     "1.\tSo Far\t 5:43 \n2.\tMorning\t06:19\n",
     ListShape::numbered,
     {length_of(0, 5, 43), length_of(0, 6, 19)}},
    {"an hour and more as h:mm:ss, three digits of minutes as m:ss",
     "1.\t1:04:12\tSuite\n2.\tLong\t100:05\n",
     ListShape::numbered,
     {length_of(1, 4, 12), length_of(0, 100, 5)}},
    {"more fields: the last that is a length",
     "1.\t3:00\tOne\t4:00\n2.\tTwo\tBand\t4:10\t$0.99\n",
     ListShape::numbered,
     {length_of(0, 4, 0), length_of(0, 4, 10)}},
    {"a title that is a length is a length too",
     "1.\t4:33\t4:33\n",
     ListShape::numbered,
     {length_of(0, 4, 33)}},
    {"fields that are no lengths: none",
     "1.\tOne\n2.\tTwo\t4:1\n3.\tThree\t4:60\n4.\tFour\t1:60:00\n5.\tFive\t4:12s\n"
     "6.\tSix\t4 :12\n",
     ListShape::numbered,
     {no_length, no_length, no_length, no_length, no_length, no_length}},
    {"a heading and a total are no rows, and their lengths none",
     "Tracklist\t45:00\n1.\tOne\t4:00\nTotal\t45:00\n",
     ListShape::numbered,
     {length_of(0, 4, 0)}},
    {"numbered lines without tabs: the length off the end",
     "1. One (4:12)\n2. Two [1:04:12]\n3. Three 3:29\n4. Four\n5. Five ( 2:05 )\n",
     ListShape::numbered_without_tabs,
     {length_of(0, 4, 12), length_of(1, 4, 12), length_of(0, 3, 29), no_length,
      length_of(0, 2, 5)}},
    {"numbered lines without tabs: a length alone is the title, no length",
     "1. 4:12\n2. Two 3:00\n",
     ListShape::numbered_without_tabs,
     {no_length, length_of(0, 3, 0)}},
    {"one field a line: off the title line, or a length alone after it",
     "1\nOne 4:12\n2\nTwo\n3:29\n3\nThree\nlyrics\n5:00\n6:00\n4\nFour\n",
     ListShape::one_field_a_line,
     {length_of(0, 4, 12), length_of(0, 3, 29), length_of(0, 5, 0), no_length}},
    {"one field a line: the title line's own length first, none from the next row",
     "1\nOne (4:12)\n5:00\n2\nTwo\n3\n4:00\nThree\n",
     ListShape::one_field_a_line,
     {length_of(0, 4, 12), no_length, no_length}},
    {"a record: its offsets' differences, the last up to the disc's length",
     offsets_head + "# Disc length: 722 seconds\n#\nDISCID=1\nTTITLE0=A\nTTITLE1=B\n",
     ListShape::record,
     {18000, 722 * 75 - 18150}},
    {"a record without its disc's length: the last row has none",
     offsets_head + "DISCID=1\nTTITLE0=A\nTTITLE1=B\n",
     ListShape::record,
     {18000, no_length}},
    {"a record with fewer offsets than rows gives no lengths to use",
     offsets_head + "# Disc length: 722 seconds\nTTITLE0=A\nTTITLE1=B\nTTITLE2=C\n",
     ListShape::record,
     {no_length, no_length, no_length},
     false},
    {"a record with more offsets than rows gives no lengths to use",
     offsets_head + "# Disc length: 722 seconds\nTTITLE0=A\n",
     ListShape::record,
     {no_length},
     false},
    {"a plain list: none", "One 4:12\nTwo\t3:00\n", ListShape::plain, {no_length, no_length}},
};

// Carries a RowLengthCase to each instance; it has no state of its own.
class RowLengthCases : public testing::TestWithParam<RowLengthCase> {};

// The shape and row count are asserted first, so lengths are only compared once the walk reads the
// rows the case expects.
TEST_P(RowLengthCases, AreTheListsOwn) {
  const RowLengthCase& c = GetParam();
  const ListSurvey survey = survey_of(c.list);
  ASSERT_EQ(static_cast<int>(survey.shape), static_cast<int>(c.shape));
  ASSERT_EQ(survey.rows, c.lengths.size());
  EXPECT_EQ(row_lengths(c.list, survey), c.lengths);
  uint32_t with_length = 0;
  // The survey's count of lengths must equal the expected entries that are not no_length, so
  // survey and walk agree row for row.
  for (int64_t length : c.lengths)
    with_length += length != no_length ? 1 : 0;
  EXPECT_EQ(survey.lengths, with_length);
  EXPECT_EQ(survey.lengths_usable, c.usable);
}

// The prefix is empty, like the other suites'; the names come from CaseName.
INSTANTIATE_TEST_SUITE_P(, RowLengthCases, testing::ValuesIn(row_length_cases), CaseName());

}  // namespace
