// Track lengths, end to end: each track's length on the sheet (from its INDEX 01 to the next
// track's, and to the end of its audio file, whose length the file's header gives) beside the
// length the track list gives its row. A list whose lengths say it is another disc's is refused
// with 65 before anything is touched, saying which track differs and how to take the list all
// the same (--ignore-lengths).
//
// The audio files are the encoders' own (tests/audio) or written here as their formats lay them
// out; each case says, in CD frames (75 a second), how long each track is by its own account,
// and the tool must agree with it to the second. Then: when the lengths say another disc (the
// threshold, one odd track, each shape of list), how a header is read (the faults build's log of
// calls), the two real freedb records on images of their own discs and of each other's, and the
// words and --ignore-lengths.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "testsupport/case_name.h"
#include "testsupport/reference_model.h"

namespace end_to_end {
namespace {

namespace words = messages::words;

constexpr uint64_t second = 75;  // CD frames
constexpr uint64_t minute = 60 * second;
constexpr uint64_t unknown = UINT64_MAX;
constexpr uint64_t raw_frame_bytes = 2352;  // 588 stereo samples of 16 bits
constexpr uint64_t samples_a_frame = 588;
constexpr uint32_t cd_rate = 44100;

// ---- Audio files as their formats lay them out ----------------------------------------------

std::string little_endian(uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i)
    out += static_cast<char>(value >> (8 * i) & 0xFF);
  return out;
}
std::string big_endian(uint64_t value, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i)
    out += static_cast<char>(value >> (8 * i) & 0xFF);
  return out;
}

// The fmt chunk of 16-bit stereo PCM at 44,100 Hz.
std::string cd_format_chunk() {
  return "fmt " + little_endian(16, 4) + little_endian(1, 2) + little_endian(2, 2) +
         little_endian(cd_rate, 4) + little_endian(cd_rate * 4, 4) + little_endian(4, 2) +
         little_endian(16, 2);
}

// A WAV file of `frames` CD frames and `part_bytes` more, with a LIST chunk of odd size (and its
// pad byte) between fmt and data. `data_size` is what its data chunk says; by default the bytes
// it holds.
std::string wav_bytes(uint64_t frames, uint64_t part_bytes = 0, uint64_t data_size = unknown) {
  const uint64_t held = frames * raw_frame_bytes + part_bytes;
  if (data_size == unknown) data_size = held;
  const std::string list = "LIST" + little_endian(5, 4) + "INFOx" + std::string(1, '\0');
  return "RIFF" + little_endian(4 + 24 + list.size() + 8 + held, 4) + "WAVE" + cd_format_chunk() +
         list + "data" + little_endian(data_size, 4) + std::string(held, '\0');
}

// An RF64 file: its data chunk's size in the ds64 chunk, 0xFFFFFFFF where RIFF keeps it.
std::string rf64_bytes(uint64_t frames) {
  const uint64_t held = frames * raw_frame_bytes;
  const std::string ds64 = "ds64" + little_endian(28, 4) + little_endian(4 + 36 + 24 + held, 8) +
                           little_endian(held, 8) + little_endian(held / 4, 8) +
                           little_endian(0, 4);
  return "RF64" + little_endian(0xFFFFFFFF, 4) + "WAVE" + ds64 + cd_format_chunk() + "data" +
         little_endian(0xFFFFFFFF, 4) + std::string(held, '\0');
}

// fLaC and a STREAMINFO block, the last, of a stereo 16-bit stream of `samples` at `rate`.
std::string flac_header(uint64_t samples, uint64_t rate = cd_rate) {
  return "fLaC" + big_endian(0x80, 1) + big_endian(34, 3) + big_endian(4096, 2) +
         big_endian(4096, 2) + big_endian(0, 3) + big_endian(0, 3) +
         big_endian(rate << 44 | uint64_t{1} << 41 | uint64_t{15} << 36 | samples, 8) +
         std::string(16, '\0');
}
// A FLAC file of `frames` CD frames and a part frame more, which is no frame.
std::string flac_bytes(uint64_t frames) {
  return flac_header(frames * samples_a_frame + samples_a_frame / 2);
}

// Monkey's Audio from 3.98 on: APE_DESCRIPTOR (its own size and the header's, the sizes of the
// seek table, the WAV header, the frames (two words) and the terminating data, and an MD5) and
// APE_HEADER, for `frames` CD frames.
std::string ape_bytes(uint64_t frames, uint16_t version = 3990) {
  const uint64_t blocks_a_frame = 73728, samples = frames * samples_a_frame;
  const uint64_t total_frames = (samples + blocks_a_frame - 1) / blocks_a_frame;
  const uint64_t final_frame_blocks = samples - (total_frames - 1) * blocks_a_frame;
  const std::string descriptor = "MAC " + little_endian(version, 2) + little_endian(0, 2) +
                                 little_endian(52, 4) + little_endian(24, 4) +
                                 std::string(5 * 4, '\0') + std::string(16, '\0');
  return descriptor + little_endian(2000, 2) + little_endian(0, 2) +
         little_endian(blocks_a_frame, 4) + little_endian(final_frame_blocks, 4) +
         little_endian(total_frames, 4) + little_endian(16, 2) + little_endian(2, 2) +
         little_endian(cd_rate, 4);
}

// An ID3v2.4 tag of `size` bytes of padding, as a tagger puts it before the audio.
std::string id3_tag(uint32_t size) {
  std::string tag = "ID3" + std::string{4, 0, 0};
  for (int shift = 21; shift >= 0; shift -= 7)
    tag += static_cast<char>(size >> shift & 0x7F);
  return tag + std::string(size, '\0');
}

// An MP3 file: an ID3v2 tag, then MPEG-1 Layer III frames of 128 kbit/s at 44,100 Hz.
std::string mp3_bytes() {
  std::string bytes = id3_tag(100);
  for (int i = 0; i < 20; ++i)
    bytes += std::string("\xFF\xFB\x90\x64", 4) + std::string(413, '\0');
  return bytes;
}

// A raw CD image of `frames` frames and `part_bytes` more.
std::string raw_bytes(uint64_t frames, uint64_t part_bytes = 0) {
  return std::string(frames * raw_frame_bytes + part_bytes, '\0');
}

