#pragma once
// Which kind of text a file's bytes are: ASCII, UTF-8, or an 8-bit code page (Windows-1251,
// Latin-1, ...). A sheet in one and titles in the other would give a file valid in neither, so
// the run compares the two before it touches anything.

#include <cstdint>
#include <string_view>

#include "textio/short_line.h"

enum class TextKind : uint8_t { ascii, utf8, eight_bit };

// The kind of the bytes seen so far, line by line. A UTF-8 sequence never spans a line end.
struct TextKindScan {
  bool marked_utf8 = false;  // the file starts with UTF-8's byte order mark
  bool any_high = false;     // some byte is 128 or above
  bool invalid_utf8 = false;
};

// Looks at one line's bytes. A line cut at its 255th byte may end inside a sequence, which is
// taken as whole.
void scan_text_kind(TextKindScan& scan, std::string_view line, bool line_was_cut);
TextKind text_kind(const TextKindScan& scan);
// Whether the bytes are valid UTF-8; with `may_end_inside_a_sequence`, a last sequence cut short
// counts as valid.
bool is_valid_utf8(std::string_view bytes, bool may_end_inside_a_sequence = false);

// The text without its last UTF-8 character if that is cut short (a line was cut inside it).
ShortLine without_cut_character(const ShortLine& text);
// A full line (255 bytes, as a line cut there is) without the last UTF-8 character if the cut
// split it; any other line as it is.
ShortLine without_split_character(const ShortLine& line);
