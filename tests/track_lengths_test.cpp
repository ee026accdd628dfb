/*
 * Tests the retitler's track-length code. It reads a list's lengths (m:ss or h:mm:ss) and a cue
 * sheet's times (mm:ss:ff) into frames, at 75 to the second, and writes frames back as a length.
 * It also works out each track's length from a sheet fed line by line, and compares those lengths
 * with a list's rows. A sheet is driven in a set order: each line goes through walk_line for its
 * role, then feed_sheet_line, which may hand out a completed length, and after a FILE line
 * tell_file_length gives that file's length; finish_sheet hands out what is left at the end.
 * SheetWalk and SheetTimes carry the state from line to line. The comparison gathers into a
 * LengthCheck through compare_lengths and is judged by is_another_disc.
 */
#include "retitler/track_lengths.h"

#include <gtest/gtest.h>

#include "testsupport/case_name.h"

#include <cstdint>
#include <string>
#include <vector>

#include "retitler/cue_lines.h"
#include "testsupport/memory_os.h"
#include "textio/line_file.h"

namespace {

// A cue time, mm:ss:ff, in frames.
constexpr int64_t at(int64_t minutes, int64_t seconds, int64_t frames) {
  // 75 frames to the second, so at(4, 12, 0) is (4 * 60 + 12) * 75 = 18900 and at(0, 2, 1) is 151.
  return (minutes * 60 + seconds) * 75 + frames;
}
// In a files list, -1 makes the run call tell_file_length with the length marked not known; in a
// lengths list it is what a track of unknown length is turned into.
constexpr int64_t unknown = -1;   // a length not known, a file's or a track's
// A file given this value gets no tell_file_length call at all, which is not the same as telling
// it unknown.
constexpr int64_t not_told = -2;  // a file whose length is never told

// Copies the line's text out so it can be compared and printed as a std::string.
std::string text(const ShortLine& line) {
  return std::string(text_of(line));
}

// ---- Lengths as text ----

struct TextCase {
  // A description of the case, used for its name.
  const char* what;
  std::string text;
  // Whether the text must be accepted.
  bool reads;
  // The frames expected when it reads; for a text that must not read it is not looked at.
  uint32_t frames;
};

// The list form is m:ss or h:mm:ss. The leading part has up to three digits, and every later part
// has exactly two digits and is below 60. Blanks and tabs may surround the text but not sit inside
// it, and only ASCII digits count. Frames always come out as whole seconds: "1:02:03" is at(62, 3,
// 0) = 3723 * 75 = 279225.
const TextCase track_length_cases[] = {
    {"m ss", "4:12", true, at(4, 12, 0)},
    {"mm ss", "12:34", true, at(12, 34, 0)},
    {"mmm ss", "123:45", true, at(123, 45, 0)},
    {"no time at all", "0:00", true, 0},
    {"leading zero minutes", "04:05", true, at(4, 5, 0)},
    {"h mm ss", "1:02:03", true, at(62, 3, 0)},
    {"one hour", "1:00:00", true, at(60, 0, 0)},
    {"hhh mm ss at the most", "999:59:59", true, at(999 * 60 + 59, 59, 0)},
    {"spaces around", "  4:12  ", true, at(4, 12, 0)},
    {"tabs around", "\t4:12\t", true, at(4, 12, 0)},
    {"seconds 60", "4:60", false, 0},
    {"seconds of one digit", "1:2", false, 0},
    {"seconds of three digits", "4:123", false, 0},
    {"five digits first", "12345:00", false, 0},
    {"four digits first", "1234:56", false, 0},
    {"minutes 60 with hours", "1:60:00", false, 0},
    {"seconds 60 with hours", "1:00:60", false, 0},
    {"four parts", "4:12:34:56", false, 0},
    {"a last part of one digit", "4:12:3", false, 0},
    {"no digits first", ":12", false, 0},
    {"a dot for a colon", "4.12", false, 0},
    {"a blank inside", "4 :12", false, 0},
    {"a blank after the colon", "4: 12", false, 0},
    {"text after", "4:12s", false, 0},
    {"a sign", "-4:12", false, 0},
    {"digits other than 0 to 9", "\xd9\xa4:12", false, 0},
    {"empty", "", false, 0},
    {"blanks only", " \t ", false, 0},
};

// One test per TextCase, each instance named from the case's description.
class TrackLengthText : public testing::TestWithParam<TextCase> {};

// The text goes to track_length_frames as it stands, surrounding blanks included.
TEST_P(TrackLengthText, ReadsOnlyAListsLengths) {
  const TextCase& c = GetParam();
  // Starts at a value no case expects, so a read that left frames unset would show; when the text
  // must not read, what frames holds afterwards is not checked.
  uint32_t frames = 12345;
  EXPECT_EQ(track_length_frames(c.text, &frames), c.reads);
  if (c.reads) {
    EXPECT_EQ(frames, c.frames);
  }
}

// The empty first argument leaves the instances without a prefix; CaseName is passed in gtest's
// slot for naming each instance.
INSTANTIATE_TEST_SUITE_P(, TrackLengthText, testing::ValuesIn(track_length_cases), CaseName());

// A sheet's time is mm:ss:ff. Minutes have one to three digits, seconds and frames exactly two.
// Seconds must be below 60 and frames below 75, so "00:00:74" is 74 frames while "00:00:75" fails.
// Blanks and tabs may surround the time.
const TextCase cue_time_cases[] = {
    {"zero", "00:00:00", true, 0},
    {"every part", "01:02:03", true, at(1, 2, 3)},
    {"frame 74", "00:00:74", true, 74},
    {"minutes of one digit", "5:00:74", true, at(5, 0, 74)},
    {"minutes of three digits at the most", "999:59:74", true, at(999, 59, 74)},
    {"blanks around", " \t01:02:03\t ", true, at(1, 2, 3)},
    {"frame 75", "00:00:75", false, 0},
    {"seconds 60", "00:60:00", false, 0},
    {"minutes of four digits", "1234:00:00", false, 0},
    {"two parts", "00:00", false, 0},
    {"frames of one digit", "00:00:0", false, 0},
    {"seconds of one digit", "00:0:00", false, 0},
    {"four parts", "0:00:00:00", false, 0},
    {"text after", "00:00:00x", false, 0},
    {"a blank inside", "00: 00:00", false, 0},
    {"empty", "", false, 0},
};

class CueTime : public testing::TestWithParam<TextCase> {};

// The same check as for the list form, with the sheet's reader in place of the list's.
TEST_P(CueTime, ReadsOnlyASheetsTimes) {
  const TextCase& c = GetParam();
  uint32_t frames = 12345;
  EXPECT_EQ(cue_time_frames(c.text, &frames), c.reads);
  if (c.reads) {
    EXPECT_EQ(frames, c.frames);
  }
}

INSTANTIATE_TEST_SUITE_P(, CueTime, testing::ValuesIn(cue_time_cases), CaseName());

struct WriteCase {
  const char* what;
  // The length handed to write_length, in 64 bits, so it can go beyond anything
  // track_length_frames reads back.
  uint64_t frames;
  // The text expected after what the line already held.
  std::string written;
};

// Frames are cut down to whole seconds, so 74 frames write as 0:00. Below an hour the form is
// m:ss, and from an hour on it is h:mm:ss, with the leading part unpadded. For 0xFFFFFFFF =
// 4294967295 frames: 57266230 whole seconds with 45 frames dropped, which is 15907 hours and 1030
// seconds, so 15907:17:10.
const WriteCase write_cases[] = {
    {"nothing", 0, "0:00"},
    {"74 frames are no second", 74, "0:00"},
    {"a second", 75, "0:01"},
    {"seconds rounded down", at(4, 59, 74), "4:59"},
    {"minutes and seconds", at(5, 40, 0), "5:40"},
    {"ten minutes", at(10, 5, 0), "10:05"},
    {"just under an hour", at(59, 59, 74), "59:59"},
    {"an hour", at(60, 0, 0), "1:00:00"},
    {"hours minutes and seconds", at(61, 1, 0), "1:01:01"},
    {"ten hours", at(600, 9, 0), "10:00:09"},
    {"the most a 32 bit count holds", 0xFFFFFFFFu, "15907:17:10"},
    {"the most a 64 bit count holds", ~uint64_t{0}, "68321274347072:24:48"},
};

class WriteLength : public testing::TestWithParam<WriteCase> {};

TEST_P(WriteLength, WritesItAsPeopleReadIt) {
  // The line starts with text already in it, to show that write_length appends after that text
  // rather than replacing it.
  ShortLine out = short_line("track 3: ");
  write_length(out, GetParam().frames);
  EXPECT_EQ(text(out), "track 3: " + GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(, WriteLength, testing::ValuesIn(write_cases), CaseName());

// What is written reads back as the length, down to the second.
TEST(WrittenLength, ReadsBackToTheSecond) {
  // Steps of 7 seconds up to four hours cross the switch from m:ss to h:mm:ss.
  for (uint32_t seconds = 0; seconds < 4 * 3600; seconds += 7) {
    // Adds seconds % 75 frames, 0 to 74, so each length has a part second that writing must drop.
    // For example, 3607 seconds gives 270525 + 7 frames, written 1:00:07 and read back as 270525.
    const uint32_t frames = seconds * 75 + seconds % 75;
    ShortLine out;
    write_length(out, frames);
    uint32_t read = 0;
    // Whatever write_length writes must be in the form track_length_frames accepts.
    ASSERT_TRUE(track_length_frames(text_of(out), &read)) << text(out);
    EXPECT_EQ(read, seconds * 75) << text(out);
  }
}

// ---- Track lengths on the sheet ----

// The sheet's track lengths as the run gets them: the sheet read line by line through a
// LineFile, walked from its first line, every line fed with its role, each file's length told
// after its FILE line (from `files`, in order), and what is left finished at the end. Each
// length is checked to come in order; `unknown` stands for a length not known.
std::vector<int64_t> sheet_lengths(const std::string& sheet, const std::vector<int64_t>& files) {
  MemoryOs memory;
  // The sheet is held in memory under the name the LineFile is bound to below.
  memory.files["album.cue"] = sheet;
  // Lives until the function returns, across the open, the reads and the close below.
  MemoryOsInUse in_use(memory);
  LineFile file;
  // The name is bound before open_input, which opens the file by that name.
  bind_name(file, short_line("album.cue"));
  open_input(file);
  // The walk gives each line its role and times turns roles and lines into lengths; both start
  // fresh for each sheet.
  SheetWalk walk;
  SheetTimes times;
  std::vector<int64_t> lengths;
  // Checks that lengths come out numbered 1, 2, 3 and so on, with none skipped or repeated, and
  // that an unknown length carries 0 frames; unknown lengths are stored as -1.
  auto take = [&lengths](const TrackLength& length) {
    EXPECT_EQ(length.track, lengths.size() + 1) << "tracks complete in order";
    if (!length.known) {
      EXPECT_EQ(length.frames, 0u);
    }
    lengths.push_back(length.known ? static_cast<int64_t>(length.frames) : unknown);
  };
  // Counts every FILE line seen, even past the end of files, so a sheet with more FILE lines than
  // given lengths fails the check after the loop.
  size_t files_told = 0;
  while (!at_end(file)) {
    // Each line is read from the LineFile and passed on as a ShortLine.
    const ShortLine line = read_line(file);
    const LineRole role = walk_line(walk, line);
    TrackLength completed;
    // The line is fed before its file's length is told, so a FILE line completes what it completes
    // with the lengths known up to then, and the new file's length comes after.
    if (feed_sheet_line(times, role, line, &completed)) take(completed);
    if (starts_file(role, line)) {
      // Past the end of files, a FILE line is treated as never told.
      const int64_t length = files_told < files.size() ? files[files_told] : not_told;
      ++files_told;
      if (length != not_told) {
        // An unknown length (-1) is told as not known, with 0 frames.
        tell_file_length(times, length >= 0, length >= 0 ? static_cast<uint64_t>(length) : 0);
      }
    }
  }
  // The reads must all have gone without an I/O error.
  EXPECT_EQ(take_io_code(), io_ok);
  close_file(file);
  EXPECT_EQ(files_told, files.size()) << "FILE lines";
  TrackLength completed;
  // What is left at the end is at most two lengths; calls counts those already taken, so a third
  // one fails the check.
  for (int calls = 0; finish_sheet(times, &completed); ++calls) {
    EXPECT_LT(calls, 2) << "finish_sheet hands out at most two";
    take(completed);
  }
  // Once finish_sheet has returned false, a further call must return false too.
  EXPECT_FALSE(finish_sheet(times, &completed)) << "once finished, it stays finished";
  // The number of lengths handed out must match the tracks SheetTimes counted.
  EXPECT_EQ(lengths.size(), times.tracks) << "every track has its length";
  return lengths;
}

// One sheet, the lengths told for its files, and the track lengths expected from it.
struct SheetCase {
  const char* what;
  std::string sheet;
  std::vector<int64_t> files;    // each FILE line's length, in order
  std::vector<int64_t> lengths;  // each track's
};

// tests/corpus/eac-single-file.cue, its lines (CR LF ends there, LF here)
const std::string eac_single_file = R"cue(REM GENRE Soundtrack
REM DATE 1991
REM DISCID EE074B12
REM COMMENT "ExactAudioCopy v0.99pb5"
PERFORMER "Zbigniew Preisner"
TITLE "The Double Life Of Veronika (La Double Vie De Veronique)"
FILE "Zbigniew Preisner - The Double Life Of Veronika (La Double Vie De Veronique).flac" WAVE
  TRACK 01 AUDIO
    TITLE "Weronika"
    PERFORMER "Zbigniew Preisner"
    INDEX 00 00:00:00
    INDEX 01 00:00:33
  TRACK 02 AUDIO
    TITLE "Veronique"
    PERFORMER "Zbigniew Preisner"
    INDEX 00 00:39:35
    INDEX 01 00:40:70
  TRACK 03 AUDIO
    TITLE "'Tu Viendras'"
    PERFORMER "Zbigniew Preisner"
    INDEX 00 01:05:43
    INDEX 01 01:07:13
  TRACK 04 AUDIO
    TITLE "L'Enfance"
    PERFORMER "Zbigniew Preisner"
    INDEX 00 03:44:60
    INDEX 01 03:46:28
  TRACK 05 AUDIO
    TITLE "Van Den Budenmayer Concerto En Mi Mineur (SBI 152) Version De 1978"
    PERFORMER "Zbigniew Preisner"
    INDEX 00 06:56:33
    INDEX 01 06:58:05
  TRACK 06 AUDIO
    TITLE "Veronique"
    PERFORMER "Zbigniew Preisner"
    INDEX 00 11:27:00
    INDEX 01 11:28:33
  TRACK 07 AUDIO
    TITLE "Solitude"
    PERFORMER "Zbigniew Preisner"
    INDEX 00 12:03:53
    INDEX 01 12:05:53
  TRACK 08 AUDIO
    TITLE "Les Marionnettes"
    PERFORMER "Zbigniew Preisner"
    INDEX 00 13:01:38
    INDEX 01 13:03:73
  TRACK 09 AUDIO
    TITLE "Theme 1re Transcription"
    PERFORMER "Zbigniew Preisner"
    INDEX 00 15:31:58
    INDEX 01 15:33:55
  TRACK 10 AUDIO
    TITLE "L'Enfance II"
    PERFORMER "Zbigniew Preisner"
    INDEX 00 16:28:33
    INDEX 01 16:29:65
  TRACK 11 AUDIO
    TITLE "Alexandre"
    PERFORMER "Zbigniew Preisner"
    INDEX 00 17:28:30
    INDEX 01 17:30:05
  TRACK 12 AUDIO
    TITLE "Alexandre II"
    PERFORMER "Zbigniew Preisner"
    INDEX 00 18:43:55
    INDEX 01 18:45:73
  TRACK 13 AUDIO
    TITLE "Theme 2e Transcription"
    PERFORMER "Zbigniew Preisner"
    INDEX 00 19:58:20
    INDEX 01 20:00:50
  TRACK 14 AUDIO
    TITLE "Concerto En Mi (Instrumentation Contemporaine No.1)"
    PERFORMER "Zbigniew Preisner"
    INDEX 00 20:54:40
    INDEX 01 20:57:03
  TRACK 15 AUDIO
    TITLE "Concerto En Mi (Instrumentation Contemporaine No.2)"
    PERFORMER "Zbigniew Preisner"
    INDEX 00 21:35:55
    INDEX 01 21:37:25
  TRACK 16 AUDIO
    TITLE "Concerto En Mi (Instrumentation Contemporaine No.3)"
    PERFORMER "Zbigniew Preisner"
    INDEX 00 22:51:05
    INDEX 01 22:53:13
  TRACK 17 AUDIO
    TITLE "Van Den Budenmayer Concerto En Mi Mineur (SBI 152) Version De 1802"
    PERFORMER "Zbigniew Preisner"
    INDEX 00 24:18:18
    INDEX 01 24:20:40
  TRACK 18 AUDIO
    TITLE "Generique De Fin"
    PERFORMER "Zbigniew Preisner"
    INDEX 00 29:40:30
    INDEX 01 29:41:55
)cue";

// tests/corpus/eac-multi-file-gaps.cue, its lines (CR LF ends there, LF here)
const std::string eac_multi_file_gaps = R"cue(REM GENRE Rock
REM DATE 1994
REM DISCID AA0E3F0C
REM COMMENT "ExactAudioCopy v0.99pb5"
CATALOG 0000000000000
PERFORMER "Voo Voo"
TITLE "Zaplacono"
FILE "01 - Czajnik.wav" WAVE
  TRACK 01 AUDIO
    TITLE "Czajnik"
    PERFORMER "Voo Voo"
    PREGAP 00:00:32
    INDEX 01 00:00:00
  TRACK 02 AUDIO
    TITLE "Posypalka"
    PERFORMER "Voo Voo"
    INDEX 00 05:43:03
FILE "02 - Posypalka.wav" WAVE
    INDEX 01 00:00:00
  TRACK 03 AUDIO
    TITLE "Lebosklon"
    PERFORMER "Voo Voo"
    INDEX 00 04:14:57
FILE "03 - Lebosklon.wav" WAVE
    INDEX 01 00:00:00
  TRACK 04 AUDIO
    TITLE "Swiat jednonozny"
    PERFORMER "Voo Voo"
    INDEX 00 03:48:10
FILE "04 - Swiat jednonozny.wav" WAVE
    INDEX 01 00:00:00
  TRACK 05 AUDIO
    TITLE "Na polu dzdzy"
    PERFORMER "Voo Voo"
    INDEX 00 03:40:15
FILE "05 - Na polu dzdzy.wav" WAVE
    INDEX 01 00:00:00
  TRACK 06 AUDIO
    TITLE "Grzmotolom I"
    PERFORMER "Voo Voo"
    INDEX 00 06:56:35
FILE "06 - Grzmotolom I.wav" WAVE
    INDEX 01 00:00:00
  TRACK 07 AUDIO
    TITLE "Joszko"
    PERFORMER "Voo Voo"
    INDEX 00 03:06:07
FILE "07 - Joszko.wav" WAVE
    INDEX 01 00:00:00
  TRACK 08 AUDIO
    TITLE "Gdy bede mial 65"
    PERFORMER "Voo Voo"
    INDEX 00 03:36:35
FILE "08 - Gdy bede mial 65.wav" WAVE
    INDEX 01 00:00:00
  TRACK 09 AUDIO
    TITLE "Nawyczkom nie"
    PERFORMER "Voo Voo"
    INDEX 00 05:32:38
FILE "09 - Nawyczkom nie.wav" WAVE
    INDEX 01 00:00:00
  TRACK 10 AUDIO
    TITLE "Lepiej sie dwoic"
    PERFORMER "Voo Voo"
    INDEX 00 03:47:40
FILE "10 - Lepiej sie dwoic.wav" WAVE
    INDEX 01 00:00:00
  TRACK 11 AUDIO
    TITLE "Grzmotolom II"
    PERFORMER "Voo Voo"
    INDEX 00 05:16:72
FILE "11 - Grzmotolom II.wav" WAVE
    INDEX 01 00:00:00
  TRACK 12 AUDIO
    TITLE "Ol Daldi"
    PERFORMER "Voo Voo"
    INDEX 00 07:03:30
FILE "12 - Ol Daldi.wav" WAVE
    INDEX 01 00:00:00
)cue";

// tests/corpus/flacon-multiwav-gaps-noncompliant.cue, its lines (CR LF ends there, LF here)
const std::string flacon_multiwav_gaps =
    R"cue(FILE "D:\MP3\Ripados\Rush\Signals\Rush - Signals - 01 - Subdivisions.wav" WAVE
  TRACK 01 AUDIO
    INDEX 01 00:00:00
  TRACK 02 AUDIO
    INDEX 00 05:33:45
FILE "D:\MP3\Ripados\Rush\Signals\Rush - Signals - 02 - The Analog Kid.wav" WAVE
    INDEX 01 00:00:00
  TRACK 03 AUDIO
    INDEX 00 04:47:32
FILE "D:\MP3\Ripados\Rush\Signals\Rush - Signals - 03 - Chemistry.wav" WAVE
    INDEX 01 00:00:00
  TRACK 04 AUDIO
    INDEX 00 04:57:18
FILE "D:\MP3\Ripados\Rush\Signals\Rush - Signals - 04 - Digital Man.wav" WAVE
    INDEX 01 00:00:00
  TRACK 05 AUDIO
    INDEX 00 06:20:53
FILE "D:\MP3\Ripados\Rush\Signals\Rush - Signals - 05 - The Weapon.wav" WAVE
    INDEX 01 00:00:00
  TRACK 06 AUDIO
    INDEX 00 06:23:12
FILE "D:\MP3\Ripados\Rush\Signals\Rush - Signals - 06 - New World Man.wav" WAVE
    INDEX 01 00:00:00
  TRACK 07 AUDIO
    INDEX 00 03:42:08
FILE "D:\MP3\Ripados\Rush\Signals\Rush - Signals - 07 - Losing It.wav" WAVE
    INDEX 01 00:00:00
  TRACK 08 AUDIO
    INDEX 00 04:52:20
FILE "D:\MP3\Ripados\Rush\Signals\Rush - Signals - 08 - Countdown.wav" WAVE
    INDEX 01 00:00:00)cue";