// A file the encoders wrote (tests/audio/README.md says how); empty when it cannot be read.
std::string encoded(const std::string& file) {
  return read_file(std::string(BRENVIK_TEST_AUDIO) + "/" + file);
}

// ---- Sheets and lists ------------------------------------------------------------------------

// A sheet of two tracks in one file: the first from 00:00:00, the second from `second_at` to
// the end of the file.
std::string two_tracks(const std::string& file_line, const std::string& second_at) {
  return "PERFORMER \"Band\"\r\nTITLE \"Album\"\r\n" + file_line +
         "\r\n  TRACK 01 AUDIO\r\n    TITLE \"Track 01\"\r\n    INDEX 01 00:00:00\r\n"
         "  TRACK 02 AUDIO\r\n    TITLE \"Track 02\"\r\n    INDEX 01 " +
         second_at + "\r\n";
}

// A length as a track list writes it: m:ss, or h:mm:ss from an hour on; the seconds rounded
// down, as a disc page rounds them.
std::string length_text(uint64_t frames) {
  const uint64_t seconds = frames / second;
  char text[48];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu",
                  static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned long long>(seconds / 60 % 60),
                  static_cast<unsigned long long>(seconds % 60));
  } else {
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60));
  }
  return text;
}

// A disc page's list for tracks of these lengths, each `over[i]` longer, in whole seconds. A
// track whose length is unknown gets one far from any of them: it must take no part.
std::string list_for(const std::vector<uint64_t>& lengths, const std::vector<uint64_t>& over) {
  std::string list;
  for (size_t i = 0; i < lengths.size(); ++i) {
    const std::string length =
        lengths[i] == unknown ? "1:04:12" : length_text(lengths[i] / second * second + over[i]);
    list += std::to_string(i + 1) + ".\t" + length + "\tTitle " + std::to_string(i + 1) + "\r\n";
  }
  return list;
}
std::string list_for(const std::vector<uint64_t>& lengths, uint64_t over) {
  return list_for(lengths, std::vector<uint64_t>(lengths.size(), over));
}

// The line that refuses a list whose lengths are another disc's.
std::string misfit_lengths(size_t differing, size_t compared, const std::string& sheet) {
  return filled(messages::misfit_lengths, {{"differing", std::to_string(differing)},
                                           {"compared", std::to_string(compared)},
                                           {"sheet", sheet},
                                           {"list", "freedb.txt"}});
}

// The folder's files as expected: audio files are compared without printing their megabytes.
void expect_files(const Files& after, const Files& expected) {
  ASSERT_EQ(after.size(), expected.size());
  for (const auto& [name, bytes] : expected) {
    SCOPED_TRACE(name);
    ASSERT_EQ(after.count(name), 1u);
    if (bytes.size() < 2000) {
      EXPECT_EQ(after.at(name), bytes);
    } else {
      EXPECT_TRUE(after.at(name) == bytes) << "the file's " << bytes.size() << " bytes changed";
    }
  }
}

// Runs the tool on `sheet_name` in a folder holding `before` (the list among it), with the
// arguments before the sheet's name; checks that it did not hang, and hands back the run and
// what the folder holds afterwards.
struct Outcome {
  ToolRun run;
  Files after;
};
Outcome run_in(const Files& before, const std::string& tool, const std::string& sheet_name,
               const std::vector<std::string>& options = {}) {
  Scratch scratch(before);
  std::vector<std::string> arguments = options;
  arguments.push_back(sheet_name);
  RunOptions run_options;
  run_options.timeout_seconds = 60;
  Outcome outcome{scratch.run_with(tool, arguments, run_options), scratch.files()};
  EXPECT_NE(outcome.run.exit_code, 1000 + 14) << "it hung";
  return outcome;
}

// A run that retitled the sheet with the list's titles (the new sheet `retitled`, by default
// the plain account's), and touched nothing else.
void expect_retitled(const Outcome& outcome, const Files& before, const std::string& sheet_name,
                     const std::string& retitled = "") {
  EXPECT_EQ(outcome.run.output, all_ok);
  EXPECT_EQ(outcome.run.exit_code, 0);
  Files expected = before;
  expected[sheet_name] = !retitled.empty()
                             ? retitled
                             : reference::new_sheet(before.at(sheet_name), before.at("freedb.txt"));
  expected[sheet_name + ".bak"] = before.at(sheet_name);
  expect_files(outcome.after, expected);
}

// The new sheet as the run with --ignore-lengths writes it.
std::string retitled_ignoring_lengths(const Files& before, const std::string& sheet_name) {
  return reference::retitle(before.at(sheet_name), before.at("freedb.txt"), sheet_name,
                            reference::no_file_known, false)
      .new_sheet;
}

// A run that refused the list with `refusal` and touched nothing.
void expect_refused(const Outcome& outcome, const Files& before, const std::string& refusal) {
  EXPECT_EQ(outcome.run.output, lines({opened, refusal}));
  EXPECT_EQ(outcome.run.exit_code, misfit_exit);
  expect_files(outcome.after, before);
}

// ---- Each track's length: the sheet's times and the audio files' headers ---------------------

struct Audio {
  std::string name;
  std::string bytes;  // or a folder's, a named pipe's or a link's mark (harness.h)
};

struct LengthCase {
  const char* what;
  std::string sheet;
  std::vector<Audio> audio;
  std::vector<uint64_t> lengths;  // each track's, by this case's account; `unknown` takes no part
  const char* posix_only = nullptr;  // why Windows has no such case
  std::string sheet_name = "album.cue";
};

void PrintTo(const LengthCase& c, std::ostream* out) {
  *out << c.what;
}

const std::string in_the_wav = "FILE \"album.wav\" WAVE";
const char* const no_devices = "Windows has no devices or named pipes";
const std::string windows_path = "FILE \"C:\\Music\\Band\\album.wav\" WAVE";

// Sheets of three tracks in three files, with the gaps between tracks where rippers put them.
const std::string gaps_at_each_files_start =
    "FILE \"01.flac\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
    "FILE \"02.flac\" WAVE\r\n  TRACK 02 AUDIO\r\n    INDEX 00 00:00:00\r\n"
    "    INDEX 01 00:15:30\r\n"
    "FILE \"03.flac\" WAVE\r\n  TRACK 03 AUDIO\r\n    INDEX 00 00:00:00\r\n"
    "    INDEX 01 00:20:00\r\n";
