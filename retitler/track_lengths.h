#pragma once
// Track lengths: as a track list writes them, as a cue sheet's times give them, and the check
// that a list's lengths are the sheet's disc's. Every length is in CD frames, 75 a second. Pure
// logic: no I/O, and nothing kept per track, so a sheet of any number of tracks takes the same
// few bytes.

#include <cstdint>
#include <string_view>

#include "retitler/cue_lines.h"
#include "textio/short_line.h"

inline constexpr uint32_t frames_per_second = 75;

// A track's length as a list shows it: m:ss, mm:ss or h:mm:ss (1 to 3 digits first; seconds 00
// to 59, and with hours, minutes 00 to 59), blanks around it allowed. False for anything else.
bool track_length_frames(std::string_view text, uint32_t* frames);
// A cue sheet's time mm:ss:ff (minutes 1 to 3 digits, seconds 00 to 59, frames 00 to 74),
// blanks around it allowed. False for anything else.
bool cue_time_frames(std::string_view text, uint32_t* frames);
// Appends a length as people read it: m:ss, or h:mm:ss from an hour on. The seconds are rounded
// down (4:59 and 74 frames is 4:59), as a disc page rounds them.
void write_length(ShortLine& out, uint64_t frames);

// A track's length on the sheet. `track` counts the sheet's TRACK lines from 1, as the list's
// rows are counted.
struct TrackLength {
  uint32_t track = 0;
  bool known = false;
  uint64_t frames = 0;
};

// The sheet's track lengths, worked out as the sheet is read, line by line.
//
// A track runs from its INDEX 01 to the next track's INDEX 01, plus the next track's PREGAP. That
// PREGAP is silence in no file, played before the next track's INDEX 01: on the disc it lies
// between the two INDEX 01 points, and a disc's table of contents puts a track's start at its
// INDEX 01, so the silence is in this track's length as the disc and a disc database count it.
// Across FILE lines it is the rest of its own file after its INDEX 01, every file in between (a
// file that holds only the next track's INDEX 00 pregap, say) whole, and the next track's INDEX
// 01 time, which is a time into its own file. The last track runs to the end of its file. Audio
// before the first track's INDEX 01 (a hidden track in track 1's INDEX 00 gap) is no track's.
// A length that needs something unknown (a file's length, an INDEX 01 line, a time that does not
// read) is not known; so is one that would run backwards.
//
// Use: walk the sheet with SheetWalk from its first line and feed every line with the role
// walk_line gave it. After a line for which `starts_file` is true, and before the next line,
// tell that file's length (or that it is not known; a file not told of is unknown). When
// feed_sheet_line returns true, `*completed` is the next track's length: tracks complete in
// order, 1, 2, 3, ..., each once, at most one a line. At the end of the sheet call finish_sheet
// until it returns false: it hands out the tracks that are left, at most two.
struct SheetTimes {
  uint32_t tracks = 0;         // TRACK lines fed
  uint32_t completed = 0;      // lengths handed out; the next to hand out is track completed + 1
  bool track_started = false;  // the last TRACK line's INDEX 01 has been fed
  // The next length to hand out: whether it can still be known, what it has counted so far (the
  // rest of its first file, files since, a PREGAP), and where it counts from in the file read now
  // (its INDEX 01 time in its own file, 0 in a later one).
  bool counting = false;
  uint64_t counted = 0;
  uint64_t counted_from = 0;
  bool file_length_known = false;  // of the file read now, the last FILE line's
  uint64_t file_length = 0;
};

// Whether a line, with the role the walk gave it, is a FILE line: the sheet's first (a byte order
// mark before it passed over) or one after it.
bool starts_file(LineRole role, const ShortLine& line);
bool feed_sheet_line(SheetTimes& times, LineRole role, const ShortLine& line,
                     TrackLength* completed);
void tell_file_length(SheetTimes& times, bool known, uint64_t frames);
bool finish_sheet(SheetTimes& times, TrackLength* completed);

// Lengths on the sheet beside the list's rows, one track at a time. A track differs when the two
// differ by more than 10 seconds (exactly 10 seconds is no difference); a track or a row without
// a length takes no part.
inline constexpr uint32_t length_tolerance_frames = 10 * frames_per_second;
struct LengthCheck {
  uint32_t compared = 0;
  uint32_t differing = 0;
  // The first track that differs (0 while none does) and its two lengths.
  uint32_t first_differing_track = 0;
  uint64_t first_sheet_frames = 0;
  uint32_t first_row_frames = 0;
};
void compare_lengths(LengthCheck& check, uint32_t track, const TrackLength& sheet,
                     bool row_has_length, uint32_t row_frames);
// Whether the list is another disc's: at least two tracks compared, at least two differ, and
// they are at least half of those compared. One odd track (a bonus at the end, a hidden track)
// is never enough.
bool is_another_disc(const LengthCheck& check);