// Each file: its track, up to the next track's INDEX 00, and that track's gap; the last, its track.
const std::vector<int64_t> eac_multi_file_lengths = {
    at(5, 43, 3) + at(0, 2, 1),   at(4, 14, 57) + at(0, 2, 2), at(3, 48, 10) + at(0, 2, 3),
    at(3, 40, 15) + at(0, 2, 4),  at(6, 56, 35) + at(0, 2, 5), at(3, 6, 7) + at(0, 2, 6),
    at(3, 36, 35) + at(0, 2, 7),  at(5, 32, 38) + at(0, 2, 8), at(3, 47, 40) + at(0, 2, 9),
    at(5, 16, 72) + at(0, 2, 10), at(7, 3, 30) + at(0, 2, 11), at(6, 10, 0)};

// The same for the other sheet.
const std::vector<int64_t> flacon_multiwav_lengths = {
    at(5, 33, 45) + at(0, 2, 1), at(4, 47, 32) + at(0, 2, 2),
    at(4, 57, 18) + at(0, 2, 3), at(6, 20, 53) + at(0, 2, 4),
    at(6, 23, 12) + at(0, 2, 5), at(3, 42, 8) + at(0, 2, 6),
    at(4, 52, 20) + at(0, 2, 7), at(4, 45, 12)};

