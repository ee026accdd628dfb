#include "retitler/track_lengths.h"

namespace {

constexpr std::string_view index_keyword = "INDEX";
constexpr std::string_view pregap_keyword = "PREGAP";
constexpr uint64_t most_frames = ~uint64_t{0};

bool is_digit(char byte) {
  return byte >= '0' && byte <= '9';
}

// Reads up to `most` digits at `at` into `*value`; how many there were.
size_t read_digits(std::string_view text, size_t at, size_t most, uint32_t* value) {
  size_t count = 0;
  uint32_t number = 0;
  while (count < most && at + count < text.size() && is_digit(text[at + count])) {
    number = number * 10 + static_cast<uint32_t>(text[at + count] - '0');
    ++count;
  }
  *value = number;
  return count;
}

// Reads ":" and exactly two digits at `*at`, no more than `highest`, and moves past them.
bool read_two_digit_part(std::string_view text, size_t* at, uint32_t highest, uint32_t* value) {
  if (*at >= text.size() || text[*at] != ':') return false;
  if (read_digits(text, *at + 1, 2, value) != 2 || *value > highest) return false;
  *at += 3;
  return true;
}

// A time of three parts or, where allowed, two: 1 to 3 digits, then ":" and two digits, each
// part no more than its highest; the parts read and how many there were (0 when the text is not
// one). The text is trimmed of blanks first.
struct TimeParts {
  uint32_t values[3] = {};
  int count = 0;
};
TimeParts read_time(std::string_view text, const uint32_t (&highest)[2], bool two_allowed) {
  text = trimmed(text);
  TimeParts parts;
  size_t at = read_digits(text, 0, 3, &parts.values[0]);
  if (at == 0) return parts;
  int count = 1;
  while (count < 3 && read_two_digit_part(text, &at, highest[count - 1], &parts.values[count]))
    ++count;
  bool whole = at == text.size() && (count == 3 || (count == 2 && two_allowed));
  parts.count = whole ? count : 0;
  return parts;
}

void append_two_digits(ShortLine& out, uint64_t value) {
  append(out, static_cast<char>('0' + value / 10));
  append(out, static_cast<char>('0' + value % 10));
}

bool add_frames(uint64_t frames, uint64_t more, uint64_t* sum) {
  if (more > most_frames - frames) return false;
  *sum = frames + more;
  return true;
}

// A sheet line's first word and the rest of it, blanks trimmed.
struct Keyword {
  std::string_view word;
  std::string_view rest;
};
Keyword keyword_of(const ShortLine& line) {
  std::string_view text = text_tail(text_of(line), static_cast<size_t>(leading_blanks(line)));
  size_t end = 0;
  while (end < text.size() && !is_blank(text[end]))
    ++end;
  return {text_head(text, end), trimmed(text_tail(text, end))};
}

// The rest of an INDEX line, "01 00:00:00": whether its number is 1 (01, or 1), and the text of
// its time.
bool is_index_one(std::string_view rest, std::string_view* time) {
  uint32_t number = 0;
  size_t digits = read_digits(rest, 0, 2, &number);
  if (digits == 0 || number != 1 || (digits < rest.size() && !is_blank(rest[digits]))) {
    return false;
  }
  *time = text_tail(rest, digits);
  return true;
}

bool hand_out(SheetTimes& times, bool known, uint64_t frames, TrackLength* completed) {
  completed->track = ++times.completed;
  completed->known = known;
  completed->frames = known ? frames : 0;
  return true;
}

// Whether the next length to hand out is a track before the one read now, which waits for this
// track's INDEX 01. It is not while the first track's own INDEX 01 has not come.
bool previous_track_waits(const SheetTimes& times) {
  return times.completed + 1 < times.tracks;
}

bool start_track(SheetTimes& times, TrackLength* completed) {
  bool handed = false;
  if (times.tracks > 0 && !times.track_started) {
    // The track before this one had no INDEX 01: neither its length nor the one before it that
    // waited for that INDEX 01 can be known.
    if (previous_track_waits(times)) handed = hand_out(times, false, 0, completed);
    times.counting = false;
  }
  ++times.tracks;
  times.track_started = false;
  return handed;
}

// The file read until now ends: a length still counting takes the rest of it.
void end_file(SheetTimes& times) {
  if (times.counting) {
    times.counting =
        times.file_length_known && times.file_length >= times.counted_from &&
        add_frames(times.counted, times.file_length - times.counted_from, &times.counted);
    times.counted_from = 0;
  }
  times.file_length_known = false;
  times.file_length = 0;
}

// A PREGAP before this track's INDEX 01 is silence on the disc before that point: the previous
// track's. The first track's own adds to nothing: nothing counts before its INDEX 01.
void add_pregap(SheetTimes& times, std::string_view time) {
  if (!times.counting) return;
  uint32_t frames = 0;
  times.counting =
      cue_time_frames(time, &frames) && add_frames(times.counted, frames, &times.counted);
}

bool start_index_one(SheetTimes& times, std::string_view time, TrackLength* completed) {
  times.track_started = true;
  uint32_t at = 0;
  const bool readable = cue_time_frames(time, &at);
  bool handed = false;
  if (previous_track_waits(times)) {
    uint64_t frames = 0;
    bool known = times.counting && readable && at >= times.counted_from &&
                 add_frames(times.counted, at - times.counted_from, &frames);
    handed = hand_out(times, known, frames, completed);
  }
  times.counting = readable;
  times.counted = 0;
  times.counted_from = at;
  return handed;
}

}  // namespace