const std::string gaps_at_each_files_end =
    "FILE \"01.flac\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
    "  TRACK 02 AUDIO\r\n    INDEX 00 02:50:00\r\n"
    "FILE \"02.flac\" WAVE\r\n    INDEX 01 00:00:00\r\n"
    "  TRACK 03 AUDIO\r\n    INDEX 00 03:10:00\r\n"
    "FILE \"03.flac\" WAVE\r\n    INDEX 01 00:00:00\r\n";
const std::string gap_in_a_file_of_its_own =
    "FILE \"01.flac\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
    "  TRACK 02 AUDIO\r\nFILE \"gap.flac\" WAVE\r\n    INDEX 00 00:00:00\r\n"
    "FILE \"02.flac\" WAVE\r\n    INDEX 01 00:00:00\r\n";
const std::string pregaps =
    "FILE \"album.flac\" WAVE\r\n  TRACK 01 AUDIO\r\n    PREGAP 00:30:00\r\n"
    "    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n    PREGAP 00:15:00\r\n    INDEX 01 03:00:00\r\n"
    "  TRACK 03 AUDIO\r\n    INDEX 01 06:00:00\r\n";
const std::string hidden_track_first =
    "FILE \"album.flac\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 00 00:00:00\r\n"
    "    INDEX 01 02:00:00\r\n  TRACK 02 AUDIO\r\n    INDEX 01 05:00:00\r\n";
const std::string two_discs =
    "FILE \"cd1.flac\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
    "  TRACK 02 AUDIO\r\n    INDEX 01 03:00:00\r\n"
    "FILE \"cd2.flac\" WAVE\r\n  TRACK 03 AUDIO\r\n    INDEX 00 00:00:00\r\n"
    "    INDEX 01 00:02:00\r\n  TRACK 04 AUDIO\r\n    INDEX 01 03:00:00\r\n";