// Two decimal digits, for numbers 0 to 99 only: 7 gives "07".
std::string two_digits(int number) {
  return std::string(1, static_cast<char>('0' + number / 10)) +
         static_cast<char>('0' + number % 10);
}
// A FILE line for the given name, of type WAVE.
std::string file(const char* name) {
  return std::string("FILE \"") + name + "\" WAVE\n";
}
// A TRACK line with a two-digit number and a two-blank indent.
std::string track(int number) {
  return "  TRACK " + two_digits(number) + " AUDIO\n";
}
// An INDEX line; the time is passed through as written, so a case can give one that does not read.
std::string index(int number, const char* time) {
  return "    INDEX " + two_digits(number) + " " + time + "\n";
}
// A PREGAP line; the time is passed through unchecked, as for index.
std::string pregap(const char* time) {
  return std::string("    PREGAP ") + time + "\n";
}
// Album lines placed before any FILE line; they count for nothing in the lengths.
const std::string album = "PERFORMER \"Someone\"\nTITLE \"Some Album\"\n";

// Each track runs from its INDEX 01 to the next track's INDEX 01, adding the lengths of any files
// crossed, and a PREGAP belongs to the track before it. In "one file", starts at 0, 3:00:00 and
// 7:30:10 in a 10:00:00 file give 3:00:00, 4:30:10 and 10:00:00 - 7:30:10 = 2:29:65. In the PREGAP
// case, track 2's 00:02:05 goes to track 1, making 3:02:05.
const SheetCase sheet_cases[] = {
    {"one file",
     album + file("a") + track(1) + index(1, "00:00:00") + track(2) + index(1, "03:00:00") +
         track(3) + index(1, "07:30:10"),
     {at(10, 0, 0)},
     {at(3, 0, 0), at(4, 30, 10), at(2, 29, 65)}},
    {"INDEX 00 gaps in one file are in the difference of the INDEX 01 times",
     album + file("a") + track(1) + index(0, "00:00:00") + index(1, "00:00:33") + track(2) +
         index(0, "00:39:35") + index(1, "00:40:70") + track(3) + index(0, "01:05:43") +
         index(1, "01:07:13"),
     {at(2, 0, 0)},
     {at(0, 40, 37), at(0, 26, 18), at(0, 52, 62)}},
    {"a PREGAP is in the length of the track before it, the first track's in none",
     file("a") + track(1) + pregap("00:01:00") + index(1, "00:00:00") + track(2) +
         pregap("00:02:05") + index(1, "03:00:00"),
     {at(5, 0, 0)},
     {at(3, 2, 5), at(2, 0, 0)}},
    {"gaps appended, each track a file holding the next track s INDEX 00",
     file("a") + track(1) + index(1, "00:00:00") + track(2) + index(0, "04:00:00") + file("b") +
         index(1, "00:00:00") + track(3) + index(0, "03:00:00") + file("c") + index(1, "00:00:00"),
     {at(4, 2, 0), at(3, 1, 10), at(5, 0, 0)},
     {at(4, 2, 0), at(3, 1, 10), at(5, 0, 0)}},
    {"gaps prepended, each file starting with its track s INDEX 00",
     file("a") + track(1) + index(1, "00:00:00") + file("b") + track(2) + index(0, "00:00:00") +
         index(1, "00:02:00") + file("c") + track(3) + index(0, "00:00:00") + index(1, "00:01:50"),
     {at(4, 0, 0), at(3, 2, 0), at(5, 1, 50)},
     {at(4, 2, 0), at(3, 1, 50), at(5, 0, 0)}},
    {"gaps left out, a PREGAP in their place across a FILE line",
     file("a") + track(1) + index(1, "00:00:00") + file("b") + track(2) + pregap("00:02:00") +
         index(1, "00:00:00"),
     {at(4, 0, 0), at(3, 0, 0)},
     {at(4, 2, 0), at(3, 0, 0)}},
    {"a file between holding only the next track s pregap",
     file("a") + track(1) + index(1, "00:00:00") + track(2) + file("gap") + index(0, "00:00:00") +
         file("b") + index(1, "00:00:10"),
     {at(4, 0, 0), at(0, 2, 0), at(3, 0, 10)},
     {at(4, 2, 10), at(3, 0, 0)}},
    {"a file between holding only a pregap, the TRACK line after its FILE line",
     file("a") + track(1) + index(1, "00:00:00") + file("gap") + track(2) + index(0, "00:00:00") +
         file("b") + index(1, "00:00:00"),
     {at(4, 0, 0), at(0, 1, 5), at(3, 0, 0)},
     {at(4, 1, 5), at(3, 0, 0)}},
    {"a track starting inside its file runs to the file s end and on",
     file("a") + track(1) + index(1, "00:00:00") + track(2) + index(1, "02:00:00") + file("b") +
         track(3) + index(1, "00:00:00"),
     {at(5, 0, 0), at(4, 0, 0)},
     {at(2, 0, 0), at(3, 0, 0), at(4, 0, 0)}},
    {"a hidden track before the first is no track s",
     file("a") + track(1) + index(0, "00:00:00") + index(1, "02:00:00") + track(2) +
         index(1, "05:00:00"),
     {at(9, 0, 0)},
     {at(3, 0, 0), at(4, 0, 0)}},
    {"the last track runs to the end of its own file",
     file("a") + track(1) + index(1, "00:00:00") + file("b") + track(2) + index(1, "00:30:00"),
     {at(4, 0, 0), at(3, 0, 0)},
     {at(4, 30, 0), at(2, 30, 0)}},
    {"a file after the last track s INDEX 01 is that track s audio too",
     file("a") + track(1) + index(1, "00:00:00") + track(2) + index(1, "01:00:00") + file("b"),
     {at(4, 0, 0), at(3, 0, 0)},
     {at(1, 0, 0), at(6, 0, 0)}},
    {"a file of unknown length leaves only its last track unknown",
     file("a") + track(1) + index(1, "00:00:00") + track(2) + index(1, "03:00:00"),
     {unknown},
     {at(3, 0, 0), unknown}},
    {"an unknown file among known ones leaves its own track unknown",
     file("a") + track(1) + index(1, "00:00:00") + track(2) + index(0, "04:00:00") + file("b") +
         index(1, "00:00:00") + track(3) + index(0, "03:00:00") + file("c") + index(1, "00:00:00"),
     {at(4, 2, 0), unknown, at(5, 0, 0)},
     {at(4, 2, 0), unknown, at(5, 0, 0)}},
    {"an unknown file between leaves the track across it unknown",
     file("a") + track(1) + index(1, "00:00:00") + track(2) + file("gap") + index(0, "00:00:00") +
         file("b") + index(1, "00:00:00"),
     {at(4, 0, 0), unknown, at(3, 0, 0)},
     {unknown, at(3, 0, 0)}},
    {"a file whose length is never told is unknown",
     file("a") + track(1) + index(1, "00:00:00") + file("b") + track(2) + index(1, "00:00:00"),
     {not_told, at(3, 0, 0)},
     {unknown, at(3, 0, 0)}},
    {"a file shorter than where its track starts",
     file("a") + track(1) + index(1, "02:00:00") + file("b") + track(2) + index(1, "00:00:00"),
     {at(1, 0, 0), at(1, 0, 0)},
     {unknown, at(1, 0, 0)}},
    {"the last track starting past the end of its file",
     file("a") + track(1) + index(1, "00:00:00") + track(2) + index(1, "02:00:00"),
     {at(1, 0, 0)},
     {at(2, 0, 0), unknown}},
    {"a track without INDEX 01 and the one before it are unknown",
     file("a") + track(1) + index(1, "00:00:00") + track(2) + index(0, "03:00:00") + track(3) +
         index(1, "05:00:00") + track(4) + index(1, "07:00:00"),
     {at(9, 0, 0)},
     {unknown, unknown, at(2, 0, 0), at(2, 0, 0)}},
    {"two tracks in a row without INDEX 01",
     file("a") + track(1) + index(1, "00:00:00") + track(2) + track(3) + track(4) +
         index(1, "07:00:00"),
     {at(9, 0, 0)},
     {unknown, unknown, unknown, at(2, 0, 0)}},
    {"the last track without INDEX 01",
     file("a") + track(1) + index(1, "00:00:00") + track(2) + index(1, "03:00:00") + track(3),
     {at(9, 0, 0)},
     {at(3, 0, 0), unknown, unknown}},
    {"the first track without INDEX 01",
     file("a") + track(1) + index(0, "00:00:00") + track(2) + index(1, "03:00:00") + track(3) +
         index(1, "05:00:00"),
     {at(9, 0, 0)},
     {unknown, at(2, 0, 0), at(4, 0, 0)}},
    {"a single track without INDEX 01", file("a") + track(1), {at(9, 0, 0)}, {unknown}},
    {"a single track", file("a") + track(1) + index(1, "00:00:32"), {at(9, 0, 0)}, {at(8, 59, 43)}},
    {"no tracks", album + file("a"), {at(9, 0, 0)}, {}},
    {"an INDEX 01 time that does not read",
     file("a") + track(1) + index(1, "00:00:00") + track(2) + index(1, "03:00:75") + track(3) +
         index(1, "05:00:00"),
     {at(9, 0, 0)},
     {unknown, unknown, at(4, 0, 0)}},
    {"an INDEX 01 before the one of the track before",
     file("a") + track(1) + index(1, "03:00:00") + track(2) + index(1, "02:00:00"),
     {at(9, 0, 0)},
     {unknown, at(7, 0, 0)}},
    {"a PREGAP that does not read",
     file("a") + track(1) + index(1, "00:00:00") + track(2) + pregap("00:02") +
         index(1, "03:00:00"),
     {at(9, 0, 0)},
     {unknown, at(6, 0, 0)}},
    {"only the first INDEX 01 of a track and a PREGAP before it count",
     file("a") + track(1) + index(1, "00:00:00") + track(2) + index(1, "03:00:00") +
         index(1, "04:00:00") + pregap("00:05:00") + track(3) + index(1, "05:00:00"),
     {at(9, 0, 0)},
     {at(3, 0, 0), at(2, 0, 0), at(4, 0, 0)}},
    {"lines that are not INDEX 01 or PREGAP count for nothing",
     file("a") + track(1) + "    FLAGS DCP\n    ISRC ABCDE1234567\n" + index(1, "00:00:00") +
         "    POSTGAP 00:09:00\n" + track(2) +
         "    REM INDEX 01 01:00:00\n    REM PREGAP 00:05:00\n    INDEX 02 02:00:00\n"
         "    INDEX 010 02:30:00\n    INDEXES 01 02:40:00\n    PREGAPS 00:05:00\n"
         "    INDEX\n" +
         index(1, "03:00:00"),
     {at(9, 0, 0)},
     {at(3, 0, 0), at(6, 0, 0)}},
    {"INDEX 1 of one digit",
     file("a") + track(1) + "    INDEX 1 00:00:00\n" + track(2) + "    INDEX 1 03:00:00\n",
     {at(9, 0, 0)},
     {at(3, 0, 0), at(6, 0, 0)}},
    {"INDEX and PREGAP before the first track count for nothing",
     file("a") + index(1, "01:00:00") + pregap("00:05:00") + track(1) + index(1, "02:00:00"),
     {at(9, 0, 0)},
     {at(7, 0, 0)}},
    {"keywords in lower and mixed case",
     "file \"a\" wave\n  track 01 audio\n    index 01 00:00:00\n  Track 02 Audio\n"
     "    pregap 00:01:00\n    Index 01 03:00:00\nFile \"b\" Wave\n  tRaCk 03 aUdIo\n"
     "    iNdEx 01 00:00:00\n",
     {at(9, 0, 0), at(4, 0, 0)},
     {at(3, 1, 0), at(6, 0, 0), at(4, 0, 0)}},
    {"tab indents and tabs between words",
     "FILE \"a\" WAVE\n\tTRACK 01 AUDIO\n\t\tINDEX\t01\t00:00:00\n\tTRACK 02 AUDIO\n"
     "\t\tPREGAP\t00:01:00\n\t\tINDEX 01 03:00:00\t\n \tTRACK 03 AUDIO\n \t INDEX 01 05:00:00\n",
     {at(9, 0, 0)},
     {at(3, 1, 0), at(2, 0, 0), at(4, 0, 0)}},
    {"CR LF line ends",
     "FILE \"a\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n"
     "    INDEX 01 03:00:00\r\n",
     {at(9, 0, 0)},
     {at(3, 0, 0), at(6, 0, 0)}},
    {"a length past what a count holds is unknown",
     file("a") + track(1) + index(1, "00:00:00") + file("b") + file("c") + file("d") + track(2) +
         index(1, "00:00:00"),
     {INT64_MAX, INT64_MAX, INT64_MAX, at(3, 0, 0)},
     {unknown, at(3, 0, 0)}},
    {"a byte order mark before the first FILE line",
     "\xEF\xBB\xBF" + file("a") + track(1) + index(1, "00:00:00") + file("b") + track(2) +
         index(1, "00:00:00"),
     {at(4, 0, 0), at(3, 0, 0)},
     {at(4, 0, 0), at(3, 0, 0)}},
    {"album lines after the first FILE line",
     file("a") + album + track(1) + index(1, "00:00:00") + track(2) + index(1, "03:00:00"),
     {at(9, 0, 0)},
     {at(3, 0, 0), at(6, 0, 0)}},
    {"a FILE line before the first track s",
     album + file("intro") + file("a") + track(1) + index(1, "00:00:00") + track(2) +
         index(1, "03:00:00"),
     {at(1, 0, 0), at(9, 0, 0)},
     {at(3, 0, 0), at(6, 0, 0)}},
    // The real sheets: one file with INDEX 00 gaps, and one file a track with each next track's
    // gap appended to it (its INDEX 00 in the file before, its INDEX 01 at the start of its own).
    // The files' lengths are made up: each holds its track up to the next track's INDEX 00 and a
    // gap of two seconds and some frames after it.
    {"the corpus sheet of one file with INDEX 00 gaps",
     eac_single_file,
     {at(33, 53, 65)},
     {at(0, 40, 37), at(0, 26, 18), at(2, 39, 15), at(3, 11, 52), at(4, 30, 28), at(0, 37, 20),
      at(0, 58, 20), at(2, 29, 57), at(0, 56, 10), at(1, 0, 15), at(1, 15, 68), at(1, 14, 52),
      at(0, 56, 28), at(0, 40, 22), at(1, 15, 63), at(1, 27, 27), at(5, 21, 15), at(4, 12, 10)}},
    {"the corpus sheet of one file a track, the gaps appended, a PREGAP before track 1",
     eac_multi_file_gaps, eac_multi_file_lengths, eac_multi_file_lengths},
    {"the corpus sheet of one file a track, the gaps appended, no titles", flacon_multiwav_gaps,
     flacon_multiwav_lengths, flacon_multiwav_lengths},
};