bool track_length_frames(std::string_view text, uint32_t* frames) {
  const TimeParts parts = read_time(text, {59, 59}, true);
  if (parts.count == 0) return false;
  const uint32_t* part = parts.values;
  const uint32_t seconds =
      parts.count == 2 ? part[0] * 60 + part[1] : (part[0] * 60 + part[1]) * 60 + part[2];
  *frames = seconds * frames_per_second;
  return true;
}

bool cue_time_frames(std::string_view text, uint32_t* frames) {
  const TimeParts parts = read_time(text, {59, frames_per_second - 1}, false);
  if (parts.count == 0) return false;
  const uint32_t* part = parts.values;
  *frames = (part[0] * 60 + part[1]) * frames_per_second + part[2];
  return true;
}

void write_length(ShortLine& out, uint64_t frames) {
  const uint64_t seconds = frames / frames_per_second;
  const uint64_t hours = seconds / 3600;
  if (hours > 0) {
    append_decimal(out, hours);
    append(out, ':');
    append_two_digits(out, seconds / 60 % 60);
  } else {
    append_decimal(out, seconds / 60);
  }
  append(out, ':');
  append_two_digits(out, seconds % 60);
}

bool starts_file(LineRole role, const ShortLine& line) {
  switch (role) {
    case LineRole::header_end:
      return is_file_line(past_byte_order_mark(line));
    case LineRole::album:
    case LineRole::other:
      return is_file_line(line);
    default:
      return false;
  }
}

bool feed_sheet_line(SheetTimes& times, LineRole role, const ShortLine& line,
                     TrackLength* completed) {
  if (role == LineRole::track) return start_track(times, completed);
  if (starts_file(role, line)) {
    end_file(times);
    return false;
  }
  // Only a track's INDEX 01 and a PREGAP before it count (lines before the first TRACK line are
  // no track's); a second INDEX 01 changes nothing.
  if (times.tracks == 0 || times.track_started) return false;
  const Keyword keyword = keyword_of(line);
  std::string_view time;
  if (equals_in_either_case(keyword.word, index_keyword) && is_index_one(keyword.rest, &time)) {
    return start_index_one(times, time, completed);
  }
  if (equals_in_either_case(keyword.word, pregap_keyword)) add_pregap(times, keyword.rest);
  return false;
}

void tell_file_length(SheetTimes& times, bool known, uint64_t frames) {
  times.file_length_known = known;
  times.file_length = known ? frames : 0;
}

bool finish_sheet(SheetTimes& times, TrackLength* completed) {
  if (times.completed >= times.tracks) return false;
  if (previous_track_waits(times)) {
    // The last track has no INDEX 01: the one before it waited for it in vain, and it has none.
    times.counting = false;
    return hand_out(times, false, 0, completed);
  }
  uint64_t frames = 0;
  const bool known = times.track_started && times.counting && times.file_length_known &&
                     times.file_length >= times.counted_from &&
                     add_frames(times.counted, times.file_length - times.counted_from, &frames);
  return hand_out(times, known, frames, completed);
}

void compare_lengths(LengthCheck& check, uint32_t track, const TrackLength& sheet,
                     bool row_has_length, uint32_t row_frames) {
  if (!sheet.known || !row_has_length) return;
  ++check.compared;
  const uint64_t difference =
      sheet.frames > row_frames ? sheet.frames - row_frames : row_frames - sheet.frames;
  if (difference <= length_tolerance_frames) return;
  if (check.differing++ == 0) {
    check.first_differing_track = track;
    check.first_sheet_frames = sheet.frames;
    check.first_row_frames = row_frames;
  }
}

bool is_another_disc(const LengthCheck& check) {
  return check.compared >= 2 && check.differing >= 2 &&
         uint64_t{check.differing} * 2 >= check.compared;
}