std::vector<LengthCase> length_cases() {
  const std::string flac = encoded("flac-44100-154400.flac");      // 262 frames
  const std::string wavpack = encoded("wavpack-44100-220500.wv");  // 375 frames
  // Two tracks, the second from 8 seconds into a file of 20: 8 and 12 seconds long.
  const std::string at_8 = "00:08:00";
  const std::vector<uint64_t> lengths_8_12 = {8 * second, 12 * second};
  // The same from 8 seconds and 1 frame in: the second track a frame short of 12 seconds, so
  // that a part frame at the file's end counted as a frame would make it 12 seconds.
  const std::string at_8_01 = "00:08:01";
  const std::vector<uint64_t> lengths_8_01 = {8 * second + 1, 12 * second - 1};
  // Two tracks, the second from 1 second in: an encoded file of 262 or 375 frames.
  const std::string at_1 = "00:01:00";
  const std::vector<uint64_t> flac_lengths = {second, 262 - second};
  const std::vector<uint64_t> wavpack_lengths = {second, 375 - second};
  const std::vector<uint64_t> only_the_first = {second, unknown};
  const std::vector<uint64_t> only_the_first_8 = {8 * second, unknown};
  return {
      // Each kind of header.
      {"a WAV file with a chunk before its data and a part frame at its end",
       two_tracks(in_the_wav, at_8_01),
       {{"album.wav", wav_bytes(20 * second, 2348)}},
       lengths_8_01},
      {"a WAV file whose data size a stream writer left unknown: what it holds",
       two_tracks(in_the_wav, at_8),
       {{"album.wav", wav_bytes(20 * second, 0, 0xFFFFFFFF)}},
       lengths_8_12},
      {"a WAV file whose data size is more than it holds: what it holds",
       two_tracks(in_the_wav, at_8),
       {{"album.wav", wav_bytes(20 * second, 0, 40 * second * raw_frame_bytes)}},
       lengths_8_12},
      {"an extensible 24-bit mono WAV file the encoder wrote",
       two_tracks(in_the_wav, "00:00:04"),
       {{"album.wav", encoded("sox-extensible-24bit-mono-5900.wav")}},
       {4, 6}},
      {"an RF64 file",
       two_tracks(in_the_wav, at_8),
       {{"album.wav", rf64_bytes(20 * second)}},
       lengths_8_12},
      {"a FLAC file the encoder wrote",
       two_tracks("FILE \"album.flac\" WAVE", at_1),
       {{"album.flac", flac}},
       flac_lengths},
      {"a WavPack file the encoder wrote",
       two_tracks("FILE \"album.wv\" WAVE", at_1),
       {{"album.wv", wavpack}},
       wavpack_lengths},
      {"a Monkey's Audio file",
       two_tracks("FILE \"album.ape\" WAVE", at_8),
       {{"album.ape", ape_bytes(20 * second)}},
       lengths_8_12},
      {"an ID3v2 tag longer than a read before a FLAC stream",
       two_tracks("FILE \"album.flac\" WAVE", at_1),
       {{"album.flac", id3_tag(5000) + flac}},
       flac_lengths},
      {"a FLAC stream named as an MP3 file: the header counts, not the name or type",
       two_tracks("FILE \"album.mp3\" MP3", at_1),
       {{"album.mp3", flac}},
       flac_lengths},
      {"a raw image, BINARY: its size over 2352 bytes, a part frame dropped",
       two_tracks("FILE \"album.bin\" BINARY", at_8_01),
       {{"album.bin", raw_bytes(20 * second, 2351)}},
       lengths_8_01},
      {"a raw image, MOTOROLA",
       two_tracks("FILE album.img motorola", at_8),
       {{"album.img", raw_bytes(20 * second)}},
       lengths_8_12},
      // What is unknown takes no part.
      {"a FLAC file whose count of samples was not known when written",
       two_tracks("FILE \"album.flac\" WAVE", at_8),
       {{"album.flac", flac_header(0)}},
       only_the_first_8},
      {"a FLAC file of 48,000 Hz",
       two_tracks("FILE \"album.flac\" WAVE", at_1),
       {{"album.flac", encoded("flac-48000.flac")}},
       only_the_first},
      {"a WavPack file of 48,000 Hz",
       two_tracks("FILE \"album.wv\" WAVE", at_1),
       {{"album.wv", encoded("wavpack-48000.wv")}},
       only_the_first},
      {"an MP3 file",
       two_tracks("FILE \"album.mp3\" MP3", at_1),
       {{"album.mp3", mp3_bytes()}},
       only_the_first},
      {"a Monkey's Audio file older than 3.98",
       two_tracks("FILE \"album.ape\" WAVE", at_8),
       {{"album.ape", ape_bytes(20 * second, 3970)}},
       only_the_first_8},
      {"a WAV header a byte short",
       two_tracks(in_the_wav, at_1),
       {{"album.wav", wav_bytes(0).substr(0, wav_bytes(0).size() - 1)}},
       only_the_first},
      {"a FLAC header cut inside its count of samples",
       two_tracks("FILE \"album.flac\" WAVE", at_1),
       {{"album.flac", flac.substr(0, 25)}},
       only_the_first},
      {"no audio file", two_tracks(in_the_wav, at_1), {}, only_the_first},
      {"a folder named as the audio file",
       two_tracks(in_the_wav, at_1),
       {{"album.wav", folder_mark}},
       only_the_first},
      {"a device named as the audio file",
       two_tracks(in_the_wav, at_1),
       {{"album.wav", symlink_to("/dev/zero")}},
       only_the_first,
       no_devices},
      {"a device named as a raw image",
       two_tracks("FILE \"album.bin\" BINARY", at_1),
       {{"album.bin", symlink_to("/dev/zero")}},
       only_the_first,
       no_devices},
      {"a named pipe as the audio file, which nothing writes: nothing waits on it",
       two_tracks(in_the_wav, at_1),
       {{"album.wav", fifo_mark}},
       only_the_first,
       no_devices},
      // Where the file is found.
      {"a quoted name with blanks in it",
       two_tracks("FILE \"The Band - Album.flac\" WAVE", at_1),
       {{"The Band - Album.flac", flac}},
       flac_lengths},
      {"a name in UTF-8, its bytes as they are",
       two_tracks("FILE \"\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE.flac\" WAVE", at_1),
       {{"\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE.flac", flac}},
       flac_lengths,
       "a Windows program opens a name's bytes in its ANSI code page, not UTF-8"},
      {"a stale extension: the WAV named, the FLAC there",
       two_tracks(in_the_wav, at_1),
       {{"album.flac", flac}},
       flac_lengths},
      {"a stale extension: .flac is looked for before .wv",
       two_tracks(in_the_wav, at_1),
       {{"album.flac", flac}, {"album.wv", wavpack}},
       flac_lengths},
      {"a stale extension: .ape is looked for last",
       two_tracks("FILE \"album.cdda\" WAVE", at_8),
       {{"album.ape", ape_bytes(20 * second)}},
       lengths_8_12},
      {"the file named, though another kind has its name too",
       two_tracks("FILE \"album.wv\" WAVE", at_1),
       {{"album.flac", flac}, {"album.wv", wavpack}},
       wavpack_lengths},
      {"a name without an extension",
       two_tracks("FILE album WAVE", at_1),
       {{"album.wv", wavpack}},
       wavpack_lengths},
      {"a Windows path: its last part in the sheet's folder",
       two_tracks(windows_path, at_8),
       {{"album.wav", wav_bytes(20 * second)}},
       lengths_8_12},
      {"a Windows path and a stale extension",
       two_tracks(windows_path, at_1),
       {{"album.flac", flac}},
       flac_lengths},
      {"a name relative to the sheet's folder, not the current one",
       two_tracks("FILE \"audio/album.flac\" WAVE", at_1),
       {{"disc", folder_mark},
        {"disc/audio", folder_mark},
        {"disc/audio/album.flac", flac},
        {"audio", folder_mark},
        {"audio/album.flac", wavpack}},
       flac_lengths,
       nullptr,
       "disc/album.cue"},
      {"a name whose folders are not there: its last part in the sheet's folder",
       two_tracks("FILE \"rips/album.wv\" WAVE", at_1),
       {{"disc", folder_mark}, {"disc/album.wv", wavpack}},
       wavpack_lengths,
       nullptr,
       "disc/album.cue"},
      // The times: gaps, pregaps, hidden tracks, a second FILE line.
      {"gaps at the start of each file: a track runs into the next file up to its INDEX 01",
       gaps_at_each_files_start,
       {{"01.flac", flac_bytes(3 * minute + 10)},
        {"02.flac", flac_bytes(3 * minute + 20 * second)},
        {"03.flac", flac_bytes(3 * minute + 40 * second)}},
       {3 * minute + 10 + 15 * second + 30,
        3 * minute + 20 * second - (15 * second + 30) + 20 * second, 3 * minute + 20 * second}},
      {"gaps at the end of each file: a track ends with its file",
       gaps_at_each_files_end,
       {{"01.flac", flac_bytes(3 * minute)},
        {"02.flac", flac_bytes(3 * minute + 20 * second)},
        {"03.flac", flac_bytes(3 * minute + 40 * second)}},
       {3 * minute, 3 * minute + 20 * second, 3 * minute + 40 * second}},
      {"a gap in a file of its own is the track before's",
       gap_in_a_file_of_its_own,
       {{"01.flac", flac_bytes(3 * minute)},
        {"gap.flac", flac_bytes(15 * second)},
        {"02.flac", flac_bytes(4 * minute)}},
       {3 * minute + 15 * second, 4 * minute}},
      {"a missing file: only the track that runs to its end is unknown",
       gaps_at_each_files_start,
       {{"01.flac", flac_bytes(3 * minute + 10)},
        {"03.flac", flac_bytes(3 * minute + 40 * second)}},
       {3 * minute + 10 + 15 * second + 30, unknown, 3 * minute + 20 * second}},
      {"a PREGAP is the track before's; the first track's is no track's",
       pregaps,
       {{"album.flac", flac_bytes(9 * minute)}},
       {3 * minute + 15 * second, 3 * minute, 3 * minute}},
      {"a hidden track before the first: the first runs from its INDEX 01",
       hidden_track_first,
       {{"album.flac", flac_bytes(8 * minute)}},
       {3 * minute, 3 * minute}},
      {"a second FILE line: two discs' images in one sheet",
       two_discs,
       {{"cd1.flac", flac_bytes(7 * minute)}, {"cd2.flac", flac_bytes(6 * minute + 30 * second)}},
       {3 * minute, 4 * minute + 2 * second, 3 * minute - 2 * second, 3 * minute + 30 * second}},
  };
}

class SheetLengths : public EndToEnd, public testing::WithParamInterface<LengthCase> {};

