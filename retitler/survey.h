#pragma once
// The look at both inputs before anything is touched: how many rows the track list has and how
// many tracks the sheet, what kind of text each is, and whether the disc is a compilation. The
// run refuses inputs that do not fit each other; the rewrite follows what was found.

#include <cstdint>

#include "retitler/encoding.h"
#include "retitler/track_lengths.h"
#include "retitler/track_list.h"
#include "textio/line_file.h"

struct SheetSurvey {
  uint32_t tracks = 0;
  uint32_t tracks_titled_first = 0;    // whose line after the TRACK line is their title line
  uint32_t tracks_with_performer = 0;  // that have a PERFORMER line of their own
  TextKindScan text;
  // Its album PERFORMER is Various, Various Artists or VA, or some track has one of its own.
  bool compilation = false;
  // Its tracks' lengths beside the list's rows', where both are known.
  LengthCheck lengths;
};
// Reads the sheet through, walking it as the rewrite does. Given the list's rows (`rows`, read
// from `list`), it also compares each track's length with its row's, reading the length of each
// audio file the sheet names from the file's header.
SheetSurvey survey_sheet(LineFile& sheet, ListRows* rows = nullptr, LineFile* list = nullptr);

struct Survey {
  ListSurvey list;
  SheetSurvey sheet;
};
// Both inputs read through, each from its start; the rewrite reads them again from their start.
// With `check_lengths`, and a list that gives at least two rows' lengths, the list's rows are
// read a second time beside the sheet's tracks to compare their lengths.
Survey survey_inputs(LineFile& sheet, LineFile& track_list, bool check_lengths = true);

enum class Fit : uint8_t {
  fits,
  list_utf16,  // freedb.txt, or the sheet, starts with a UTF-16 byte order mark
  sheet_utf16,
  counts_differ,  // rows and tracks, or a sheet with no track at all
  kinds_differ,   // one is UTF-8, the other in an 8-bit code page
  record_out_of_order,
  links,           // every title is a link, not a title
  lengths_differ,  // the tracks' lengths say the list is another disc's (is_another_disc)
};
Fit fit_of(const Survey& survey);

// Whether each title splits into the track's performer and title: the list names no performer of
// its own, every row with a title holds exactly one " / ", and the sheet is a compilation's.
bool splits_artists(const Survey& survey);
// Whether the rewrite writes PERFORMER lines: the list names performers, or the titles split.
bool writes_performers(const Survey& survey);
// Whether a line the rewrite writes and must cut at 255 bytes ends before the character the cut
// would split: neither input is in an 8-bit code page.
bool cuts_whole_characters(const Survey& survey);

// Whether the rewrite must read each track before it writes it: unless every track's TITLE line
// comes right after its TRACK line and, where artists are split, every track or none has a
// PERFORMER line, the sheet's own lines do not say what a track lacks before it is written.
bool needs_reading_ahead(const Survey& survey);