// One test per SheetCase, each run through sheet_lengths with its own in-memory sheet.
class SheetLengths : public testing::TestWithParam<SheetCase> {};

// The whole vector is compared, so a missing, extra or misordered length fails as well as a wrong
// one.
TEST_P(SheetLengths, AreEveryTracksInOrder) {
  EXPECT_EQ(sheet_lengths(GetParam().sheet, GetParam().files), GetParam().lengths);
}

INSTANTIATE_TEST_SUITE_P(, SheetLengths, testing::ValuesIn(sheet_cases), CaseName());

// Each length comes out at the line that completes it: the next track's INDEX 01, or the TRACK
// line after a track that had none, or the end of the sheet.
TEST(SheetLengthStream, ComeOutAtTheLineThatCompletesThem) {
  const char* lines[] = {
      "FILE \"a\" WAVE",        // 0
      "  TRACK 01 AUDIO",       // 1
      "    INDEX 01 00:00:00",  // 2
      "  TRACK 02 AUDIO",       // 3
      "    INDEX 00 04:00:00",  // 4
      "FILE \"b\" WAVE",        // 5
      "    INDEX 01 00:00:00",  // 6: track 1
      "  TRACK 03 AUDIO",       // 7
      "  TRACK 04 AUDIO",       // 8: track 2, whose end never came
      "    INDEX 01 01:00:00",  // 9: track 3, without a start
  };
  // The line at which a length came out, -1 for finish_sheet, with the length's fields.
  struct Out {
    int line;
    uint32_t track;
    bool known;
    uint64_t frames;
  };
  std::vector<Out> out;
  SheetWalk walk;
  SheetTimes times;
  const uint64_t file_lengths[] = {at(4, 2, 0), at(3, 0, 0)};
  int files = 0;
  for (int i = 0; i < 10; ++i) {
    const ShortLine line = short_line(lines[i]);
    const LineRole role = walk_line(walk, line);
    TrackLength length;
    if (feed_sheet_line(times, role, line, &length))
      out.push_back({i, length.track, length.known, length.frames});
    // Feeding comes before telling here too, as in sheet_lengths.
    if (starts_file(role, line)) tell_file_length(times, true, file_lengths[files++]);
  }
  TrackLength length;
  while (finish_sheet(times, &length))
    out.push_back({-1, length.track, length.known, length.frames});
  const std::vector<Out> expected = {
      {6, 1, true, at(4, 2, 0)}, {8, 2, false, 0}, {9, 3, false, 0}, {-1, 4, true, at(2, 0, 0)}};
  // The sizes are asserted first so the loop below never reads past either vector.
  ASSERT_EQ(out.size(), expected.size());
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i].line, expected[i].line) << "length " << i;
    EXPECT_EQ(out[i].track, expected[i].track) << "length " << i;
    EXPECT_EQ(out[i].known, expected[i].known) << "length " << i;
    EXPECT_EQ(out[i].frames, expected[i].frames) << "length " << i;
  }
}

