#pragma once
// The rewrite: copies the old sheet line by line into the new one and gives each track the title
// of its row of the track list, in order: its title line is rebuilt, or a TITLE line is put in
// right after its TRACK line when it has none. On a compilation whose titles all read
// "Artist / Title", the artist goes into the track's PERFORMER line the same way.

#include "retitler/cue_lines.h"
#include "retitler/survey.h"
#include "textio/line_file.h"

// The files a rewrite reads and writes, all open. The scout is the old sheet opened a second
// time: it reads each track through before the track is written, so that the rewrite knows
// whether the track has a title line, and how it is indented, with no more memory than a line.
// It is opened and read only where the survey says the rewrite needs it (needs_reading_ahead).
struct RewriteFiles {
  LineFile& backup;
  LineFile& scout;
  LineFile& new_sheet;
  LineFile& track_list;
};

// The one entry: the run, the tests, the fuzz target and the benchmark all rewrite through it,
// with the survey of the same two inputs, which must fit (fit_of). Every read and write is
// guarded: a failure stops the run with its report.
void rewrite_sheet(const RewriteFiles& files, const Survey& survey);

// Its two stages, which walk the sheet on from one to the other: the header stage copies the
// lines up to and including the first line whose first non-blank byte is F (the FILE line); the
// track stage copies the rest, giving each track its title.
void copy_header(LineFile& backup, LineFile& new_sheet, SheetWalk& walk);
void rewrite_tracks(const RewriteFiles& files, const Survey& survey, SheetWalk& walk);
