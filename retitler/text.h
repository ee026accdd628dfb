#pragma once
// Text as the tool reads it in both inputs: blanks, digits and ASCII letters, trimming, letters
// compared in either case, and UTF-8's byte order mark. Bytes of any code page pass through:
// only ASCII bytes are ever told apart.

#include <string_view>

#include "textio/short_line.h"

// Blank is the space and the tab.
inline bool is_blank(char byte) {
  return byte == ' ' || byte == '\t';
}
inline bool is_digit(char byte) {
  return byte >= '0' && byte <= '9';
}
inline bool is_ascii_letter(char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}
inline char lower_case(char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + ('a' - 'A')) : byte;
}
// Whether `byte` is the ASCII letter `letter` in either case.
inline bool is_letter(char byte, char letter) {
  return lower_case(byte) == lower_case(letter);
}

// The text without the blanks it starts and ends with. Every line of a track list is trimmed or
// tested for blanks, so both are inline.
inline std::string_view trimmed(std::string_view text) {
  size_t first = 0, end = text.size();
  while (first < end && is_blank(text[first]))
    ++first;
  while (end > first && is_blank(text[end - 1]))
    --end;
  return {text.data() + first, end - first};
}
// Whether the text holds nothing but blanks.
inline bool is_blank_text(std::string_view text) {
  for (char byte : text) {
    if (!is_blank(byte)) return false;
  }
  return true;
}
// Whether two texts are the same but for the case of ASCII letters.
bool equals_in_either_case(std::string_view text, std::string_view other);
// How many digits stand at `at`, counting `most` at most. Inline: positions and lengths are
// read on every line of a list.
inline size_t digits_at(std::string_view text, size_t at, size_t most) {
  size_t count = 0;
  while (count < most && at + count < text.size() && is_digit(text[at + count]))
    ++count;
  return count;
}

inline constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";
bool starts_with_byte_order_mark(const ShortLine& line);
// The line without a UTF-8 byte order mark it may start with.
ShortLine past_byte_order_mark(const ShortLine& line);