// Each track's length to the second, in three runs. Every row 11 seconds over is refused when at
// least two tracks can be compared, counting exactly those: no track is a second or more longer
// than its length. Every row 10 seconds over, but one 5 minutes over that differs for sure, fits:
// no other track is shorter than its length, as it would be a second that differs, of at most
// four. Twice, so that the one 5 minutes over is each time another.
TEST_P(SheetLengths, AreTheTracksOwnToTheSecond) {
  const LengthCase& c = GetParam();
  if (c.posix_only != nullptr && windows_program) GTEST_SKIP() << c.posix_only;
  Files before = {{c.sheet_name, c.sheet}};
  for (const Audio& audio : c.audio) {
    ASSERT_FALSE(audio.bytes.empty()) << audio.name << ": the test's audio file was not read";
    before[audio.name] = audio.bytes;
  }
  std::vector<size_t> known;
  for (size_t i = 0; i < c.lengths.size(); ++i) {
    if (c.lengths[i] != unknown) known.push_back(i);
  }
  ASSERT_LE(known.size(), 4u) << "two tracks that differ must be at least half";

  for (size_t k = 0; k < 2; ++k) {
    std::vector<uint64_t> over(c.lengths.size(), 10 * second);
    if (known.size() >= 2) over[known[k]] = 5 * minute;
    SCOPED_TRACE(known.size() >= 2 ? "every row 10 seconds over, but track " +
                                         std::to_string(known[k] + 1) + " 5 minutes over"
                                   : std::string("every row 10 seconds over"));
    before["freedb.txt"] = list_for(c.lengths, over);
    expect_retitled(run_in(before, tool, c.sheet_name), before, c.sheet_name);
    if (known.size() < 2) break;
  }

  SCOPED_TRACE("every row 11 seconds over");
  before["freedb.txt"] = list_for(c.lengths, 11 * second);
  const Outcome outcome = run_in(before, tool, c.sheet_name);
  if (known.size() >= 2) {
    expect_refused(outcome, before, misfit_lengths(known.size(), known.size(), c.sheet_name));
  } else {
    expect_retitled(outcome, before, c.sheet_name);
  }
}

INSTANTIATE_TEST_SUITE_P(, SheetLengths, testing::ValuesIn(length_cases()), CaseName());

// ---- How a file is read ---------------------------------------------------------------------

// Reading a header is an open, a read or two and a close: each audio file's calls, in the order
// the faults build logs them, and nothing else done to it. A raw image's size comes with its
// opening; a name that is no regular file is not opened at all.
struct ReadCase {
  const char* what;
  std::string file_line;
  std::vector<Audio> audio;
  std::vector<std::string> calls;  // those that name an audio file
  const char* posix_only = nullptr;
};

void PrintTo(const ReadCase& c, std::ostream* out) {
  *out << c.what;
}

std::vector<ReadCase> read_cases() {
  const std::string flac = encoded("flac-44100-154400.flac");
  return {
      {"a FLAC file",
       "FILE \"album.flac\" WAVE",
       {{"album.flac", flac}},
       {"open_read album.flac", "read_at album.flac", "close album.flac"}},
      {"a WAV file",
       in_the_wav,
       {{"album.wav", wav_bytes(20 * second)}},
       {"open_read album.wav", "read_at album.wav", "close album.wav"}},
      {"an ID3v2 tag longer than a read: a second read past it",
       "FILE \"album.flac\" WAVE",
       {{"album.flac", id3_tag(5000) + flac}},
       {"open_read album.flac", "read_at album.flac", "read_at album.flac", "close album.flac"}},
      {"a raw image: its size alone",
       "FILE \"album.bin\" BINARY",
       {{"album.bin", raw_bytes(20 * second)}},
       {"open_read album.bin", "close album.bin"}},
      {"a stale extension: the name looked for first",
       in_the_wav,
       {{"album.flac", flac}},
       {"open_read album.wav", "open_read album.flac", "read_at album.flac", "close album.flac"}},
      {"a folder", in_the_wav, {{"album.wav", folder_mark}}, {"open_read album.wav"}},
      {"a named pipe", in_the_wav, {{"album.wav", fifo_mark}}, {"open_read album.wav"}, no_devices},
  };
}

class HeaderReads : public EndToEnd, public testing::WithParamInterface<ReadCase> {};

TEST_P(HeaderReads, AreAnOpenAReadOrTwoAndAClose) {
  const ReadCase& c = GetParam();
  if (faults_tool.empty()) GTEST_SKIP() << "no --faults-tool";
  if (c.posix_only != nullptr && windows_program) GTEST_SKIP() << c.posix_only;
  Files before = {{"album.cue", two_tracks(c.file_line, "00:01:00")},
                  {"freedb.txt", list_for({second, unknown}, 0)}};
  for (const Audio& audio : c.audio) {
    ASSERT_FALSE(audio.bytes.empty()) << audio.name;
    before[audio.name] = audio.bytes;
  }
  Scratch scratch(before);
  RunOptions options;
  options.log_calls = true;
  options.timeout_seconds = 60;
  const ToolRun run = scratch.run_with(faults_tool, {"album.cue"}, options);
  EXPECT_EQ(run.output, all_ok);
  std::vector<std::string> calls;
  std::istringstream log(run.calls);
  for (std::string call; std::getline(log, call);) {
    const std::string name = call.substr(call.find(' ') + 1);
    if (name.rfind("album.", 0) == 0 && name.find(".cue") == std::string::npos)
      calls.push_back(call);
  }
  EXPECT_EQ(calls, c.calls) << run.calls;
}

INSTANTIATE_TEST_SUITE_P(, HeaderReads, testing::ValuesIn(read_cases()), CaseName());

// ---- When the lengths say another disc -------------------------------------------------------

// A sheet of `tracks` tracks of 3:00 each in album.flac.
std::string three_minute_tracks(int tracks) {
  std::string sheet = "PERFORMER \"Band\"\nTITLE \"Album\"\nFILE \"album.flac\" WAVE\n";
  for (int i = 0; i < tracks; ++i) {
    char lines_of_track[96];
    std::snprintf(lines_of_track, sizeof lines_of_track,
                  "  TRACK %02d AUDIO\n    TITLE \"Track %02d\"\n    INDEX 01 %02d:00:00\n", i + 1,
                  i + 1, 3 * i);
    sheet += lines_of_track;
  }
  return sheet;
}

