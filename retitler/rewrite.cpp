#include "retitler/rewrite.h"

#include <cstring>
#include <string_view>

#include "retitler/cue_lines.h"
#include "retitler/encoding.h"
#include "retitler/guarded_io.h"
#include "retitler/track_list.h"

namespace {

constexpr std::string_view indent_step = "  ";  // what a track's lines add to its TRACK line's

// What a track holds, read ahead of its writing.
struct TrackAhead {
  bool has_title = false;
  bool has_performer = false;
  ShortLine indent;  // for a line put in after the TRACK line
};

// The old sheet's second reader, a track ahead of the writing one, walking it the same way.
struct Scout {
  LineFile& file;
  SheetWalk walk;
  bool on_track = false;   // it has read the next track's TRACK line
  ShortLine track_indent;  // that line's leading blanks
};

ShortLine leading_blanks_of(const ShortLine& line) {
  return short_line(text_head(text_of(line), static_cast<size_t>(leading_blanks(line))));
}

// Reads the scout's next line and walks it; notes a TRACK line's indent.
LineRole scout_line(Scout& scout, ShortLine& line) {
  line = read_guarded(scout.file);
  LineRole role = walk_line(scout.walk, line);
  scout.on_track = role == LineRole::track;
  if (scout.on_track) scout.track_indent = leading_blanks_of(line);
  return role;
}

// Reads the next track through, up to the TRACK line after it (or the end).
TrackAhead look_at_next_track(Scout& scout) {
  ShortLine line;
  while (!scout.on_track && !at_end_guarded(scout.file))
    scout_line(scout, line);  // to the first track's TRACK line
  TrackAhead ahead;
  // A line put in is indented like the track's next line when that one is indented deeper than
  // the TRACK line; else two spaces deeper than the TRACK line.
  ahead.indent = scout.track_indent;
  append(ahead.indent, indent_step);
  const int track_indent = scout.track_indent.length;
  scout.on_track = false;
  for (bool next_line = true; !at_end_guarded(scout.file); next_line = false) {
    LineRole role = scout_line(scout, line);
    if (role == LineRole::track) break;
    if (next_line && !is_file_line(line) && leading_blanks(line) > track_indent) {
      ahead.indent = leading_blanks_of(line);
    }
    ahead.has_title = ahead.has_title || role == LineRole::title;
    ahead.has_performer = ahead.has_performer || role == LineRole::performer;
  }
  return ahead;
}

// A row's title, or its performer and title when the disc's titles name their artists. Taken in
// place for each track, each value's own bytes only: a row is not copied whole again.
struct TrackText {
  ShortLine title;
  ShortLine performer;
};

void take_track_text(TrackText& text, const ListRow& row, const ListSurvey& list, bool split,
                     bool whole_characters) {
  take_title(text.title, row, list);
  assign(text.performer, text_of(row.performer));
  // A title or performer the list's line was cut inside ends before the character cut short.
  // (A quoted title ends at its closing quote, never at the cut.)
  if (whole_characters && row.ends_at_a_cut && !titles_are_quoted(list)) {
    text.title = without_cut_character(text.title);
  }
  if (whole_characters && row.performer_ends_at_a_cut) {
    text.performer = without_cut_character(text.performer);
  }
  if (!split || text.title.length == 0) return;
  std::string_view whole = text_of(text.title);
  size_t separator = artist_separator(text.title);
  if (separator == whole.size()) return;
  assign(text.performer, text_head(whole, separator));
  // The title's tail moves to its start: a copy forwards, from a later place to an earlier one.
  const std::string_view tail = text_tail(whole, separator + artist_separator_text.size());
  std::memmove(text.title.bytes, tail.data(), tail.size());
  text.title.length = static_cast<uint8_t>(tail.size());
}

// A line the rewrite builds: where it had to be cut, and the text is UTF-8, it ends before the
// character the cut split, so that the file stays UTF-8.
void write_built(LineFile& file, const ShortLine& line, bool whole_characters) {
  // Only a full line can have been cut; any other is written as it is, not copied.
  if (whole_characters && line.length == ShortLine::capacity) {
    return write_guarded(file, without_split_character(line));
  }
  write_guarded(file, line);
}

// A track's own title or PERFORMER line, rebuilt when there is a value for it. Inline where it
// is used: most such lines of most sheets are written as they are, as any other.
[[gnu::always_inline]] inline void write_rebuilt(
    LineFile& file, const ShortLine& line, const ShortLine& value,
    ShortLine (*rebuild)(const ShortLine&, std::string_view, bool*), bool whole) {
  if (value.length == 0) return write_guarded(file, line);
  bool rebuilt = false;
  const ShortLine written = rebuild(line, text_of(value), &rebuilt);
  // A line kept as it was is written as it was read.
  write_built(file, written, whole && rebuilt);
}

// A line put in for a track that has none, when there is a value for it.
void write_new(LineFile& file, const ShortLine& indent, const ShortLine& value,
               ShortLine (*build)(std::string_view, std::string_view), bool whole) {
  if (value.length > 0) write_built(file, build(text_of(indent), text_of(value)), whole);
}

}  // namespace

void copy_header(LineFile& backup, LineFile& new_sheet, SheetWalk& walk) {
  ShortLine line;
  while (read_next_guarded(backup, line)) {
    write_guarded(new_sheet, line);
    if (walk_line(walk, line) == LineRole::header_end) return;
  }
}

void rewrite_tracks(const RewriteFiles& files, const Survey& survey, SheetWalk& walk) {
  Scout scout{files.scout, {}, false, {}};
  ListRows rows = start_list_rows(survey.list.shape);
  const bool split = splits_artists(survey);
  const bool whole = cuts_whole_characters(survey);
  // Where every track's title line comes first, and its PERFORMER line is there in every track
  // or in none, the survey has said all there is to know ahead.
  const bool read_ahead = needs_reading_ahead(survey);
  TrackAhead known;
  known.has_title = true;
  known.has_performer = survey.sheet.tracks_with_performer != 0;
  TrackAhead read;                   // where the scout has read the track
  const TrackAhead* ahead = &known;  // what the track holds: the survey's word, or the scout's
  TrackText text;
  ShortLine line;
  while (read_next_guarded(files.backup, line)) {
    switch (walk_line(walk, line)) {
      case LineRole::track:
        write_guarded(files.new_sheet, line);
        if (read_ahead) {
          read = look_at_next_track(scout);
          ahead = &read;
        }
        take_track_text(text, next_row(rows, files.track_list), survey.list, split, whole);
        if (!ahead->has_title && text.title.length > 0) {
          write_new(files.new_sheet, ahead->indent, text.title, new_title_line, whole);
          if (!ahead->has_performer) {
            write_new(files.new_sheet, ahead->indent, text.performer, new_performer_line, whole);
          }
        }
        break;
      case LineRole::title:
        write_rebuilt(files.new_sheet, line, text.title, rebuild_title_line, whole);
        if (!ahead->has_performer && text.performer.length > 0) {
          write_new(files.new_sheet, leading_blanks_of(line), text.performer, new_performer_line,
                    whole);
        }
        break;
      case LineRole::performer:
        write_rebuilt(files.new_sheet, line, text.performer, rebuild_performer_line, whole);
        break;
      default:
        write_guarded(files.new_sheet, line);
        break;
    }
  }
}

void rewrite_sheet(const RewriteFiles& files, const Survey& survey) {
  SheetWalk walk;
  copy_header(files.backup, files.new_sheet, walk);
  rewrite_tracks(files, survey, walk);
}
