#pragma once
// Which kind of text a file's bytes are: ASCII, UTF-8, or an 8-bit code page (Windows-1251,
// Latin-1, ...). A sheet in one and titles in the other would give a file valid in neither, so
// the run compares the two before it touches anything.

#include <cstdint>
#include <cstring>
#include <string_view>

#include "textio/short_line.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

enum class TextKind : uint8_t { ascii, utf8, eight_bit };

// The kind of the bytes seen so far, line by line. A UTF-8 sequence never spans a line end.
struct TextKindScan {
  bool marked_utf8 = false;  // the file starts with UTF-8's byte order mark
  bool any_high = false;     // some byte is 128 or above
  bool invalid_utf8 = false;
};

// Looks at one line's bytes. A line cut at its 255th byte may end inside a sequence, which is
// taken as whole. Defined below: every line of both inputs is looked at, and almost all of them
// are ASCII, which is answered inline.
inline void scan_text_kind(TextKindScan& scan, std::string_view line, bool line_was_cut);
TextKind text_kind(const TextKindScan& scan);
// Whether the bytes are valid UTF-8; with `may_end_inside_a_sequence`, a last sequence cut short
// counts as valid.
bool is_valid_utf8(std::string_view bytes, bool may_end_inside_a_sequence = false);

// The text without its last UTF-8 character if that is cut short (a line was cut inside it).
ShortLine without_cut_character(const ShortLine& text);
// A full line (255 bytes, as a line cut there is) without the last UTF-8 character if the cut
// split it; any other line as it is.
ShortLine without_split_character(const ShortLine& line);

namespace text_kind_detail {

inline uint64_t load_8(const char* from) {
  uint64_t word;
  std::memcpy(&word, from, sizeof word);
  return word;
}

inline uint32_t load_4(const char* from) {
  uint32_t word;
  std::memcpy(&word, from, sizeof word);
  return word;
}

// Whether any byte is 128 or above. The bytes are taken sixteen at a time with SSE2 (else eight),
// in whole blocks from the start and a last block that ends where the text ends, overlapping the
// one before it; a shorter text in two overlapping words. No byte outside the text is read.
inline bool has_high_byte(std::string_view text) {
  const char* bytes = text.data();
  const size_t size = text.size();
#if defined(__SSE2__)
  if (size >= 16) {
    __m128i seen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + size - 16));
    for (size_t at = 0; at + 16 < size; at += 16)
      seen = _mm_or_si128(seen, _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at)));
    return _mm_movemask_epi8(seen) != 0;
  }
#endif
  constexpr uint64_t high_bits = 0x8080808080808080u;
  if (size >= 8) {
    uint64_t seen = load_8(bytes + size - 8);
    for (size_t at = 0; at + 8 < size; at += 8)
      seen |= load_8(bytes + at);
    return (seen & high_bits) != 0;
  }
  if (size >= 4) return ((load_4(bytes) | load_4(bytes + size - 4)) & 0x80808080u) != 0;
  unsigned seen = 0;
  for (size_t at = 0; at < size; ++at)
    seen |= static_cast<unsigned char>(bytes[at]);
  return (seen & 0x80u) != 0;
}

// The rest of scan_text_kind, for a line with a byte of 128 or above.
void scan_high_bytes(TextKindScan& scan, std::string_view line, bool line_was_cut);

}  // namespace text_kind_detail

inline void scan_text_kind(TextKindScan& scan, std::string_view line, bool line_was_cut) {
  if (text_kind_detail::has_high_byte(line)) {
    text_kind_detail::scan_high_bytes(scan, line, line_was_cut);
  }
}