struct VerdictCase {
  const char* what;
  std::string sheet;
  uint64_t file_frames;  // album.flac's length
  std::string list;
  std::string refusal;        // "D of N" when refused; empty: retitled
  std::string retitled = {};  // the new sheet where the plain account reads no list of this shape
};

void PrintTo(const VerdictCase& c, std::ostream* out) {
  *out << c.what;
}

// A disc page's list with these lengths.
std::string page(const std::vector<std::string>& lengths) {
  std::string list;
  for (size_t i = 0; i < lengths.size(); ++i)
    list += std::to_string(i + 1) + ".\t" + lengths[i] + "\tTitle " + std::to_string(i + 1) + "\n";
  return list;
}

// A freedb record of three tracks with these frame offsets and disc length.
std::string record(const std::vector<int>& offsets, int disc_seconds) {
  std::string bytes = "# xmcd\n#\n# Track frame offsets:\n";
  for (int offset : offsets)
    bytes += "#\t" + std::to_string(offset) + "\n";
  bytes += "#\n# Disc length: " + std::to_string(disc_seconds) +
           " seconds\n#\nDISCID=1e02d303\nDTITLE=Band / Album\nDYEAR=1999\nTTITLE0=One\n"
           "TTITLE1=Two\nTTITLE2=Three\nEXTD=\nEXTT0=\nEXTT1=\nEXTT2=\nPLAYORDER=\n";
  return bytes;
}

const std::string three = three_minute_tracks(3);
const uint64_t nine_minutes = 9 * minute;
// One track of 1:04:12, then two of 3:00.
const std::string an_hour_long =
    "FILE \"album.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n"
    "    INDEX 01 64:12:00\n  TRACK 03 AUDIO\n    INDEX 01 67:12:00\n";

const VerdictCase verdict_cases[] = {
    {"every track within 10 seconds", three, nine_minutes, page({"3:10", "2:50", "3:05"}), ""},
    {"10 seconds and one over or under: two of three differ", three, nine_minutes,
     page({"3:11", "2:49", "3:10"}), "2 of 3"},
    {"one odd track, however far off, never refuses", three, nine_minutes,
     page({"3:00", "3:00", "9:59"}), ""},
    {"a hidden track after the last makes one odd track", three, nine_minutes + 5 * minute,
     page({"3:00", "3:00", "3:00"}), ""},
    {"a hidden track after the last and one more track off", three, nine_minutes + 5 * minute,
     page({"3:00", "3:30", "3:00"}), "2 of 3"},
    {"two of four differ: half of them", three_minute_tracks(4), 4 * 3 * minute,
     page({"3:00", "3:00", "4:00", "4:00"}), "2 of 4"},
    {"two of five differ: fewer than half", three_minute_tracks(5), 5 * 3 * minute,
     page({"3:00", "3:00", "3:00", "4:00", "4:00"}), ""},
    {"a track of an hour and more, its length as h:mm:ss", an_hour_long, 70 * minute + 12 * second,
     page({"1:04:12", "3:20", "3:20"}), "2 of 3"},
    {"a track list without lengths", three, nine_minutes, "One\nTwo\nThree\n", ""},
    {"the old column order", three, nine_minutes, "1.\tOne\t4:00\n2.\tTwo\t4:00\n3.\tThree\t4:00\n",
     "3 of 3"},
    {"more columns: the last that is a length", three, nine_minutes,
     "1.\t3:00\tOne\tBand\t4:00\tbuy\n2.\t3:00\tTwo\tBand\t4:00\tbuy\n"
     "3.\t3:00\tThree\tBand\t4:00\tbuy\n",
     "3 of 3"},
    {"numbered lines without tabs, lengths in brackets", three, nine_minutes,
     "1. One (4:00)\n2. Two (4:00)\n3. Three (4:00)\n", "3 of 3"},
    {"numbered lines without tabs, lengths after a blank, this disc's", three, nine_minutes,
     "1. One 3:00\n2. Two 3:00\n3. Three 3:00\n", ""},
    {"one field a line, each length on a line of its own", three, nine_minutes,
     "1\nOne\n4:00\n2\nTwo\n4:00\n3\nThree\n4:00\n", "3 of 3"},
    {"one field a line, each length at the title's end", three, nine_minutes,
     "1\nOne 4:00\n2\nTwo 4:00\n3\nThree 4:00\n", "3 of 3"},
    {"one field a line, this disc's lengths after other lines", three, nine_minutes,
     "1\nOne\nBand\n3:00\n2\nTwo\nBand\n3:00\n3\nThree\nBand\n3:00\n", "",
     "PERFORMER \"Band\"\r\nTITLE \"Album\"\r\nFILE \"album.flac\" WAVE\r\n  TRACK 01 AUDIO\r\n"
     "    TITLE \"One\"\r\n    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n    TITLE \"Two\"\r\n"
     "    INDEX 01 03:00:00\r\n  TRACK 03 AUDIO\r\n    TITLE \"Three\"\r\n"
     "    INDEX 01 06:00:00\r\n"},
    {"a freedb record of this disc", three, nine_minutes, record({150, 13650, 27150}, 542), ""},
    {"a freedb record of another disc, its last track to the disc's length", three, nine_minutes,
     record({150, 18150, 36150}, 722), "3 of 3"},
    {"a freedb record with an offset fewer than its rows gives no lengths", three, nine_minutes,
     record({150, 18150}, 722), ""},
};

class LengthsVerdict : public EndToEnd, public testing::WithParamInterface<VerdictCase> {};

TEST_P(LengthsVerdict, RetitlesOrRefusesUntouched) {
  const VerdictCase& c = GetParam();
  const Files before = {{"album.cue", c.sheet},
                        {"album.flac", flac_header(c.file_frames * samples_a_frame)},
                        {"freedb.txt", c.list}};
  const Outcome outcome = run_in(before, tool, "album.cue");
  if (c.refusal.empty()) {
    expect_retitled(outcome, before, "album.cue", c.retitled);
  } else {
    const size_t of = c.refusal.find(" of ");
    expect_refused(outcome, before,
                   misfit_lengths(std::stoul(c.refusal.substr(0, of)),
                                  std::stoul(c.refusal.substr(of + 4)), "album.cue"));
  }
}