// A million tracks, a file each, every third with a PREGAP, fed as they are made: nothing is
// kept per track, and each length is its file's and the next track's PREGAP, in order.
TEST(SheetLengthStream, AMillionTracksOneFileEach) {
  constexpr uint32_t tracks = 1000000;
  // Each file is 1000 to 1996 frames long, varying with the track number.
  auto file_length = [](uint32_t track) { return uint64_t{1000} + track % 997; };
  // Every third track gets a PREGAP of 00:02:00, which is 150 frames.
  auto pregap_frames = [](uint32_t track) -> uint64_t { return track % 3 == 0 ? 150 : 0; };
  SheetWalk walk;
  SheetTimes times;
  uint32_t next = 1;
  // Counts every mismatch, so that one expectation covers all million tracks.
  uint32_t wrong = 0;
  auto take = [&](const TrackLength& length) {
    // A track's length is its own file plus the next track's PREGAP, and the last track has no
    // next. Track 2, for example, gets its file's 1002 frames plus track 3's 150, giving 1152.
    const uint64_t expected = file_length(next) + (next < tracks ? pregap_frames(next + 1) : 0);
    if (length.track != next || !length.known || length.frames != expected) ++wrong;
    ++next;
  };
  // Walks and feeds one line, hands any completed length to take, and returns the line's role so
  // that a FILE line can be checked.
  auto feed = [&](const ShortLine& line) {
    const LineRole role = walk_line(walk, line);
    TrackLength length;
    if (feed_sheet_line(times, role, line, &length)) take(length);
    return role;
  };
  for (uint32_t track = 1; track <= tracks; ++track) {
    // Each FILE line names a different file, "1.wav", "2.wav" and so on.
    ShortLine file_line = short_line("FILE \"");
    append_decimal(file_line, track);
    append(file_line, ".wav\" WAVE");
    // The role of a FILE line must make starts_file true; otherwise the line counts as wrong.
    if (!starts_file(feed(file_line), file_line)) ++wrong;
    // Told right after its FILE line is fed, in the same order as in sheet_lengths.
    tell_file_length(times, true, file_length(track));
    feed(short_line("  TRACK 01 AUDIO"));
    if (pregap_frames(track) != 0) feed(short_line("    PREGAP 00:02:00"));
    feed(short_line("    INDEX 01 00:00:00"));
  }
  TrackLength length;
  while (finish_sheet(times, &length))
    take(length);
  EXPECT_EQ(wrong, 0u);
  // next ends one past the last track, so each track came out exactly once.
  EXPECT_EQ(next, tracks + 1);
}

