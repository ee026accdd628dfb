#pragma once
// The track list (freedb.txt) as rows: one row a track, in order, each with a title or none.
// A list is one of four shapes, told from its lines before it is used:
// - a freedb record (its first line starts with "# xmcd"): the rows are the values of TTITLE0,
//   TTITLE1, ... in index order;
// - numbered lines: some line has a tab and a position (3, 3., A1, 1-01, CD1-01, 2.03) before
//   it; the rows are exactly those lines, and headings, totals and blank lines are passed over;
// - numbered lines without tabs: a list with no tab whose every non-blank line starts with a
//   position and ".", ")" or two blanks (as "3. Title (4:12)");
// - one field a line, as a shop or a streaming service copies its tracks: a position alone on a
//   line (1 to 3 digits, perhaps a dot) starts a row when the next non-blank line is not one
//   too, and that line is the row's title, a length at its end taken off; every other line is
//   passed over. A list has this shape with at least two such rows, numbered 1, 2, 3, ... where
//   a number may go back to 1 (a second disc), and no line that is a row of the shapes above;
// - plain: one title a line, from the first non-blank line on; a blank line is a row with none.
// A list line is a line of the file; a TRACK line is the sheet's.

#include <cstdint>
#include <string_view>

#include "retitler/encoding.h"
#include "retitler/list_cells.h"
#include "textio/line_file.h"

enum class ListShape : uint8_t { plain, numbered, numbered_without_tabs, one_field_a_line, record };

// The title of a list line in a numbered or plain list: the text after its first tab (the whole
// line when it has none) up to the next tab. A disc page shows a track as number, length, title:
// when that text is a track length and another tab follows, the next field is the title, unless
// it is a length too (4:33 by that name); an empty field there means no title. Empty: no title.
ShortLine track_title(const ShortLine& list_line);
// Whether a list line is a row of a numbered list, and its title.
bool is_numbered_row(const ShortLine& list_line);
// Whether a list line is a row of a numbered list without tabs; its title is the rest of the
// line after the position and its separator, blanks trimmed, a length at its end taken off;
// `reaches_the_end`, when given, says whether the title runs to the line's last byte.
bool is_position_row(const ShortLine& list_line, ShortLine* title, bool* reaches_the_end = nullptr,
                     std::string_view* length = nullptr);
// Whether the text is a track's length as a disc page shows it: 1 to 3 digits, ":" and 2 digits,
// optionally ":" and 2 more, spaces around it allowed.
bool is_track_length(std::string_view text);
// The lengths of the positions `text` starts with, longest first, and how many there are. A
// position is 1 to 3 digits; 1 or 2 letters and 1 to 3 digits (a side and a number: A1, B12); or
// up to 2 letters, 1 to 3 digits, "-" or "." and 1 to 3 digits (a disc and a track: 1-01,
// CD1-01, 2.03).
struct Positions {
  size_t lengths[2] = {};
  int count = 0;
};
Positions positions_at(std::string_view text);

// A freedb record's track frame offsets and disc length, from its comment lines: they give its
// rows' lengths, once the whole record is read (the comment lines may stand anywhere).
struct RecordTimes {
  static constexpr uint32_t most_offsets = 100;  // a disc's 99 tracks and one more
  uint32_t offsets[most_offsets] = {};
  uint32_t offset_count = 0;  // counted on past most_offsets, whose lengths are then not given
  enum class Offsets : uint8_t { before, reading, read } offsets_read = Offsets::before;
  uint32_t disc_length = 0;  // in frames; 0 when the record does not say
};
// The length of the record's row `index` (from 0); false when the offsets do not give it.
bool record_row_length(const RecordTimes& times, uint32_t index, uint32_t* frames);

// A row of the list, as the walk hands it back.
struct ListRow {
  ShortLine title;             // empty: the row has no title
  ShortLine performer;         // where the list names the track's artist
  bool ends_at_a_cut = false;  // its title may end inside a character: a line was cut there
  bool performer_ends_at_a_cut = false;  // and likewise its performer
  bool has_length = false;               // the list gives the track's length:
  uint32_t length = 0;                   // in CD frames
};

// What one list line, or the list's end, completes, in order: `untitled_before` rows without a
// title, then `row` when `has_row`, then `untitled_after` rows without a title. Counts, not
// rows: a record may skip any number of indexes, and a plain list hold any number of blank lines.
// The walk fills one the caller keeps: `row` is written only when there is one, so a line that
// completes none costs no copy of its two 256-byte lines.
struct CompletedRows {
  uint32_t untitled_before = 0;
  bool has_row = false;
  ListRow row;
  uint32_t untitled_after = 0;
};