INSTANTIATE_TEST_SUITE_P(, LengthsVerdict, testing::ValuesIn(verdict_cases), CaseName());

// ---- The two real freedb records -------------------------------------------------------------

// A freedb record's frame offsets (the lines after "# Track frame offsets:", each "#", blanks
// and a number) and its disc length in seconds.
struct DiscTimes {
  std::vector<uint64_t> offsets;
  uint64_t disc_seconds = 0;
};
DiscTimes disc_times(const std::string& record) {
  DiscTimes times;
  std::istringstream lines_of(record);
  bool reading = false;
  for (std::string line; std::getline(lines_of, line);) {
    unsigned long long number = 0;
    char more = 0;
    if (line.find("# Track frame offsets:") == 0) {
      reading = true;
    } else if (reading && std::sscanf(line.c_str(), "# %llu%c", &number, &more) == 1) {
      times.offsets.push_back(number);
    } else {
      reading = false;
      if (std::sscanf(line.c_str(), "# Disc length: %llu", &number) == 1)
        times.disc_seconds = number;
    }
  }
  return times;
}

// Each track's length by the record: the differences of its offsets, the last up to the disc's
// length.
std::vector<uint64_t> record_lengths(const DiscTimes& times) {
  std::vector<uint64_t> lengths;
  for (size_t i = 0; i < times.offsets.size(); ++i) {
    const uint64_t end =
        i + 1 < times.offsets.size() ? times.offsets[i + 1] : times.disc_seconds * second;
    lengths.push_back(end - times.offsets[i]);
  }
  return lengths;
}

// The disc ripped to one image: a sheet whose tracks start where the offsets say, less the
// disc's first two seconds (150 frames) that no image holds, and its FLAC file, as long as the
// disc from there. Every track is as long on the sheet as in the record.
std::string image_sheet(const DiscTimes& times) {
  std::string sheet = "PERFORMER \"Someone\"\nTITLE \"Album\"\nFILE \"album.flac\" WAVE\n";
  for (size_t i = 0; i < times.offsets.size(); ++i) {
    const uint64_t at = times.offsets[i] - 150;
    char lines_of_track[96];
    std::snprintf(lines_of_track, sizeof lines_of_track,
                  "  TRACK %02zu AUDIO\n    INDEX 01 %02llu:%02llu:%02llu\n", i + 1,
                  static_cast<unsigned long long>(at / minute),
                  static_cast<unsigned long long>(at / second % 60),
                  static_cast<unsigned long long>(at % second));
    sheet += lines_of_track;
  }
  return sheet;
}
std::string image_audio(const DiscTimes& times) {
  return flac_header((times.disc_seconds * second - 150) * samples_a_frame);
}

// The record made into another with `count` tracks, as another edition's might be: its
// offsets cut there (the disc's length then where the next track began) or carried on with
// tracks of 4 minutes, its TTITLE and EXTT lines cut or carried on with titles of their own.
// With `drop_an_offset`, its second offset line is left out.
std::string with_track_count(const std::string& record, size_t count, bool drop_an_offset = false) {
  const DiscTimes times = disc_times(record);
  std::vector<uint64_t> offsets = times.offsets;
  uint64_t end = times.disc_seconds * second;
  if (count < offsets.size()) {
    end = offsets[count];
    offsets.resize(count);
  }
  while (offsets.size() < count) {
    offsets.push_back(end);
    end += 4 * minute;
  }
  std::string out;
  std::istringstream lines_of(record);
  bool offsets_written = false;
  for (std::string line; std::getline(lines_of, line);) {
    unsigned long long number = 0;
    char more = 0;
    if (std::sscanf(line.c_str(), "# %llu%c", &number, &more) == 1) {
      if (offsets_written) continue;
      for (size_t i = 0; i < offsets.size(); ++i) {
        if (!(drop_an_offset && i == 1)) out += "#\t" + std::to_string(offsets[i]) + "\n";
      }
      offsets_written = true;
      continue;
    }
    if (line.find("# Disc length:") == 0) {
      out += "# Disc length: " + std::to_string(end / second) + " seconds\n";
      continue;
    }
    if (std::sscanf(line.c_str(), "TTITLE%llu=", &number) == 1 ||
        std::sscanf(line.c_str(), "EXTT%llu=", &number) == 1) {
      if (number >= count) continue;
    }
    if (line.find("EXTD=") == 0) {
      for (size_t i = times.offsets.size(); i < count; ++i)
        out += "TTITLE" + std::to_string(i) + "=Bonus " + std::to_string(i + 1) + "\n";
    }
    out += line + "\n";
  }
  return out;
}

// Tracks whose two lengths differ by more than 10 seconds.
size_t differing(const std::vector<uint64_t>& sheet, const std::vector<uint64_t>& list) {
  size_t count = 0;
  for (size_t i = 0; i < sheet.size(); ++i)
    count += (sheet[i] > list[i] ? sheet[i] - list[i] : list[i] - sheet[i]) > 10 * second ? 1 : 0;
  return count;
}

