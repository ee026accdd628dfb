/*
 * Reads both inputs through before the rewrite: survey_inputs surveys the list, then walks the
 * sheet line by line, counting tracks, title and PERFORMER lines and scanning each line's text
 * kind. Given enough list lengths, a second list reader supplies a row for each track as
 * SheetTimes completes it. fit_of and the later predicates turn the counts into the rewrite's
 * choices.
 */
#include "retitler/survey.h"

#include <string_view>

#include "retitler/audio_file.h"
#include "retitler/cue_lines.h"
#include "retitler/guarded_io.h"

namespace {

bool names_various_artists(std::string_view performer) {
  return equals_in_either_case(performer, "Various") ||
         equals_in_either_case(performer, "Various Artists") ||
         equals_in_either_case(performer, "VA");
}

}  // namespace

SheetSurvey survey_sheet(LineFile& sheet, ListRows* rows, LineFile* list) {
  SheetSurvey survey;
  SheetWalk walk;
  SheetTimes times;
  TrackLength track;
  // Each track's length, as it completes, beside its row's.
  auto compare = [&] {
    const ListRow& row = next_row(*rows, *list);
    compare_lengths(survey.lengths, track.track, track, row.has_length, row.length);
  };
  bool first_line = true;
  LineRole previous = LineRole::header;
  ShortLine line;
  while (read_next_guarded(sheet, line)) {
    if (first_line) survey.text.marked_utf8 = starts_with_byte_order_mark(line);
    first_line = false;
    scan_text_kind(survey.text, text_of(line), line.length == ShortLine::capacity);
    const LineRole role = walk_line(walk, line);
    if (rows != nullptr) {
      // The FILE line is fed before its length is told: end_file closes the previous file with the
      // old length, and the new length is set only afterwards.
      if (feed_sheet_line(times, role, line, &track)) compare();
      if (starts_file(role, line)) {
        uint64_t frames = 0;
        const bool known = audio_file_frames(sheet.name, line, &frames);
        tell_file_length(times, known, frames);
      }
    }
    // previous starts as header, so a title on the sheet's first line counts for no track.
    if (role == LineRole::title && previous == LineRole::track) ++survey.tracks_titled_first;
    previous = role;
    switch (role) {
      case LineRole::track:
        ++survey.tracks;
        break;
      case LineRole::performer:
        survey.compilation = true;
        ++survey.tracks_with_performer;
        break;
      case LineRole::header:
      case LineRole::album:
        // At header or album level, only a PERFORMER of Various, Various Artists or VA, in any
        // ASCII case, marks a compilation.
        if (is_performer_line(line) && names_various_artists(line_value(line))) {
          survey.compilation = true;
        }
        break;
      default:
        break;
    }
  }
  if (rows != nullptr) {
    while (finish_sheet(times, &track))
      compare();
  }
  return survey;
}

Survey survey_inputs(LineFile& sheet, LineFile& track_list, bool check_lengths) {
  Survey survey;
  survey.list = survey_list(track_list);
  // Lengths can tell another disc's list only where at least two rows give theirs.
  if (!check_lengths || survey.list.lengths < 2 || !survey.list.lengths_usable) {
    survey.sheet = survey_sheet(sheet);
    return survey;
  }
  LineFile list_again;  // the list's rows a second time, beside the tracks: no call of its own
  open_second_reader(track_list, list_again);
  guard_io();
  ListRows rows = start_list_rows_with_lengths(survey.list);
  survey.sheet = survey_sheet(sheet, &rows, &list_again);
  close_file(list_again);
  guard_io();
  return survey;
}

Fit fit_of(const Survey& survey) {
  // Checks run in a fixed order, and the first that fails decides: a sheet with no tracks is
  // counts_differ even against an empty list.
  if (survey.sheet.tracks == 0 || survey.list.rows != survey.sheet.tracks) {
    return Fit::counts_differ;
  }
  if (survey.list.out_of_order) return Fit::record_out_of_order;
  if (survey.list.titled_rows > 0 && survey.list.links == survey.list.titled_rows) {
    return Fit::links;
  }
  TextKind list = text_kind(survey.list.text), sheet = text_kind(survey.sheet.text);
  bool one_of_each = (list == TextKind::utf8 && sheet == TextKind::eight_bit) ||
                     (list == TextKind::eight_bit && sheet == TextKind::utf8);
  if (one_of_each) return Fit::kinds_differ;
  // For example, 2 tracks differing out of 4 compared gives lengths_differ; 2 out of 5 does not.
  return is_another_disc(survey.sheet.lengths) ? Fit::lengths_differ : Fit::fits;
}

bool needs_reading_ahead(const Survey& survey) {
  const SheetSurvey& sheet = survey.sheet;
  // With 10 tracks and 9 titled first, the rewrite must read ahead; with all 10 titled first, it
  // must only when performers are written and some but not all tracks have a PERFORMER line.
  if (sheet.tracks_titled_first != sheet.tracks) return true;
  return writes_performers(survey) && sheet.tracks_with_performer != 0 &&
         sheet.tracks_with_performer != sheet.tracks;
}

bool splits_artists(const Survey& survey) {
  const ListSurvey& list = survey.list;
  return survey.sheet.compilation && list.performers == 0 && list.titled_rows > 0 &&
         list.artist_titles == list.titled_rows;
}

bool writes_performers(const Survey& survey) {
  return survey.list.performers > 0 || splits_artists(survey);
}

bool cuts_whole_characters(const Survey& survey) {
  return text_kind(survey.sheet.text) != TextKind::eight_bit &&
         text_kind(survey.list.text) != TextKind::eight_bit;
}
