#pragma once
// ShortLine: the one string type of the tool. A length byte and 255 bytes in a fixed 256-byte
// slot; anything that would make it longer keeps the first 255 bytes.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct ShortLine {
  static constexpr int capacity = 255;
  uint8_t length = 0;
  char bytes[capacity];
};
static_assert(sizeof(ShortLine) == 256);

inline std::string_view text_of(const ShortLine& line) {
  return {line.bytes, line.length};
}

// Parts of a text, cut to the text: its first `count` bytes, its bytes from `from` on, and `count`
// bytes from `from`. Unlike string_view's substr they never throw (the tool's programs have no
// exceptions to throw), and a part beyond the end is empty.
inline std::string_view text_head(std::string_view text, size_t count) {
  return {text.data(), count < text.size() ? count : text.size()};
}
inline std::string_view text_tail(std::string_view text, size_t from) {
  size_t start = from < text.size() ? from : text.size();
  return {text.data() + start, text.size() - start};
}
inline std::string_view text_part(std::string_view text, size_t from, size_t count) {
  return text_head(text_tail(text, from), count);
}

// Copies `count` bytes, at most a line's 255, between places that do not overlap. Runs are
// short, so they are moved in a few fixed-size moves rather than by a call: whole 16-byte moves
// and a last one that ends where the run ends, overlapping the one before it.
inline void copy_run(char* to, const char* from, size_t count) {
  if (count >= 16) {
    std::memcpy(to, from, 16);
    if (count > 32) {
      std::memcpy(to + 16, from + 16, 16);
      for (size_t at = 32; at + 16 < count; at += 16)  // only runs longer than 48 bytes
        std::memcpy(to + at, from + at, 16);
    }
    std::memcpy(to + count - 16, from + count - 16, 16);
  } else if (count >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + count - 8, from + count - 8, 8);
  } else if (count >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + count - 4, from + count - 4, 4);
  } else if (count > 0) {
    to[0] = from[0];
    to[count / 2] = from[count / 2];
    to[count - 1] = from[count - 1];
  }
}

// Appends as much of `text` as fits.
inline void append(ShortLine& line, std::string_view text) {
  size_t room = ShortLine::capacity - line.length;
  size_t taken = text.size() < room ? text.size() : room;
  copy_run(line.bytes + line.length, text.data(), taken);
  line.length = static_cast<uint8_t>(line.length + taken);
}

// Makes the line `text`, as much of it as fits; `text` must not lie in the line itself. Only the
// text's bytes are copied, not the whole slot.
inline void assign(ShortLine& line, std::string_view text) {
  line.length = 0;
  append(line, text);
}

// Appends one byte if it fits.
inline void append(ShortLine& line, char byte) {
  if (line.length < ShortLine::capacity) line.bytes[line.length++] = byte;
}

inline void append(ShortLine& line, const ShortLine& tail) {
  append(line, text_of(tail));
}

// Appends `value` in decimal.
inline void append_decimal(ShortLine& line, uint64_t value) {
  char digits[20];
  int first = 20;
  do {
    digits[--first] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  append(line, std::string_view(digits + first, static_cast<size_t>(20 - first)));
}

inline ShortLine short_line(std::string_view text) {
  ShortLine line;
  append(line, text);
  return line;
}

namespace short_line_search {

#if defined(__SSE2__)
// One bit for each of the sixteen bytes at `from` that is `byte`.
template <char byte>
inline unsigned marked(const char* from) {
  __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(byte))));
}
#endif

}  // namespace short_line_search

namespace short_line_search {

// The bits of a line's first `length` bytes, for a line shorter than sixteen bytes.
inline unsigned line_bits(int length) {
  return (1u << length) - 1;
}

}  // namespace short_line_search

// The position (0-based) of the first `byte` at or after `from`, or the line's length.
// A line of sixteen bytes or more is looked at sixteen bytes at a time, its own bytes only: its
// last block is its last sixteen bytes, less those already looked at. A shorter line is looked at
// in one block, the first sixteen bytes of its slot, whose bytes past the line are passed over.
template <char byte>
[[gnu::always_inline]] inline int find_byte(const ShortLine& line, int from) {
  int at = from;
#if defined(__SSE2__)
  using short_line_search::marked;
  if (line.length < 16) {
    unsigned bits =
        marked<byte>(line.bytes) & short_line_search::line_bits(line.length) & (~0u << from);
    return bits != 0 ? std::countr_zero(bits) : line.length;
  }
  for (; at + 16 <= line.length; at += 16) {
    if (unsigned bits = marked<byte>(line.bytes + at)) return at + std::countr_zero(bits);
  }
  if (at == line.length) return at;
  int last = line.length - 16;
  unsigned bits = marked<byte>(line.bytes + last) >> (at - last);
  return bits != 0 ? at + std::countr_zero(bits) : line.length;
#else
  while (at < line.length && line.bytes[at] != byte)
    ++at;
  return at;
#endif
}

// How many spaces and tabs the line starts with. Lines start with a few blanks at most: the first
// sixteen bytes of the slot are looked at together (of a shorter line, those that are its own),
// and only a line that starts with sixteen blanks or more goes on byte by byte.
inline int leading_blanks(const ShortLine& line) {
  int at = 0;
#if defined(__SSE2__)
  using short_line_search::marked;
  at = std::countr_one(marked<' '>(line.bytes) | marked<'\t'>(line.bytes));
  if (at < 16 || line.length < 16) return at < line.length ? at : line.length;
#endif
  while (at < line.length && (line.bytes[at] == ' ' || line.bytes[at] == '\t'))
    ++at;
  return at;
}