// A FILE line starts a file in any letter case, after leading blanks or tabs, or after a byte
// order mark. It does so under the roles header_end, album and other, but not under header. FLAGS
// and REM FILE lines never start a file.
TEST(StartsFile, IsTheWalksFileLine) {
  const struct {
    const char* line;
    LineRole role;
    bool starts;
  } cases[] = {
      {"FILE \"a.wav\" WAVE", LineRole::header_end, true},
      {"\xEF\xBB\xBF"
       "FILE \"a.wav\" WAVE",
       LineRole::header_end, true},
      {"  file \"a.wav\" wave", LineRole::album, true},
      {"\tFILE \"a.wav\" WAVE", LineRole::other, true},
      {"FLAGS DCP", LineRole::header_end, false},
      {"FLAGS DCP", LineRole::other, false},
      {"REM FILE", LineRole::other, false},
      {"FILE \"a.wav\" WAVE", LineRole::header, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(starts_file(c.role, short_line(c.line)), c.starts) << c.line;
}

// ---- The comparison ----

constexpr int64_t none = -1;  // a row without a length, or a track whose length is not known

// One comparison: the sheet's lengths and the list's rows, track by track, and what the
// LengthCheck must hold after them.
struct CompareCase {
  const char* what;
  std::vector<int64_t> sheet;
  std::vector<int64_t> rows;
  // Tracks where both sides had a length.
  uint32_t compared;
  uint32_t differing;
  // Zero when no track differs, as are first_sheet and first_row then.
  uint32_t first_track;
  int64_t first_sheet;
  int64_t first_row;
  // What is_another_disc must return.
  bool another_disc;
};

// Twelve lengths, from 2:02:00 to 6:06:00, each one different.
const std::vector<int64_t> twelve_tracks = {at(3, 0, 0), at(4, 1, 0), at(2, 2, 0),  at(5, 3, 0),
                                            at(3, 4, 0), at(4, 5, 0), at(6, 6, 0),  at(3, 7, 0),
                                            at(2, 8, 0), at(4, 9, 0), at(5, 10, 0), at(3, 11, 0)};
// Takes the vector by value, so the shared one stays as it is and a changed copy is returned.
std::vector<int64_t> with(std::vector<int64_t> lengths, size_t at_index, int64_t length) {
  lengths[at_index] = length;
  return lengths;
}

// Tracks differ when their lengths are more than 10 seconds (750 frames) apart: at(3, 10, 1)
// against at(3, 0, 0) is 751 apart and differs, while exactly 750 does not. In these cases
// is_another_disc is true just when at least two tracks differ and they are at least half of those
// compared: 2 of 4 and 3 of 5 refuse, 2 of 5 and 1 of 2 do not. A track of unknown length, or a
// row without one, is not compared.
const CompareCase compare_cases[] = {
    {"the same lengths", twelve_tracks, twelve_tracks, 12, 0, 0, 0, 0, false},
    {"exactly 10 seconds is no difference",
     {at(3, 0, 0), at(4, 10, 0)},
     {at(3, 10, 0), at(4, 0, 0)},
     2,
     0,
     0,
     0,
     0,
     false},
    {"10 seconds and a frame longer on the sheet",
     {at(3, 10, 1), at(4, 0, 0)},
     {at(3, 0, 0), at(3, 49, 74)},
     2,
     2,
     1,
     at(3, 10, 1),
     at(3, 0, 0),
     true},
    {"10 seconds and a frame longer in the list",
     {at(3, 0, 0), at(3, 49, 74)},
     {at(3, 10, 1), at(4, 0, 0)},
     2,
     2,
     1,
     at(3, 0, 0),
     at(3, 10, 1),
     true},
    {"two of two differing refuses",
     {at(3, 0, 0), at(4, 0, 0)},
     {at(4, 0, 0), at(3, 0, 0)},
     2,
     2,
     1,
     at(3, 0, 0),
     at(4, 0, 0),
     true},
    {"one odd track of many never refuses", twelve_tracks, with(twelve_tracks, 11, at(9, 0, 0)), 12,
     1, 12, at(3, 11, 0), at(9, 0, 0), false},
    {"one odd track of two never refuses",
     {at(3, 0, 0), at(4, 0, 0)},
     {at(3, 0, 0), at(9, 0, 0)},
     2,
     1,
     2,
     at(4, 0, 0),
     at(9, 0, 0),
     false},
    {"two of five do not refuse",
     {at(3, 0, 0), at(4, 0, 0), at(5, 0, 0), at(6, 0, 0), at(7, 0, 0)},
     {at(3, 0, 0), at(1, 0, 0), at(5, 0, 0), at(6, 0, 0), at(1, 0, 0)},
     5,
     2,
     2,
     at(4, 0, 0),
     at(1, 0, 0),
     false},
    {"two of four refuse",
     {at(3, 0, 0), at(4, 0, 0), at(5, 0, 0), at(6, 0, 0)},
     {at(3, 0, 0), at(1, 0, 0), at(5, 0, 0), at(1, 0, 0)},
     4,
     2,
     2,
     at(4, 0, 0),
     at(1, 0, 0),
     true},
    {"three of five refuse",
     {at(3, 0, 0), at(4, 0, 0), at(5, 0, 0), at(6, 0, 0), at(7, 0, 0)},
     {at(1, 0, 0), at(1, 0, 0), at(5, 0, 0), at(6, 0, 0), at(1, 0, 0)},
     5,
     3,
     1,
     at(3, 0, 0),
     at(1, 0, 0),
     true},
    {"one compared never refuses",
     {at(3, 0, 0), none},
     {at(9, 0, 0), at(9, 0, 0)},
     1,
     1,
     1,
     at(3, 0, 0),
     at(9, 0, 0),
     false},
    {"tracks of unknown length take no part",
     {none, none, at(3, 0, 0), at(4, 0, 0)},
     {at(1, 0, 0), at(1, 0, 0), at(3, 0, 0), at(4, 0, 0)},
     2,
     0,
     0,
     0,
     0,
     false},
    {"rows without a length take no part",
     {at(3, 0, 0), at(4, 0, 0), at(5, 0, 0), at(6, 0, 0)},
     {none, none, at(1, 0, 0), at(6, 0, 0)},
     2,
     1,
     3,
     at(5, 0, 0),
     at(1, 0, 0),
     false},
    {"nothing to compare", {none, at(4, 0, 0)}, {at(1, 0, 0), none}, 0, 0, 0, 0, 0, false},
    {"a zero length row is a length",
     {at(3, 0, 0), at(4, 0, 0)},
     {0, 0},
     2,
     2,
     1,
     at(3, 0, 0),
     0,
     true},
};

class LengthComparison : public testing::TestWithParam<CompareCase> {};

TEST_P(LengthComparison, CountsTracksThatDifferByMoreThanTenSeconds) {
  const CompareCase& c = GetParam();
  LengthCheck check;
  // Tracks are numbered from 1; rows go in as 32 bits and sheet lengths as 64.
  for (size_t i = 0; i < c.sheet.size(); ++i) {
    TrackLength sheet;
    sheet.track = static_cast<uint32_t>(i + 1);
    sheet.known = c.sheet[i] != none;
    sheet.frames = sheet.known ? static_cast<uint64_t>(c.sheet[i]) : 0;
    // A row of length 0 still counts as having a length, as the last case shows.
    const bool row_has_length = c.rows[i] != none;
    compare_lengths(check, sheet.track, sheet, row_has_length,
                    row_has_length ? static_cast<uint32_t>(c.rows[i]) : 0);
  }
  EXPECT_EQ(check.compared, c.compared);
  EXPECT_EQ(check.differing, c.differing);
  EXPECT_EQ(check.first_differing_track, c.first_track);
  EXPECT_EQ(check.first_sheet_frames, static_cast<uint64_t>(c.first_sheet));
  EXPECT_EQ(check.first_row_frames, static_cast<uint32_t>(c.first_row));
  EXPECT_EQ(is_another_disc(check), c.another_disc);
}

INSTANTIATE_TEST_SUITE_P(, LengthComparison, testing::ValuesIn(compare_cases), CaseName());

// A sheet length beyond 32 bits compares without wrapping round.
TEST(LengthCheckCounts, ASheetLengthBeyond32BitsComparesWhole) {
  LengthCheck check;
  // Track 1, known, 100 frames past what 32 bits hold.
  TrackLength sheet{1, true, uint64_t{0xFFFFFFFF} + 100};
  // These pass only if the full 64-bit sheet length is compared: cut to 32 bits, 0xFFFFFFFF + 100
  // would be 99 and would look far from 0xFFFFFFFF.
  compare_lengths(check, 1, sheet, true, 0xFFFFFFFF);
  EXPECT_EQ(check.compared, 1u);
  EXPECT_EQ(check.differing, 0u);  // 100 frames apart
  // 751 frames apart, one more than the 750 allowed, so this track differs and becomes the first
  // differing one.
  sheet.frames = uint64_t{0xFFFFFFFF} + 751;
  compare_lengths(check, 2, sheet, true, 0xFFFFFFFF);
  EXPECT_EQ(check.differing, 1u);
  EXPECT_EQ(check.first_differing_track, 2u);
  EXPECT_EQ(check.first_sheet_frames, uint64_t{0xFFFFFFFF} + 751);
}

}  // namespace
