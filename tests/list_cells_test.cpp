/*
 * Checks the list_cells helpers that read titles and catalogue rows: quoted titles, artist cells
 * in tab-separated rows, name marks, table headers, cells picked by tab count, and links. The
 * quoted-title and artist-cell checks are value-parameterized suites fed from constant case
 * tables, with CaseName() as the name generator. The other tests loop over local arrays of
 * anonymous structs and stream the input into each failure message. Every helper result passes
 * through text() or std::string before comparison, so the contents are compared and printed.
 */
#include "retitler/list_cells.h"

#include <gtest/gtest.h>

#include <string>

#include "testsupport/case_name.h"

namespace {

// Copies what text_of gives into a std::string, so EXPECT_EQ compares the characters and prints
// them readably when a case fails.
std::string text(const ShortLine& line) {
  return std::string(text_of(line));
}

// Each constant holds the three-byte UTF-8 form of the code point named beside it; titles are
// std::string so these can be spliced in by concatenation.
const std::string left_quote = "\xE2\x80\x9C";   // U+201C
const std::string right_quote = "\xE2\x80\x9D";  // U+201D
// An artist cell must end with a blank and then this dash; the cases show that a plain hyphen in
// the same place does not count.
const std::string en_dash = "\xE2\x80\x93";      // U+2013

// A title in quotes and the text a list of such titles gives for it.
struct QuotedCase {
  const char* what;
  std::string title;
  bool quoted;
  // Only compared when quoted is true, so unquoted cases leave it empty.
  std::string unquoted;  // when quoted
};

// Worked case: in the medley of three, the blanks inside the quotes around " B " are trimmed, each
// " / " joint between quoted parts is kept, and the trailing "(x)" after the last closing quote is
// dropped, giving "A / B / C". A slash without blanks, or one followed by an unquoted part, ends
// the title instead.
const QuotedCase quoted_cases[] = {
    {"straight quotes", "\"It Won't Be Long\"", true, "It Won't Be Long"},
    {"curly quotes", left_quote + "Money Trees" + right_quote, true, "Money Trees"},
    {"a curly opening quote closed by a straight one", left_quote + "Mixed\"", true, "Mixed"},
    {"a straight opening quote closed by a curly one", "\"Mixed" + right_quote, true, "Mixed"},
    {"blanks before the quote and inside it", " \t\" Spaced Out \"  ", true, "Spaced Out"},
    {"the writers after the closing quote are dropped", "\"Don't Bother Me\" (George Harrison)",
     true, "Don't Bother Me"},
    {"a featured artist after a curly closing quote is dropped",
     left_quote + "Money Trees" + right_quote + " (featuring Jay Rock)", true, "Money Trees"},
    {"brackets inside the quotes stay", "\"Money (That's What I Want)\" (Janie Bradford)", true,
     "Money (That's What I Want)"},
    {"a medley", "\"Pumpkin And Honey Bunny\" / \"Misirlou\"", true,
     "Pumpkin And Honey Bunny / Misirlou"},
    {"a medley of three in curly quotes with a note",
     left_quote + "A" + right_quote + " / " + left_quote + " B " + right_quote + " / \"C\" (x)",
     true, "A / B / C"},
    {"a slash without blanks is no medley joint", "\"A\"/\"B\"", true, "A"},
    {"a slash and an unquoted title is a note", "\"A\" / B", true, "A"},
    {"the closing quote is the next one, of either kind",
     "\"Say " + left_quote + "Hi" + right_quote + "\"", true, "Say " + left_quote + "Hi"},
    {"no closing quote", "\"It Won't Be Long", false, ""},
    {"a quote inside a plain title", "Walk \"Slow\"", false, ""},
    {"a closing curly quote first", right_quote + "Backwards" + left_quote, false, ""},
    {"single quotes", "'Heroes'", false, ""},
    {"a plain title", "Heroes", false, ""},
    {"nothing", "", false, ""},
    {"a quote alone", "\"", false, ""},
};

// Empty fixture whose only job is to carry the QuotedCase parameter type for TEST_P.
class QuotedTitles : public testing::TestWithParam<QuotedCase> {};

// unquoted_title is only called on titles that is_quoted_title accepts, so its result for other
// input is not pinned here.
TEST_P(QuotedTitles, AreKnownAndGiveTheTextInTheQuotes) {
  const QuotedCase& c = GetParam();
  EXPECT_EQ(is_quoted_title(c.title), c.quoted);
  if (c.quoted) {
    EXPECT_EQ(text(unquoted_title(c.title)), c.unquoted);
  }
}

// The empty first argument gives the instances no prefix beyond the suite name.
INSTANTIATE_TEST_SUITE_P(, QuotedTitles, testing::ValuesIn(quoted_cases), CaseName());

// A medley whose last song's quote is never closed: after the last closing quote comes a note,
// so the joint and the unclosed rest go with it.
TEST(QuotedTitle, AMedleyWithAnUnclosedLastQuoteEndsAtTheLastClosingQuote) {
  // The "B is never closed, so the last closing quote is the one after A, and " / \"B" is treated
  // as a trailing note.
  EXPECT_EQ(text(unquoted_title("\"A\" / \"B")), "A");
}

// A catalogue's row and what its cells give.
struct ArtistCellCase {
  const char* what;
  std::string list_line;
  bool artist_cell;
  // Compared only when artist_cell is true.
  std::string title, performer;  // when it is one
};

// Rules the rows show: the second field ends in a blank plus en dash, and the third field must
// hold non-blank text. That text becomes the title, trimmed, and the length field is optional. The
// performer is the second field without the dash, trimmed and without name marks. For example,
// "B2\tNirvana (2) –\tLithium" gives performer "Nirvana" and title "Lithium".
const ArtistCellCase artist_cell_cases[] = {
    {"a compilation's row", "3\tKool & The Gang " + en_dash + "\tJungle Boogie\t3:05", true,
     "Jungle Boogie", "Kool & The Gang"},
    {"no length after the title", "3\tKool & The Gang " + en_dash + "\tJungle Boogie", true,
     "Jungle Boogie", "Kool & The Gang"},
    {"blanks after the dash and around the title",
     "3\t  Al Green " + en_dash + "  \t  Let's Stay Together \t3:15", true, "Let's Stay Together",
     "Al Green"},
    {"several artists and a medley stay whole",
     "1\tTim Roth, Amanda Plummer / Dick Dale & His Del-Tones " + en_dash +
         "\tPumpkin And Honey Bunny / Misirlou\t2:27",
     true, "Pumpkin And Honey Bunny / Misirlou",
     "Tim Roth, Amanda Plummer / Dick Dale & His Del-Tones"},
    {"name marks taken off", "A1\tPrince* & The Revolution " + en_dash + "\tKiss", true, "Kiss",
     "Prince & The Revolution"},
    {"a number in brackets taken off", "B2\tNirvana (2) " + en_dash + "\tLithium", true, "Lithium",
     "Nirvana"},
    {"a plain hyphen is no artist cell", "3\tKool & The Gang -\tJungle Boogie\t3:05", false, "",
     ""},
    {"a dash without a blank before it", "3\tKool & The Gang" + en_dash + "\tJungle Boogie", false,
     "", ""},
    {"a dash inside the cell, not at its end", "3\tKool " + en_dash + " The Gang\tJungle Boogie",
     false, "", ""},
    {"a blank third field", "3\tKool & The Gang " + en_dash + "\t \t3:05", false, "", ""},
    {"an empty third field", "3\tKool & The Gang " + en_dash + "\t\t3:05", false, "", ""},
    {"no third field", "3\tKool & The Gang " + en_dash, false, "", ""},
    {"a dash alone", "3\t" + en_dash + "\tJungle Boogie", false, "", ""},
    {"the dash in the first field", "3 " + en_dash + "\tJungle Boogie\tx", false, "", ""},
    {"no tab", "3 Kool & The Gang " + en_dash + " Jungle Boogie", false, "", ""},
};

class ArtistCells : public testing::TestWithParam<ArtistCellCase> {};

TEST_P(ArtistCells, NameTheRowsArtist) {
  const ArtistCellCase& c = GetParam();
  // Out-parameters that are read only when artist_cell_row returns true.
  ShortLine title, performer;
  EXPECT_EQ(artist_cell_row(short_line(c.list_line), &title, &performer), c.artist_cell);
  if (c.artist_cell) {
    EXPECT_EQ(text(title), c.title);
    EXPECT_EQ(text(performer), c.performer);
  }
}

INSTANTIATE_TEST_SUITE_P(, ArtistCells, testing::ValuesIn(artist_cell_cases), CaseName());

// A "*" right after a name character, or " (digits)" after a blank, is dropped only when the next
// thing is a blank, ",", "/", "&" or the end. For example, "A*, B (3), C" becomes "A, B, C", while
// "Band*s" and "Band (2a)" stay as they are.
TEST(NameMarks, AreTakenOffOnlyRightAfterANameAndBeforeASeparator) {
  const struct {
    std::string names, kept;
  } cases[] = {
      {"Prince*", "Prince"},
      {"Nirvana (2)", "Nirvana"},
      {"Nirvana (12)", "Nirvana"},
      {"Foo* (2)", "Foo"},
      // Before each separator: a blank, ",", "/", "&" and the end.
      {"A* B", "A B"},
      {"A*, B (3), C", "A, B, C"},
      {"A*/B (2)/C", "A/B/C"},
      {"A*&B (2)& C", "A&B& C"},
      {"A* / B (12) & C*, D", "A / B & C, D"},
      // A star not right after a name.
      {"*Star", "*Star"},
      {"A *B", "A *B"},
      {"A * B", "A * B"},
      // Not followed by a separator.
      {"Band*s", "Band*s"},
      {"Nirvana (2)x", "Nirvana (2)x"},
      {"Nirvana (2).", "Nirvana (2)."},
      {"Nirvana (2)- Live", "Nirvana (2)- Live"},
      // Not a number in brackets after a blank.
      {"Band (UK)", "Band (UK)"},
      {"Band ()", "Band ()"},
      {"Band(2)", "Band(2)"},
      {"Band (2", "Band (2"},
      {"Band (2a)", "Band (2a)"},
      {"(2) Band", "(2) Band"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text(without_name_marks(c.names)), c.kept) << c.names;
}

// A header needs a tab and a cell equal to "title" in any case after trimming. The first matching
// cell wins for both title and artist, and a missing artist cell is reported as no_cell.
TEST(TableHeader, HasATabAndATitleCell) {
  const struct {
    std::string line;
    bool header;
    int title_cell, artist_cell;
  } cases[] = {
      {"No.\tTitle\tLead vocals\tLength", true, 1, no_cell},
      {"#\tArtist\tTitle\tLength", true, 2, 1},
      {"#\tTitle\tArtist", true, 1, 2},
      {"\tTITLE\tartist", true, 1, 2},  // either case
      {" Title \t Artist ", true, 0, 1},
      {"Title\t", true, 0, no_cell},
      {"#\tTitle\tTitle\tArtist\tArtist", true, 1, 3},  // the first of each
      {"Title", false, no_cell, no_cell},               // no tab
      {"Title Artist", false, no_cell, no_cell},
      {"No.\tArtist\tLength", false, no_cell, no_cell},  // no Title
      {"No.\tTitles\tArtist", false, no_cell, no_cell},
      {"No.\tSong title\tArtist", false, no_cell, no_cell},
      {"", false, no_cell, no_cell},
  };
  for (const auto& c : cases) {
    // The 7s are a marker: the false cases check that table_header leaves title_cell untouched
    // when it rejects a line.
    TableHeader header{7, 7};
    EXPECT_EQ(table_header(short_line(c.line), &header), c.header) << c.line;
    if (c.header) {
      EXPECT_EQ(header.title_cell, c.title_cell) << c.line;
      EXPECT_EQ(header.artist_cell, c.artist_cell) << c.line;
    } else {
      EXPECT_EQ(header.title_cell, 7) << "left as it was: " << c.line;
    }
  }
}

// The cell index counts the tabs before the cell. Indexes past the last cell give "", and blanks
// around a cell are trimmed.
TEST(CellOf, IsTheCellWithThatManyTabsBeforeIt) {
  const struct {
    std::string line;
    int cell;
    std::string text;
  } cases[] = {
      {"1.\tKool\tJungle Boogie\t3:05", 0, "1."},
      {"1.\tKool\tJungle Boogie\t3:05", 1, "Kool"},
      {"1.\tKool\tJungle Boogie\t3:05", 2, "Jungle Boogie"},
      {"1.\tKool\tJungle Boogie\t3:05", 3, "3:05"},
      {"1.\tKool\tJungle Boogie\t3:05", 4, ""},  // fewer cells
      {"1.\tKool\tJungle Boogie\t3:05", 9, ""},
      {" a \t b ", 1, "b"},  // blanks trimmed
      {"a\t\tc", 1, ""},
      {"a\t\tc", 2, "c"},
      {"a\t", 1, ""},
      {"a\t", 2, ""},
      {"a", 0, "a"},
      {"a", 1, ""},
      {"", 0, ""},
      // Tabs far into a long line, and a last cell that runs to its 255th byte.
      {std::string(100, 'a') + "\t" + std::string(17, 'b') + "\t\t" + std::string(135, 'c'), 1,
       std::string(17, 'b')},
      {std::string(100, 'a') + "\t" + std::string(17, 'b') + "\t\t" + std::string(135, 'c'), 2, ""},
      {std::string(100, 'a') + "\t" + std::string(17, 'b') + "\t\t" + std::string(135, 'c'), 3,
       std::string(135, 'c')},
      {std::string(254, 'a') + "\t", 1, ""},
  };
  // The long-line cases total 100+1+17+2+135 = 255 bytes, and 254+1 = 255, so tab lookup is
  // exercised up to the last byte of such a line.
  for (const auto& c : cases)
    EXPECT_EQ(std::string(cell_of(short_line(c.line), c.cell)), c.text)
        << c.line << " cell " << c.cell;
}

TEST(Link, StartsWithHttpOrHttps) {
  const struct {
    std::string title;
    bool link;
  } cases[] = {
      {"https://open.example.com/track/4uLU6hMCjMI75M1A2tKUQC", true},
      {"http://example.com/t/1", true},
      {"  https://example.com/t/1 ", true},
      {"\thttp://x", true},
      {"https:/example.com", false},
      {"https", false},
      {"ftp://example.com/t/1", false},
      {"Listen at https://example.com", false},
      {"httpx://example.com", false},
      {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_link(c.title), c.link) << c.title;
}

}  // namespace
