#include "retitler/encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8, IsCheckedStrictly) {
  const struct {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain", true},
      {"\xd0\x9c\xd0\xb8\xd1\x80", true},  // Мир
      {"\xe3\x81\x82", true},              // あ
      {"\xf0\x9f\x8e\xb5", true},          // a musical note, four bytes
      {"\xc3", false},                     // cut short
      {"\xc3(", false},
      {"\x80", false},              // a continuation alone
      {"\xc0\xaf", false},          // overlong
      {"\xe0\x80\xaf", false},      // overlong
      {"\xed\xa0\x80", false},      // a surrogate
      {"\xf4\x90\x80\x80", false},  // above U+10FFFF
      {"\xf5\x80\x80\x80", false},
      {"\xcc\xe8\xf0", false},  // Windows-1251
      {"caf\xe9", false},       // Latin-1
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.bytes;
  EXPECT_TRUE(is_valid_utf8("\xe3\x81", true));  // a line cut inside its last character
  EXPECT_FALSE(is_valid_utf8("\xe3(", true));
}

TEST(TextKind, OfTheLinesSeen) {
  TextKindScan scan;
  scan_text_kind(scan, "REM plain", false);
  EXPECT_EQ(text_kind(scan), TextKind::ascii);
  scan_text_kind(scan, "TITLE \"\xd0\x9c\"", false);
  EXPECT_EQ(text_kind(scan), TextKind::utf8);
  scan_text_kind(scan, "TITLE \"\xcc\"", false);
  EXPECT_EQ(text_kind(scan), TextKind::eight_bit);
  scan.marked_utf8 = true;  // a byte order mark says UTF-8 whatever follows
  EXPECT_EQ(text_kind(scan), TextKind::utf8);

  TextKindScan cut;
  scan_text_kind(cut, std::string(254, 'x') + "\xd0", true);
  EXPECT_EQ(text_kind(cut), TextKind::utf8);
  scan_text_kind(cut, "x\xd0", false);  // a sequence never spans a line end
  EXPECT_EQ(text_kind(cut), TextKind::eight_bit);
}

// A line is looked at in blocks of several bytes: a byte of 128 or above is found wherever it
// stands in a line of any length, and a line without one is ASCII whatever its length.
TEST(TextKind, FindsAHighByteAtEveryPlaceOfEveryLength) {
  for (size_t length = 0; length <= 255; ++length) {
    TextKindScan plain;
    scan_text_kind(plain, std::string(length, 'x'), false);
    EXPECT_EQ(text_kind(plain), TextKind::ascii) << "length " << length;
    for (size_t at = 0; at < length; ++at) {
      std::string bytes(length, 'x');
      bytes[at] = '\xe9';
      TextKindScan scan;
      scan_text_kind(scan, bytes, false);
      EXPECT_EQ(text_kind(scan), TextKind::eight_bit) << "length " << length << ", at " << at;
    }
  }
  // Only the line's own bytes: one past its end is not looked at.
  const std::string around = "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\xe9";
  for (size_t length = 0; length < around.size(); ++length) {
    TextKindScan scan;
    scan_text_kind(scan, std::string_view(around).substr(0, length), false);
    EXPECT_EQ(text_kind(scan), TextKind::ascii) << "length " << length;
  }
}

}  // namespace