// The one walk over a list of a known shape: which lines are rows, and each row's title. The
// look before the run and the rewrite both take the rows from it, so the rows counted are the
// rows given. Fed the file's lines in order from its first, then finished once.
struct ListWalk {
  ListShape shape = ListShape::plain;
  bool first_line = true;  // a UTF-8 byte order mark before it is passed over
  bool line_cut = false;   // the line being walked was cut at its 255th byte
  // Whether the lines so far can be a list of this shape at all (numbered lines without tabs:
  // no line with a tab, every non-blank line a row).
  bool shape_holds = true;
  // numbered: the table the rows are in, where a header line says which cell is which
  TableHeader header;
  // one field a line
  bool position_waiting = false;  // a position alone: a row, if a title follows
  uint32_t position = 0;          // its number
  uint32_t last_position = 0;     // of the row before, 0 before the first
  bool holding = false;           // `held` is a row not yet handed back
  ListRow held;
  // plain
  bool rows_started = false;        // the first non-blank line has been met
  uint32_t blank_rows_waiting = 0;  // blank lines after it: rows if a title follows
  // record
  bool joining = false;         // the TTITLE lines of row `index` are being joined
  uint32_t index = 0;           // the row being joined, or the next one expected
  ShortLine joined;             // its raw value so far, escapes and all
  size_t offered = 0;           // the bytes of its value, also those past 255
  bool last_piece_cut = false;  // its last TTITLE line was cut at 255 bytes
  bool out_of_order = false;    // a TTITLE line came after a later index's
  // record: its comment lines' track frame offsets and disc length
  RecordTimes times;
};
ListWalk start_list_walk(ListShape shape);
// Fills `completed` with what the line completes (its counts and flags set afresh; its row
// holds the row only when `has_row`).
void walk_list_line(ListWalk& walk, const ShortLine& list_line, CompletedRows& completed);
// The end of the list: a record's, or a list of one field a line's, last row.
void finish_list_walk(ListWalk& walk, CompletedRows& completed);

// The rows of a list of a known shape, one at a time, in order, read with guarded reads.
struct ListRows {
  ListWalk walk;
  CompletedRows waiting;  // completed and not yet given
  bool finished = false;
  // A record's rows get their lengths from the whole record's offsets, as the look found them.
  bool record_lengths = false;
  RecordTimes record_times;
  uint32_t given = 0;  // rows given so far
  ListRow untitled;    // what a row without a title is given as
};
ListRows start_list_rows(ListShape shape);
struct ListSurvey;
// The rows of the list the look surveyed, each with its length where the list gives one.
ListRows start_list_rows_with_lengths(const ListSurvey& list);
// The next row; a row without a title when the list has no more rows. It lies in `rows`, and
// holds until the next call.
const ListRow& next_row(ListRows& rows, LineFile& list);

// What the list holds, from one read through it.
struct ListSurvey {
  ListShape shape = ListShape::plain;
  uint32_t rows = 0;
  TextKindScan text;           // of the rows' bytes
  uint32_t titled_rows = 0;    // rows with a title
  uint32_t artist_titles = 0;  // of those, titles that hold exactly one " / "
  uint32_t quoted_titles = 0;  // of those, titles in quotes (is_quoted_title)
  uint32_t links = 0;          // of those, links rather than titles
  uint32_t performers = 0;     // rows whose performer the list names
  uint32_t lengths = 0;        // rows whose length the list gives
  // A record gives its rows' lengths only with one frame offset a row.
  bool lengths_usable = true;
  RecordTimes record_times;   // a record's, from the whole of it
  bool out_of_order = false;  // a record whose TTITLE lines are not in index order
};
// Every titled row's title is in quotes: the titles are the quoted text (unquoted_title).
bool titles_are_quoted(const ListSurvey& list);
// A row's title as the rewrite writes it, put into `title` (its own bytes only: most titles are
// taken as they stand).
void take_title(ShortLine& title, const ListRow& row, const ListSurvey& list);
// Reads the list through from where it is, walking each shape it may have side by side, and
// says which shape it is and what that shape's rows hold.
ListSurvey survey_list(LineFile& list);

// A various-artists title, "Artist / Title": where it splits; `text.size()` when it holds not
// exactly one " / ".
size_t artist_separator(const ShortLine& title);
inline constexpr std::string_view artist_separator_text = " / ";
