/*
 * Tests split_command_line, which breaks one command line into an ArgumentList of items and a
 * count, and without_program_name, which takes the first piece off such a list. The split helper
 * copies the pieces into strings so that whole lists compare at once. The cases cover blanks,
 * quotes, control bytes and bytes above 127, and a huge line checks that the count stays bounded
 * and the last kept piece is whole.
 */
#include "textio/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies count pointers, starting at items, into strings; an empty or all-blank line gives count
// zero and so an empty vector.
std::vector<std::string> split(const std::string& text) {
  ArgumentList pieces = split_command_line(text.c_str());
  return std::vector<std::string>(pieces.items, pieces.items + pieces.count);
}

using Pieces = std::vector<std::string>;

// Traced from the cases: a quote switches quoting and is never kept, so a"b c"d joins into the one
// piece ab cd. A quote that is never closed runs to the line's end. Bytes 1 to 32 split pieces
// only outside quotes, so a tab or byte 1 inside quotes stays. A pair of quotes inside a quoted
// span adds nothing and leaves quoting on.
TEST(SplitCommandLine, FollowsTheQuotingRules) {
  const struct {
    std::string text;
    Pieces pieces;
  } cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"brenvik.exe", {"brenvik.exe"}},
      {"  brenvik.exe  ", {"brenvik.exe"}},
      {"brenvik.exe a.cue b.cue", {"brenvik.exe", "a.cue", "b.cue"}},
      {"brenvik.exe\ta.cue\t\tb.cue", {"brenvik.exe", "a.cue", "b.cue"}},
      {"brenvik.exe \"My Album.cue\"", {"brenvik.exe", "My Album.cue"}},
      {"brenvik.exe \"\"", {"brenvik.exe", ""}},
      {"brenvik.exe \"\" x", {"brenvik.exe", "", "x"}},
      {"brenvik.exe a\"\"b", {"brenvik.exe", "ab"}},
      {"brenvik.exe \"a \"\" b\"", {"brenvik.exe", "a  b"}},  // doubled quote keeps quoting on
      {"brenvik.exe \"a\"b\" c\"", {"brenvik.exe", "ab c"}},
      {"brenvik.exe \"unclosed tail", {"brenvik.exe", "unclosed tail"}},
      {"brenvik.exe \"\t\x01\"", {"brenvik.exe", "\t\x01"}},
      {"brenvik.exe a\x01"
       "b\x1f"
       "c",
       {"brenvik.exe", "a", "b", "c"}},
      {"\"C:\\Program Files\\brenvik.exe\" x", {"C:\\Program Files\\brenvik.exe", "x"}},
      {"brenvik.exe \xca\xe8\xec\xee.cue", {"brenvik.exe", "\xca\xe8\xec\xee.cue"}},
      {"brenvik.exe \"\"\"\"", {"brenvik.exe", ""}},
      {"brenvik.exe \"\"\"", {"brenvik.exe", ""}},
      {"brenvik.exe \"\" \"\"", {"brenvik.exe", "", ""}},
      {"\"brenvik.exe\"", {"brenvik.exe"}},
      {"brenvik.exe\r\n", {"brenvik.exe"}},
      {"brenvik.exe a\"b c\"d", {"brenvik.exe", "ab cd"}},
      {"brenvik.exe \"a\"\"b\"", {"brenvik.exe", "ab"}},
      // A backslash is an ordinary byte, also before a quote: it escapes nothing.
      {"brenvik.exe \"C:\\My Music\\\" x", {"brenvik.exe", "C:\\My Music\\", "x"}},
      {"brenvik.exe a\\\"b c\"", {"brenvik.exe", "a\\b c"}},
      // Only bytes 1 to 32 separate: DEL and the bytes above 127 are text.
      {"brenvik.exe a\x7f\xa0\xff!", {"brenvik.exe", "a\x7f\xa0\xff!"}},
      {"brenvik.exe \"Side\tA.cue\" \"My  Album .cue\"",
       {"brenvik.exe", "Side\tA.cue", "My  Album .cue"}},
  };
  // Each failure prints the case's own text, so the failing line is named.
  for (const auto& c : cases)
    EXPECT_EQ(split(c.text), c.pieces) << c.text;
}

TEST(SplitCommandLine, AHugeLineIsCutNotOverrun) {
  // 200000 bytes alternating x and space would give 100000 one-byte pieces. The test only asks
  // that the count lands between 1 and 32768, and that the last kept piece is a whole x.
  std::string text(200000, 'x');
  for (size_t i = 1; i < text.size(); i += 2)
    text[i] = ' ';
  ArgumentList pieces = split_command_line(text.c_str());
  EXPECT_GT(pieces.count, 0);
  EXPECT_LE(pieces.count, 32768);
  EXPECT_EQ(std::string(pieces.items[pieces.count - 1]), "x");
}

TEST(SplitCommandLine, TheProgramNameIsDroppedFromTheArguments) {
  const struct {
    const char* text;
    Pieces arguments;
  } cases[] = {
      {"", {}},
      {"brenvik.exe", {}},
      {"\"C:\\Program Files\\brenvik.exe\"", {}},
      {"brenvik.exe \"\"", {""}},
      {"brenvik.exe a.cue b.cue", {"a.cue", "b.cue"}},
  };
  for (const auto& c : cases) {
    // The list comes straight from split_command_line. An empty line has no program name to drop
    // and still gives an empty list, while a quoted empty second piece survives as an argument.
    ArgumentList arguments = without_program_name(split_command_line(c.text));
    EXPECT_EQ(Pieces(arguments.items, arguments.items + arguments.count), c.arguments) << c.text;
  }
}

}  // namespace
