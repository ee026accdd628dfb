#pragma once
// The cue sheet rewrite: the header stage copies up to and including the FILE line, the track
// stage copies the rest and gives each track's TITLE line the next title of the track list. All
// it knows of cue sheets is three tests on a line's first non-blank bytes: FILE, TRACK, TITLE.
// Blank is the space and the tab.

#include "textio/line_file.h"

void copy_header(LineFile& backup, LineFile& new_sheet);
// Starts with the album's lines (a sheet may name its file first); from the first TRACK line on,
// each TITLE line takes the next track-list line.
void rewrite_tracks(LineFile& backup, LineFile& new_sheet, LineFile& track_list);

// The 1-based position of the first byte that is not a space or a tab; 0 when there is none.
int first_non_blank(const ShortLine& line);
// First non-blank byte "F".
bool is_file_line(const ShortLine& line);
// First non-blank bytes "T" then "R".
bool is_track_line(const ShortLine& line);
// First non-blank bytes "T" then "I".
bool is_title_line(const ShortLine& line);

// The one way a TITLE line is rebuilt, from its two parts:
// The line up to and including its first double quote; empty when it has none.
ShortLine title_prefix(const ShortLine& line);
// The text after the first tab (from the start when there is no tab) up to the next tab; empty
// when that text would start with a tab or the line ends there. In a disc page's order (number,
// length, title), where that text is a track length and the next field is a title, that field.
ShortLine track_title(const ShortLine& track_line);
// The prefix, the title and a closing double quote, cut at 255 bytes; the line as it was when it
// has no double quote to keep or the track-list line holds no title.
ShortLine rebuild_title_line(const ShortLine& cue_line, const ShortLine& track_line);
