#include "textio/short_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// copy_run moves a run in overlapping fixed-size pieces; every length must come out whole, with
// nothing written before or after it.
TEST(CopyRun, CopiesEveryLengthExactlyAndNothingAround) {
  char from[ShortLine::capacity];
  for (int i = 0; i < ShortLine::capacity; ++i)
    from[i] = static_cast<char>(i * 37 + 11);
  for (size_t count = 0; count <= ShortLine::capacity; ++count) {
    for (size_t offset : {0, 1, 7, 15}) {
      char to[ShortLine::capacity + 32];
      std::memset(to, '#', sizeof to);
      copy_run(to + offset, from, count);
      ASSERT_EQ(std::string(to + offset, count), std::string(from, count)) << count;
      for (size_t i = 0; i < offset; ++i)
        ASSERT_EQ(to[i], '#') << "wrote before the run: " << count;
      for (size_t i = offset + count; i < sizeof to; ++i)
        ASSERT_EQ(to[i], '#') << "wrote after the run: " << count << " at " << i;
    }
  }
}

TEST(ShortLine, AppendKeepsTheFirst255Bytes) {
  struct Case {
    size_t first, second, expected;
  };
  for (Case c : {Case{0, 0, 0}, Case{3, 4, 7}, Case{200, 55, 255}, Case{200, 56, 255},
                 Case{255, 1, 255}, Case{0, 300, 255}, Case{254, 16, 255}}) {
    std::string one(c.first, 'a'), two(c.second, 'b');
    ShortLine line = short_line(one);
    append(line, two);
    EXPECT_EQ(std::string(text_of(line)), (one + two).substr(0, c.expected))
        << c.first << " + " << c.second;
  }
}

// The plain definition the block-at-a-time search must agree with.
int reference_find(const std::string& bytes, int from, char byte) {
  size_t found = bytes.find(byte, static_cast<size_t>(from));
  return found == std::string::npos ? static_cast<int>(bytes.size()) : static_cast<int>(found);
}

// Every line length around the sixteen-byte blocks, the wanted byte in every place or nowhere,
// and every starting place: lines of sixteen bytes or more end in a block that overlaps the one
// before it, so a hit there must be neither missed nor found before `from`.
TEST(ShortLineSearch, FindAgreesWithTheDefinitionEverywhere) {
  for (int length : {0, 1, 2, 15, 16, 17, 20, 31, 32, 33, 47, 48, 49, 100, 254, 255}) {
    for (int at = -1; at < length; ++at) {
      std::string found_in(static_cast<size_t>(length), 'x');
      if (at >= 0) found_in[static_cast<size_t>(at)] = '\t';
      if (length > 3)
        found_in[static_cast<size_t>(length / 3)] = '\t';  // a second one, earlier or later
      ShortLine tabs = short_line(found_in);
      for (int from = 0; from <= length; ++from) {
        ASSERT_EQ(find_byte<'\t'>(tabs, from), reference_find(found_in, from, '\t'))
            << "length " << length << ", tab at " << at << ", from " << from;
      }
    }
  }
}

// A line shorter than sixteen bytes is looked at with the rest of its slot: what the slot holds
// past the line's length is never taken for the line's.
TEST(ShortLineSearch, TheSlotPastAShortLineIsNotTheLine) {
  for (int length = 0; length < 20; ++length) {
    ShortLine blanks = short_line(std::string(ShortLine::capacity, ' '));
    ShortLine tabs = short_line(std::string(ShortLine::capacity, '\t'));
    blanks.length = tabs.length = static_cast<uint8_t>(length);
    for (int from = 0; from <= length; ++from)
      ASSERT_EQ(find_byte<'\t'>(tabs, from), from) << "length " << length << ", from " << from;
    ShortLine letters = short_line(std::string(static_cast<size_t>(length), 'x') +
                                   std::string(ShortLine::capacity, '\t'));
    letters.length = static_cast<uint8_t>(length);
    for (int from = 0; from <= length; ++from) {
      ASSERT_EQ(find_byte<'\t'>(letters, from), length) << "length " << length << ", from " << from;
    }
    EXPECT_EQ(leading_blanks(blanks), length) << "length " << length;
    EXPECT_EQ(leading_blanks(tabs), length) << "length " << length;
  }
}

TEST(ShortLine, AssignReplacesTheLineKeepingTheFirst255Bytes) {
  ShortLine line = short_line(std::string(200, 'a'));
  assign(line, "short");
  EXPECT_EQ(std::string(text_of(line)), "short");
  assign(line, std::string(300, 'b'));
  EXPECT_EQ(std::string(text_of(line)), std::string(255, 'b'));
  assign(line, "");
  EXPECT_EQ(line.length, 0);
}

TEST(ShortLine, AppendingOneByteStopsAt255) {
  ShortLine line = short_line(std::string(254, 'a'));
  append(line, '"');
  EXPECT_EQ(line.length, 255);
  EXPECT_EQ(line.bytes[254], '"');
  append(line, '"');
  EXPECT_EQ(line.length, 255);
}

// Every width of number a run writes: a code, a track's number, hours of frames in 64 bits.
TEST(ShortLine, AppendDecimalWritesTheNumberAfterTheLine) {
  const struct {
    uint64_t value;
    std::string text;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {10, "10"},
      {4294967295u, "4294967295"},
      {4294967296u, "4294967296"},
      {18446744073709551615u, "18446744073709551615"},
  };
  for (const auto& c : cases) {
    ShortLine line = short_line("n=");
    append_decimal(line, c.value);
    EXPECT_EQ(std::string(text_of(line)), "n=" + c.text);
  }
  ShortLine full = short_line(std::string(250, 'a'));
  append_decimal(full, 1234567890);
  EXPECT_EQ(std::string(text_of(full)), std::string(250, 'a') + "12345");
}

}  // namespace
