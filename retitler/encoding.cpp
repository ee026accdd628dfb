/*
 * Judges whether bytes are strict UTF-8, and uses that to finish the text-kind scan and to drop a
 * last character cut short. The scan marks any high byte and, once, an invalid line; text_kind
 * ranks a byte order mark first, then all-ASCII, then UTF-8 unless a line failed.
 */
#include "retitler/encoding.h"

#include <cstdint>

namespace {

bool is_continuation(unsigned char byte, unsigned char lowest = 0x80,
                     unsigned char highest = 0xBF) {
  return byte >= lowest && byte <= highest;
}

}  // namespace

// Strict UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view bytes, bool may_end_inside_a_sequence) {
  size_t at = 0;
  const size_t size = bytes.size();
  while (at < size) {
    unsigned char lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) {
      ++at;
      continue;
    }
    // How many bytes follow the lead, and the range of the first of them.
    size_t following = 0;
    unsigned char lowest = 0x80, highest = 0xBF;
    // C0 and C1 could only start overlong two-byte forms; F5 and up would pass U+10FFFF; a lone
    // continuation byte as lead falls through to false.
    if (lead >= 0xC2 && lead <= 0xDF) {
      following = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      following = 2;
      // E0 needs A0 or above, else overlong; ED needs 9F or below, else a surrogate: ED A0 80 is
      // U+D800.
      if (lead == 0xE0) lowest = 0xA0;
      if (lead == 0xED) highest = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      following = 3;
      if (lead == 0xF0) lowest = 0x90;
      if (lead == 0xF4) highest = 0x8F;
    } else {
      return false;
    }
    for (size_t i = 1; i <= following; ++i) {
      // The bytes end mid-sequence: C3 alone passes only when that is allowed.
      if (at + i == size) return may_end_inside_a_sequence;
      unsigned char byte = static_cast<unsigned char>(bytes[at + i]);
      if (i == 1 ? !is_continuation(byte, lowest, highest) : !is_continuation(byte)) return false;
    }
    at += following + 1;
  }
  return true;
}

void text_kind_detail::scan_high_bytes(TextKindScan& scan, std::string_view line,
                                       bool line_was_cut) {
  scan.any_high = true;
  // Once a line fails, later lines are not checked again.
  if (!scan.invalid_utf8 && !is_valid_utf8(line, line_was_cut)) scan.invalid_utf8 = true;
}

TextKind text_kind(const TextKindScan& scan) {
  if (scan.marked_utf8) return TextKind::utf8;
  if (!scan.any_high) return TextKind::ascii;
  return scan.invalid_utf8 ? TextKind::eight_bit : TextKind::utf8;
}

ShortLine without_split_character(const ShortLine& line) {
  // Only a line at capacity can have been cut.
  return line.length < ShortLine::capacity ? line : without_cut_character(line);
}

ShortLine without_cut_character(const ShortLine& line) {
  if (line.length == 0) return line;
  // The last character starts at the last byte that is not a continuation byte (10xxxxxx).
  int start = line.length - 1;
  // Steps back over at most three continuation bytes: a line ending E2 80 stops at E2, fails, and
  // loses both bytes.
  while (start > 0 && line.length - start < 4 &&
         (static_cast<unsigned char>(line.bytes[start]) & 0xC0) == 0x80) {
    --start;
  }
  std::string_view last = text_tail(text_of(line), static_cast<size_t>(start));
  if (is_valid_utf8(last)) return line;
  ShortLine whole = line;
  whole.length = static_cast<uint8_t>(start);
  return whole;
}