// Each real record, saved as freedb.txt beside the image of its own disc, fits it, every track
// compared, the last one by the FLAC file's length. The other record made into one with as many
// tracks, another disc's list, is refused for its lengths, and taken with --ignore-lengths; with
// an offset line missing it gives no lengths, and is taken as it is.
TEST_F(EndToEnd, TheRealRecordsFitTheirOwnDiscAndNotTheOther) {
  const std::string peik = read_file(corpus + "/peik-6f0c6509.xmcd");
  const std::string netcddb = read_file(corpus + "/netcddb-d50dd30f.xmcd");
  ASSERT_FALSE(peik.empty());
  ASSERT_FALSE(netcddb.empty());
  const struct {
    const char* what;
    const std::string& own;
    const std::string& other;
  } discs[] = {{"peik's disc", peik, netcddb}, {"netcddb's disc", netcddb, peik}};
  for (const auto& disc : discs) {
    SCOPED_TRACE(disc.what);
    const DiscTimes times = disc_times(disc.own);
    const size_t tracks = times.offsets.size();
    ASSERT_GE(tracks, 9u);
    ASSERT_GT(times.disc_seconds * second, times.offsets.back());
    Files before = {
        {"album.cue", image_sheet(times)}, {"album.flac", image_audio(times)}, {"freedb.txt", ""}};

    before["freedb.txt"] = disc.own;
    // Every track compared: the record's own lengths, 11 seconds over, are another disc's.
    const std::vector<uint64_t> own_lengths = record_lengths(times);
    ASSERT_EQ(own_lengths.size(), tracks);
    expect_retitled(run_in(before, tool, "album.cue"), before, "album.cue");
    Files over = before;
    over["freedb.txt"] = list_for(own_lengths, 11 * second);
    expect_refused(run_in(over, tool, "album.cue"), over,
                   misfit_lengths(tracks, tracks, "album.cue"));

    const std::string other = with_track_count(disc.other, tracks);
    ASSERT_EQ(disc_times(other).offsets.size(), tracks);
    const size_t differ = differing(own_lengths, record_lengths(disc_times(other)));
    ASSERT_GE(differ * 2, tracks) << "the other disc's lengths differ in most of its tracks";
    before["freedb.txt"] = other;
    expect_refused(run_in(before, tool, "album.cue"), before,
                   misfit_lengths(differ, tracks, "album.cue"));
    expect_retitled(run_in(before, tool, "album.cue", {"--ignore-lengths"}), before, "album.cue",
                    retitled_ignoring_lengths(before, "album.cue"));

    before["freedb.txt"] = with_track_count(disc.other, tracks, true);
    ASSERT_EQ(disc_times(before["freedb.txt"]).offsets.size(), tracks - 1);
    expect_retitled(run_in(before, tool, "album.cue"), before, "album.cue");
  }
}

// ---- The words, and --ignore-lengths ---------------------------------------------------------

// The refusal's words on standard error name the first track that differs with both lengths,
// and the line to run if the list is the right one after all, with the sheet named as given;
// that line then retitles the sheet. --ignore-lengths skips the check of lengths and nothing
// else: a list a row short is still refused.
TEST_F(EndToEnd, AnotherDiscsListIsRefusedWithWordsAndTakenWhenToldTo) {
  for (const std::string& sheet_name : {std::string("album.cue"), std::string("disc/album.cue")}) {
    SCOPED_TRACE(sheet_name);
    const std::string list = page({"3:00", "4:10", "4:10"});
    Files before = {{sheet_name, three},
                    {"album.flac", flac_header(nine_minutes * samples_a_frame)},
                    {"freedb.txt", list}};
    const std::string folder = sheet_name.substr(0, sheet_name.rfind('/') + 1);
    if (!folder.empty()) {
      before.erase("album.flac");
      before["disc"] = folder_mark;
      before["disc/album.flac"] = flac_header(nine_minutes * samples_a_frame);
    }
    const Outcome refused = run_in(before, tool, sheet_name);
    expect_refused(refused, before, misfit_lengths(2, 3, sheet_name));
    const std::string said = std::string(words::start) +
                             filled(words::lengths_differ, {{"differing", "2"},
                                                            {"compared", "3"},
                                                            {"track", "2"},
                                                            {"sheet_length", "3:00"},
                                                            {"list_length", "4:10"},
                                                            {"sheet", sheet_name}}) +
                             "\r\n";
    EXPECT_NE(said.find("track 2: 3:00 in " + sheet_name + ", 4:10 in freedb.txt"),
              std::string::npos);
    EXPECT_NE(said.find("another disc's or another edition's"), std::string::npos);
    EXPECT_NE(said.find("brenvik --ignore-lengths " + sheet_name), std::string::npos);
    if (settings.launcher.empty()) {
      EXPECT_EQ(refused.run.errors, said);
    } else {
      // Wine may say its own things first; the tool's line ends what is said.
      ASSERT_GE(refused.run.errors.size(), said.size());
      EXPECT_EQ(refused.run.errors.substr(refused.run.errors.size() - said.size()), said);
    }

    const Outcome taken = run_in(before, tool, sheet_name, {"--ignore-lengths"});
    expect_retitled(taken, before, sheet_name, retitled_ignoring_lengths(before, sheet_name));
    expect_standard_error(taken.run);

    Files short_list = before;
    short_list["freedb.txt"] = page({"3:00", "4:10"});
    expect_refused(run_in(short_list, tool, sheet_name, {"--ignore-lengths"}), short_list,
                   misfit_counts(2, sheet_name, 3));
  }
}

// --help lists the option after the usage, and touches nothing.
TEST_F(EndToEnd, HelpListsIgnoreLengths) {
  const Files before = {{"album.cue", three}, {"freedb.txt", page({"4:00", "4:00", "4:00"})}};
  Scratch scratch(before);
  const ToolRun run = scratch.run(tool, {"--help"});
  EXPECT_EQ(run.output, lines({usage_title, usage_copy, usage_command,
                               std::string(messages::usage_ignore_lengths)}));
  EXPECT_NE(run.output.find("--ignore-lengths"), std::string::npos);
  EXPECT_EQ(run.exit_code, 0);
  if (settings.launcher.empty()) {
    EXPECT_EQ(run.errors, "") << "a run that ends as it should says nothing more";
  }
  EXPECT_EQ(scratch.files(), before);
}

// A FILE line may name its file by an absolute path: there it is looked for first, before the
// sheet's folder.
TEST_F(EndToEnd, AnAbsolutePathIsLookedForWhereItSays) {
  Scratch scratch({{"elsewhere", folder_mark},
                   {"elsewhere/album.flac", encoded("flac-44100-154400.flac")},
                   {"album.flac", encoded("wavpack-44100-220500.wv")}});
  const std::string sheet =
      two_tracks("FILE \"" + scratch.path() + "/elsewhere/album.flac\" WAVE", "00:01:00");
  write_file(scratch.path() + "/album.cue", sheet);
  // Within 10 seconds of the FLAC file's lengths, not the WavPack one's beside the sheet.
  write_file(scratch.path() + "/freedb.txt", list_for({second, 262 - second}, 11 * second));
  const ToolRun run = scratch.run(tool, {"album.cue"});
  EXPECT_EQ(run.output, lines({opened, misfit_lengths(2, 2, "album.cue")}));
  EXPECT_EQ(run.exit_code, misfit_exit);
  write_file(scratch.path() + "/freedb.txt", list_for({second, 262 - second}, 10 * second));
  EXPECT_EQ(scratch.run(tool, {"album.cue"}).output, all_ok);
}

}  // namespace
}  // namespace end_to_end
