/*
 * Compares texts regardless of ASCII letter case, and finds or drops a leading UTF-8 byte order
 * mark on a ShortLine.
 */
#include "retitler/text.h"

bool equals_in_either_case(std::string_view text, std::string_view other) {
  if (text.size() != other.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!is_letter(text[i], other[i])) return false;
  }
  return true;
}

bool starts_with_byte_order_mark(const ShortLine& line) {
  return text_head(text_of(line), utf8_byte_order_mark.size()) == utf8_byte_order_mark;
}

ShortLine past_byte_order_mark(const ShortLine& line) {
  // A line without the mark is returned unchanged.
  if (!starts_with_byte_order_mark(line)) return line;
  return short_line(text_tail(text_of(line), utf8_byte_order_mark.size()));
}
