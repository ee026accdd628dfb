#pragma once
// What the cells of a list line say besides a plain title, as pages other than a disc
// database's lay them out: an encyclopedia's titles in quotes with notes after them, a
// catalogue's artist cell ending in an en dash, a music database's Artist column, and a
// streaming service's links.

#include <cstdint>
#include <string_view>

#include "textio/short_line.h"

// A title in quotes: after blanks, `"` or U+201C, and a closing `"` or U+201D after it.
bool is_quoted_title(std::string_view title);
// The text of a quoted title: what stands between its first opening quote and the next closing
// one, blanks trimmed; a medley, `"A" / "B"`, gives `A / B`. Whatever follows the last closing
// quote (writers, a featured artist, a version) is a note and is dropped.
ShortLine unquoted_title(std::string_view title);

// A catalogue's row, `3<tab>Kool & The Gang –<tab>Jungle Boogie<tab>3:05`: its second tab field
// ends, blanks trimmed, with a blank and an en dash (U+2013), and its third field is not blank.
// The title is the third field, blanks trimmed; the performer the second without its dash, its
// name marks taken off (without_name_marks).
bool artist_cell_row(const ShortLine& list_line, ShortLine* title, ShortLine* performer);
// A catalogue's names without its marks: a `*` right after a name and a number in brackets after
// a name (` (2)`), each where a blank, `,`, `/`, `&` or the end follows.
ShortLine without_name_marks(std::string_view names);

// A table's header line: it has a tab, and one of its tab-separated cells, blanks trimmed, is
// `Title` in either case. Says which cells hold the title and the artist (`no_cell` for none).
inline constexpr int no_cell = -1;
struct TableHeader {
  int title_cell = no_cell;
  int artist_cell = no_cell;
};
bool table_header(const ShortLine& line, TableHeader* header);
// The cell with `cell` tabs before it, blanks trimmed; empty when the line has fewer cells.
std::string_view cell_of(const ShortLine& line, int cell);

// A title that is a link, as a streaming service copies its tracks.
bool is_link(std::string_view title);
