/*
 * Tests the audio length probe and the cue-sheet name helpers. It builds WAV, RF64, FLAC, WavPack,
 * APE and ID3v2 headers in memory and feeds them to a probe made by start_probe and moved on by
 * feed_probe. probe_in_pieces plays the caller: it reads where the probe asks, hands bytes over in
 * pieces of a chosen size, and checks that each request stays inside the file and never moves
 * backwards. Table-driven cases give the expected state, whole frames of 588 samples and windows
 * begun, and each case runs at several piece sizes so the answer cannot depend on how the bytes
 * are split. Further tests cut headers short, read encoded files from disk, and check raw image
 * frame counts, FILE line parsing and the order of candidate audio paths.
 */
#include "retitler/audio_length.h"

#include <gtest/gtest.h>

#include "testsupport/case_name.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
using State = AudioProbe::State;

// 588 * 75 is 44,100, so at cd_rate a second holds 75 frames; the durations below build on this,
// so one minute is 75 * 60 = 4500 frames.
constexpr uint64_t frame_samples = 588;
constexpr uint32_t cd_rate = 44100;

// ---- Writing headers as their formats lay them out ----

void put(Bytes& to, std::string_view text) {
  to.insert(to.end(), text.begin(), text.end());
}
// Each position past the eighth byte takes a zero rather than a shift, since shifting a 64-bit
// value by 64 or more is undefined in C++.
void put_le(Bytes& to, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    to.push_back(i < 8 ? static_cast<unsigned char>(value >> (8 * i)) : 0);  // wider: zeros
}
// The mirror of put_le, most significant byte first, as the FLAC fields and the APE MD5 are
// written; put_be(bytes, 0, 16) gives sixteen zeros.
void put_be(Bytes& to, uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i)
    to.push_back(i < 8 ? static_cast<unsigned char>(value >> (8 * i)) : 0);  // wider: zeros
}
Bytes join(std::initializer_list<Bytes> parts) {
  Bytes joined;
  for (const Bytes& part : parts)
    joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}
// count must not exceed bytes.size(); this is how a header is cut to a prefix, as the cut cases do
// for every length below the whole.
Bytes first(const Bytes& bytes, size_t count) {
  return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}
Bytes zeros(size_t count) {
  return Bytes(count, 0);
}

// A RIFF chunk: its id, its size (the body's unless given), its body and a pad byte after an odd
// body.
Bytes chunk(std::string_view id, const Bytes& body) {
  // The size field holds the body's length without the pad byte, and the pad keeps the next chunk
  // at an even offset: a 3-byte body gives 4 + 4 + 3 + 1 = 12 bytes.
  Bytes bytes;
  put(bytes, id);
  put_le(bytes, body.size(), 4);
  bytes.insert(bytes.end(), body.begin(), body.end());
  if (body.size() % 2 == 1) bytes.push_back(0);
  return bytes;
}
// Only an id and a size with no body, so a case can state a size the file never holds; the data
// chunk is written this way and its samples come as zeros from the AudioFile's size.
Bytes chunk_header(std::string_view id, uint32_t size) {
  Bytes bytes;
  put(bytes, id);
  put_le(bytes, size, 4);
  return bytes;
}

constexpr uint16_t format_pcm = 1;
constexpr uint16_t format_float = 3;
const Bytes sub_format_pcm = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                              0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
const Bytes sub_format_float = {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// The fmt chunk's body: 16 bytes, with block align channels * bits / 8.
Bytes format_body(uint16_t tag, uint32_t channels, uint32_t rate, uint32_t bits) {
  // For cd_format this gives block_align 2 * 16 / 8 = 4 and a byte rate of 44100 * 4 = 176400.
  // With 0 channels block_align is 0, which one case relies on to be refused.
  uint32_t block_align = channels * bits / 8;
  Bytes body;
  put_le(body, tag, 2);
  put_le(body, channels, 2);
  put_le(body, rate, 4);
  put_le(body, rate * block_align, 4);
  put_le(body, block_align, 2);
  put_le(body, bits, 2);
  return body;
}
// WAVE_FORMAT_EXTENSIBLE's 40 bytes.
Bytes extensible_body(uint32_t channels, uint32_t rate, uint32_t bits, const Bytes& sub_format) {
  // The 16 bytes of format_body with tag 0xFFFE, then 2 + 2 + 4 + 16 more, 40 in all. first(...,
  // 18) keeps only the extra-size field and leaves out the sub-format.
  Bytes body = format_body(0xFFFE, channels, rate, bits);
  put_le(body, 22, 2);    // the bytes that follow
  put_le(body, bits, 2);  // valid bits
  put_le(body, channels == 1 ? 4 : 3, 4);
  body.insert(body.end(), sub_format.begin(), sub_format.end());
  return body;
}
// Because a sample frame is 4 bytes, one frame of 588 samples fills 2352 bytes, which is what
// cd_bytes(588) gives.
const Bytes cd_format = format_body(format_pcm, 2, cd_rate, 16);  // 4 bytes a sample

// 12 bytes. kind is "RIFF" or "RF64" here; the AVI and RIFX cases spell their 12 bytes out by hand
// instead.
Bytes riff_header(std::string_view kind) {
  Bytes bytes;
  put(bytes, kind);
  put_le(bytes, 0xFFFFFFFF, 4);  // the RIFF size, never used
  put(bytes, "WAVE");
  return bytes;
}
// The body is the RIFF size, the 64-bit data size, a sample count and a table length, 28 bytes.
// resize trims it to body_size, so 16 keeps only the first two fields, and a larger size pads with
// zeros. The RF64 cases expect this data size to apply when the data chunk says 0xFFFFFFFF, and
// the data chunk's own size to apply otherwise.
Bytes ds64(uint64_t data_size, uint32_t body_size = 28) {
  Bytes body;
  put_le(body, 0, 8);  // the RIFF's size
  put_le(body, data_size, 8);
  put_le(body, 0, 8);  // the samples a channel
  put_le(body, 0, 4);  // the table's length
  body.resize(body_size);
  return chunk("ds64", body);
}

// fLaC and a STREAMINFO block of a stereo 16-bit stream; `block` is its first metadata byte
// (the last-block flag and the type).
Bytes flac_header(uint32_t rate, uint64_t samples, uint8_t block = 0x00, uint32_t length = 34) {
  // 42 bytes: fLaC, a 4-byte block header whose length is 3 bytes big-endian, and 34 bytes of
  // STREAMINFO. The length needs only the first 26: 4 + 4, then 10 bytes of block and frame sizes,
  // then the 8-byte packed field. That is why the cut case keeps first(..., 26).
  Bytes bytes;
  put(bytes, "fLaC");
  bytes.push_back(block);
  put_be(bytes, length, 3);
  put_be(bytes, 4096, 2);  // the smallest block
  put_be(bytes, 4096, 2);  // the largest
  put_be(bytes, 0, 3);     // the frame sizes, not known
  put_be(bytes, 0, 3);
  const uint64_t channels_less_one = 1, bits_less_one = 15;
  // The packed 64 bits hold 20 bits of rate from bit 44, 3 of channels less one from bit 41, 5 of
  // bits less one from bit 36, and 36 bits of total samples at the bottom (20 + 3 + 5 + 36 = 64).
  put_be(bytes, uint64_t{rate} << 44 | channels_less_one << 41 | bits_less_one << 36 | samples, 8);
  put_be(bytes, 0, 8);  // the MD5 of the samples
  put_be(bytes, 0, 8);
  return bytes;
}

// The rate index is shifted to bit 23 of the flags word; 9 and 10 stand for 44,100 and 48,000 Hz
// in these tests, and 15 for a rate outside the table.
constexpr uint32_t wavpack_index_44100 = 9, wavpack_index_48000 = 10, wavpack_custom_rate = 15;
constexpr uint32_t wavpack_stereo_16_bits = 1;  // bytes a sample less one; stereo is no flag

// total_low has no default, so each case names it with a designated initializer. The defaults
// describe a 44,100 Hz block of version 0x410 that starts at the first sample.
struct WavpackBlock {
  uint32_t total_low;
  uint8_t total_high = 0;
  uint32_t rate_index = wavpack_index_44100;
  uint16_t version = 0x410;
  uint32_t block_index = 0;
  uint8_t block_index_high = 0;
  uint32_t more_flags = 0;
};
// 32 bytes in header order: id, size, version, the two high bytes, total_low, block_index, the
// block's samples, flags and CRC. All 32 bytes form the cut case's header, so every shorter file
// must give unknown. The 40-bit case expects the total to be total_high * (2^32 - 1) + total_low.
Bytes wavpack_header(const WavpackBlock& block) {
  Bytes bytes;
  put(bytes, "wvpk");
  put_le(bytes, 1000, 4);  // the block's size less 8
  put_le(bytes, block.version, 2);
  bytes.push_back(block.block_index_high);
  bytes.push_back(block.total_high);
  put_le(bytes, block.total_low, 4);
  put_le(bytes, block.block_index, 4);
  put_le(bytes, 22050, 4);  // the block's samples
  // more_flags is or-ed into the same word, so a case can set extra bits; the DSD case sets the
  // top bit and expects unknown.
  put_le(bytes, wavpack_stereo_16_bits | block.rate_index << 23 | block.more_flags, 4);
  put_le(bytes, 0x12345678, 4);  // the block's CRC
  return bytes;
}

// The cases expect (total_frames - 1) * blocks_per_frame + final_frame_blocks samples. For
// example, 9 * 73728 + 1000 = 664552 gives 1130 frames, with 112 samples dropped; a final frame
// larger than blocks_per_frame is refused.
struct ApeFile {
  uint16_t version = 3990;
  uint32_t descriptor_bytes = 52;
  uint32_t blocks_per_frame = 73728;
  uint32_t final_frame_blocks;
  uint32_t total_frames;
  uint32_t rate = cd_rate;
};
// APE_DESCRIPTOR (padded to its stated size) and APE_HEADER.
Bytes ape_header(const ApeFile& file) {
  // 76 bytes by default: a 52-byte descriptor, then a 24-byte header. A larger descriptor_bytes
  // pads with zeros and moves the header: 60 puts it 8 bytes later, and 6000 puts it in a second
  // window. A value of 51, less than the 52 written, leaves the header where it is but must be
  // refused. In the 60 case, 2 * 58800 + 4116 = 121716 = 588 * 207.
  Bytes bytes;
  put(bytes, "MAC ");
  put_le(bytes, file.version, 2);
  put_le(bytes, 0, 2);
  put_le(bytes, file.descriptor_bytes, 4);
  put_le(bytes, 24, 4);  // the header's bytes
  put_le(bytes, 0, 4);   // the seek table's
  put_le(bytes, 0, 4);   // the WAV header's
  put_le(bytes, 0, 4);   // the frames', low and high
  put_le(bytes, 0, 4);
  put_le(bytes, 0, 4);   // the terminating bytes
  put_be(bytes, 0, 16);  // MD5
  if (file.descriptor_bytes > bytes.size()) bytes.resize(file.descriptor_bytes);
  put_le(bytes, 2000, 2);  // compression level
  put_le(bytes, 0, 2);     // flags
  put_le(bytes, file.blocks_per_frame, 4);
  put_le(bytes, file.final_frame_blocks, 4);
  put_le(bytes, file.total_frames, 4);
  put_le(bytes, 16, 2);  // bits
  put_le(bytes, 2, 2);   // channels
  put_le(bytes, file.rate, 4);
  return bytes;
}

// An ID3v2.4 tag whose frames take `size` bytes (zeros: padding), with a footer if asked.
Bytes id3_tag(uint32_t size, bool footer = false) {
  // The 10-byte header, and the footer spelled 3DI, are: id, version 4, revision 0, a flags byte
  // whose 0x10 bit says a footer follows, and the size in four bytes of 7 bits each. 300 is
  // written 0, 0, 2, 44 since 2 * 128 + 44 = 300. The size counts the frames only, so a tag takes
  // size + 10 bytes, or size + 20 with a footer.
  auto header = [&](std::string_view id) {
    Bytes bytes;
    put(bytes, id);
    bytes.push_back(4);
    bytes.push_back(0);
    bytes.push_back(footer ? 0x10 : 0x00);
    for (int shift = 21; shift >= 0; shift -= 7)
      bytes.push_back(static_cast<unsigned char>(size >> shift & 0x7F));
    return bytes;
  };
  Bytes tag = join({header("ID3"), zeros(size)});
  return footer ? join({tag, header("3DI")}) : tag;
}

// ---- Feeding the probe ----

// A file as the probe sees it: its first bytes, then zeros up to its size, so that a header can
// say the file holds hours of samples without the test holding them.
struct AudioFile {
  // Every offset from head.size() up to size reads as zero.
  Bytes head;
  // Never less than head.size(); it is what start_probe is told the file holds.
  uint64_t size;
};
AudioFile whole(const Bytes& bytes) {
  return {bytes, bytes.size()};
}
AudioFile followed_by(const Bytes& head, uint64_t more) {
  return {head, head.size() + more};
}
// Bytes in front of a whole file, its zeros and all.
AudioFile join_file(const Bytes& front, const AudioFile& file) {
  // The front moves the whole file on by front.size() bytes, so the size grows by the same amount
  // and the zeros stay at the end.
  return {join({front, file.head}), front.size() + file.size};
}

// windows is the probe's own count of windows it began; frames is checked to be 0 whenever state
// is unknown.
struct Answer {
  State state;
  uint64_t frames;
  int windows;
};

// Serves the probe `piece` bytes at a time (or fewer where the file ends) from wherever it asks,
// as a caller with a buffer of that size would, checking every request on the way.
Answer probe_in_pieces(const AudioFile& file, uint32_t piece) {
  // start_probe sets the first read_from and read_count. Each feed_probe then either sets a new
  // request or leaves needs_bytes for known or unknown, which ends the loop.
  AudioProbe probe = start_probe(file.size);
  Bytes buffer(piece);
  // Kept to check that the probe never asks again for bytes before an earlier request.
  uint64_t last_read_from = 0;
  // Each feed takes at least a byte of a window, so more feeds would be a probe that is stuck.
  const int most_feeds = probe_window_limit * probe_window_bytes;
  // The loop stops early at most_feeds, so a probe that keeps asking fails the test instead of
  // hanging it.
  for (int feeds = 0; probe.state == State::needs_bytes; ++feeds) {
    if (feeds > most_feeds) {
      ADD_FAILURE() << "the probe is still asking after " << feeds << " pieces";
      break;
    }
    EXPECT_GE(probe.read_count, 1u);
    EXPECT_LE(probe.read_count, probe_window_bytes);
    EXPECT_LE(probe.read_from + probe.read_count, file.size) << "asks past the file's end";
    EXPECT_GE(probe.read_from, last_read_from) << "asks for bytes before those it asked for";
    last_read_from = probe.read_from;
    // A piece is what lies from read_from, up to piece bytes, whatever read_count asked. With
    // 1-byte pieces the probe gets less and must ask again; with 2 * window pieces it gets more
    // than it looks at. Near the end, left shortens the piece so no byte past the file is served.
    uint64_t left = file.size - probe.read_from;
    uint32_t count = left < piece ? static_cast<uint32_t>(left) : piece;
    for (uint32_t i = 0; i < count; ++i) {
      uint64_t at = probe.read_from + i;
      // Past head the file is zeros, so a header can claim hours of samples without the test
      // holding them.
      buffer[i] = at < file.head.size() ? file.head[at] : 0;
    }
    feed_probe(probe, buffer.data(), count);
  }
  // A probe that gives up must not leave a partial count in frames.
  if (probe.state == State::unknown) {
    EXPECT_EQ(probe.frames, 0u);
  }
  return {probe.state, probe.frames, probe.windows};
}

// Pieces as a caller with the usual buffer gives them, a byte at a time, in sizes that cut every
// field somewhere, and more than the probe looks at (which it leaves alone).
constexpr uint32_t piece_sizes[] = {probe_window_bytes, 1, 3, 7, 64, 1000, 2 * probe_window_bytes};

// States are compared by name, so a failed check prints a readable word instead of an enum value.
const char* state_name(State state) {
  return state == State::known ? "known" : state == State::unknown ? "unknown" : "needs bytes";
}

// One row of probe_cases. Most rows give only what, file and state, so an unknown row expects 0
// frames and one window begun.
struct ProbeCase {
  const char* what;
  AudioFile file;
  State state;
  uint64_t frames = 0;
  int windows = 1;  // windows begun to answer
};

// Samples of 44,100 Hz in a 16-bit stereo WAV's bytes.
uint64_t cd_bytes(uint64_t samples) {
  // A stereo 16-bit sample frame is 4 bytes, so cd_bytes(588) = 2352 bytes, one frame.
  return samples * 4;
}
// A WAV of CD format with the given chunks between fmt and data, whose data chunk says
// `data_size` and whose file holds `held` bytes of it.
AudioFile cd_wav(uint32_t data_size, uint64_t held, std::initializer_list<Bytes> before = {}) {
  // The chunks in `before` go between fmt and data in the order given. The data header comes last
  // and held zeros follow it; held may differ from data_size so a case can state more than the
  // file holds.
  Bytes head = join({riff_header("RIFF"), chunk("fmt ", cd_format)});
  for (const Bytes& more : before)
    head = join({head, more});
  return followed_by(join({head, chunk_header("data", data_size)}), held);
}
// The file holds exactly data_size bytes of data, so an accepted format gives data_size /
// block_align / 588 frames: 24-bit mono gives 3 * 588 * 10 / 3 / 588 = 10.
AudioFile wav_of_format(const Bytes& format, uint32_t data_size) {
  return followed_by(
      join({riff_header("RIFF"), chunk("fmt ", format), chunk_header("data", data_size)}),
      data_size);
}
// The chunks come first in the order given, here ds64 before fmt. The data header follows with its
// 32-bit size, often 0xFFFFFFFF so that the ds64 size applies.
AudioFile rf64(std::initializer_list<Bytes> chunks, uint32_t data_size, uint64_t held) {
  Bytes head = riff_header("RF64");
  for (const Bytes& more : chunks)
    head = join({head, more});
  return followed_by(join({head, chunk_header("data", data_size)}), held);
}

// 588 * 75 * 3600 * 8 = 1,270,080,000 samples. That is 5,080,320,000 bytes of CD audio, more than
// a 32-bit size holds, and 2,160,000 frames.
const uint64_t eight_hours = frame_samples * 75 * 3600 * 8;  // more than 4 GB of CD samples
// 2,646,000 samples, or 4500 frames.
const uint32_t one_minute = frame_samples * 75 * 60;

// When the file holds fewer data bytes than its chunk says, the count follows the file. 0x7FFFFFF0
// said but 588 * 12 * 4 + 3 held gives 12 frames, and a streamed 0xFFFFFFFF with one minute held
// gives 4500. A part frame is dropped, so 100 * 588 + 587 samples give 100. A data chunk before
// fmt, or no data chunk at all, gives unknown.
std::vector<ProbeCase> probe_cases() {
  // A JUNK chunk takes 10,008 bytes with its header, which the cases treat as longer than a
  // window. One before data makes the probe begin 2 windows, and seven make it begin 8 and still
  // find data. Eight leave data beyond the windows it begins, so the answer is unknown with 8
  // windows begun.
  const Bytes junk_of_a_window = chunk("JUNK", zeros(10000));
  // Let W be probe_window_bytes. After an ID3 tag of W - 36 frame bytes, FLAC starts at W - 26, so
  // its 26 needed bytes end exactly at W and one window is enough. A tag of W - 20 starts FLAC at
  // W - 10, so the header crosses into a second window. The largest APE total is (2^32 - 2) *
  // (2^32 - 1) + (2^32 - 1) = (2^32 - 1)^2, which still fits in 64 bits before dividing by 588.
  return {
      // WAV
      {"a WAV of CD audio", cd_wav(cd_bytes(one_minute), cd_bytes(one_minute)), State::known, 4500},
      {"a WAV's part frame at its end is dropped",
       cd_wav(cd_bytes(100 * frame_samples + 587), cd_bytes(100 * frame_samples + 587)),
       State::known, 100},
      {"a WAV of no samples", cd_wav(0, 0), State::known, 0},
      {"a WAV of 24-bit mono counts samples by its block align",
       wav_of_format(format_body(format_pcm, 1, cd_rate, 24), 3 * 588 * 10), State::known, 10},
      {"an extensible WAV of PCM",
       wav_of_format(extensible_body(2, cd_rate, 24, sub_format_pcm), 6 * 588 * 20), State::known,
       20},
      {"an extensible WAV of floating point samples",
       wav_of_format(extensible_body(2, cd_rate, 32, sub_format_float), 8 * 588 * 20),
       State::unknown},
      {"an extensible WAV whose fmt chunk stops before its sub-format",
       wav_of_format(first(extensible_body(2, cd_rate, 16, sub_format_pcm), 18), 4 * 588),
       State::unknown},
      {"a WAV of floating point samples",
       wav_of_format(format_body(format_float, 2, cd_rate, 32), 8 * 588 * 20), State::unknown},
      {"a WAV of 48 kHz", wav_of_format(format_body(format_pcm, 2, 48000, 16), 4 * 48000),
       State::unknown},
      {"a WAV's fmt chunk shorter than its fields", wav_of_format(first(cd_format, 14), 4 * 588),
       State::unknown},
      {"a WAV whose block align is 0",
       wav_of_format(format_body(format_pcm, 0, cd_rate, 16), 4 * 588), State::unknown},
      {"a WAV with chunks between fmt and data, one of an odd size and padded",
       cd_wav(
           cd_bytes(588 * 30), cd_bytes(588 * 30),
           {chunk("LIST", Bytes(26, 'i')), chunk("odd ", Bytes(3, 'x')), chunk("fact", zeros(4))}),
       State::known, 30},
      {"a WAV whose fmt chunk is longer than its fields",
       wav_of_format(join({extensible_body(2, cd_rate, 16, sub_format_pcm), Bytes(11, 'z')}),
                     4 * 588 * 7),
       State::known, 7},
      {"a WAV whose data chunk lies past a chunk longer than a window",
       cd_wav(cd_bytes(588 * 40), cd_bytes(588 * 40), {junk_of_a_window}), State::known, 40, 2},
      {"a WAV whose data chunk lies in the last window the probe begins",
       cd_wav(cd_bytes(588 * 40), cd_bytes(588 * 40),
              {junk_of_a_window, junk_of_a_window, junk_of_a_window, junk_of_a_window,
               junk_of_a_window, junk_of_a_window, junk_of_a_window}),
       State::known, 40, 8},
      {"a WAV whose data chunk lies past the windows the probe begins",
       cd_wav(cd_bytes(588 * 40), cd_bytes(588 * 40),
              {junk_of_a_window, junk_of_a_window, junk_of_a_window, junk_of_a_window,
               junk_of_a_window, junk_of_a_window, junk_of_a_window, junk_of_a_window}),
       State::unknown, 0, 8},
      {"a WAV whose data size is more than the file holds",
       cd_wav(0x7FFFFFF0, cd_bytes(588 * 12) + 3), State::known, 12},
      {"a stream-written WAV's data size of all ones", cd_wav(0xFFFFFFFF, cd_bytes(one_minute)),
       State::known, 4500},
      {"a WAV with its data chunk before its fmt chunk",
       followed_by(
           join({riff_header("RIFF"), chunk("data", zeros(4 * 588)), chunk("fmt ", cd_format)}), 0),
       State::unknown},
      {"a WAV without a data chunk",
       whole(join({riff_header("RIFF"), chunk("fmt ", cd_format), chunk("LIST", zeros(40))})),
       State::unknown},
      {"a chunk whose size runs past the file's end",
       followed_by(
           join({riff_header("RIFF"), chunk("fmt ", cd_format), chunk_header("JUNK", 0xFFFFFFF0)}),
           1000),
       State::unknown},
      {"a RIFF file that is not a WAVE",
       followed_by(join({Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '},
                         chunk("fmt ", cd_format), chunk_header("data", 4 * 588)}),
                   4 * 588),
       State::unknown},
      {"a big-endian RIFX WAV",
       followed_by(join({Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'},
                         chunk("fmt ", cd_format), chunk_header("data", 4 * 588)}),
                   4 * 588),
       State::unknown},
      // RF64
      {"an RF64 WAV whose ds64 chunk gives a data size beyond 32 bits",
       rf64({ds64(cd_bytes(eight_hours)), chunk("fmt ", cd_format)}, 0xFFFFFFFF,
            cd_bytes(eight_hours)),
       State::known, 75 * 3600 * 8},
      {"an RF64 data size more than the file holds",
       rf64({ds64(cd_bytes(eight_hours)), chunk("fmt ", cd_format)}, 0xFFFFFFFF, cd_bytes(588 * 9)),
       State::known, 9},
      {"an RF64 WAV whose data chunk gives its own size",
       rf64({ds64(cd_bytes(eight_hours)), chunk("fmt ", cd_format)}, cd_bytes(588 * 5),
            cd_bytes(588 * 50)),
       State::known, 5},
      {"an RF64 WAV without a ds64 chunk",
       rf64({chunk("fmt ", cd_format)}, 0xFFFFFFFF, cd_bytes(588 * 50)), State::unknown},
      {"an RF64 WAV whose ds64 chunk is too short for the data size",
       rf64({ds64(cd_bytes(588), 16), chunk("fmt ", cd_format)}, 0xFFFFFFFF, cd_bytes(588)),
       State::unknown},
      {"a ds64 chunk in a plain RIFF WAV is skipped",
       cd_wav(cd_bytes(588 * 3), cd_bytes(588 * 3), {ds64(cd_bytes(eight_hours))}), State::known,
       3},
      // FLAC
      {"a FLAC file", followed_by(flac_header(cd_rate, 441000), 5000), State::known, 750},
      {"a FLAC file with more metadata after STREAMINFO",
       followed_by(flac_header(cd_rate, 588 * 61 + 1), 5000), State::known, 61},
      {"a FLAC total of 36 bits",
       followed_by(flac_header(cd_rate, (uint64_t{1} << 35) + 588 * 3), 5000), State::known,
       ((uint64_t{1} << 35) + 588 * 3) / 588},
      {"a FLAC file whose STREAMINFO is its only block",
       followed_by(flac_header(cd_rate, 588 * 8, 0x80), 100), State::known, 8},
      {"a FLAC total of 0 is not known", followed_by(flac_header(cd_rate, 0), 5000),
       State::unknown},
      {"a FLAC file of 48 kHz", followed_by(flac_header(48000, 480000), 5000), State::unknown},
      {"a FLAC file of 22,050 Hz", followed_by(flac_header(22050, 220500), 5000), State::unknown},
      {"a FLAC file whose first block is not STREAMINFO",
       followed_by(flac_header(cd_rate, 441000, 0x04), 5000), State::unknown},
      {"a FLAC STREAMINFO of the wrong length",
       followed_by(flac_header(cd_rate, 441000, 0x00, 30), 5000), State::unknown},
      // WavPack
      {"a WavPack file", followed_by(wavpack_header({.total_low = 441000}), 5000), State::known,
       750},
      {"a WavPack total of 40 bits, each step of its high byte 2^32 - 1",
       // 500 + 2^32 is 588 * 7304367 exactly, so a high byte counted as 2^32 is a frame more.
       followed_by(wavpack_header({.total_low = 500, .total_high = 1}), 5000), State::known,
       7304366},
      {"a WavPack total not known when written",
       followed_by(wavpack_header({.total_low = 0xFFFFFFFF}), 5000), State::unknown},
      {"a WavPack total not known, whatever its high byte",
       followed_by(wavpack_header({.total_low = 0xFFFFFFFF, .total_high = 3}), 5000),
       State::unknown},
      {"a WavPack file of 48 kHz",
       followed_by(wavpack_header({.total_low = 480000, .rate_index = wavpack_index_48000}), 5000),
       State::unknown},
      {"a WavPack file of a rate outside its table",
       followed_by(wavpack_header({.total_low = 441000, .rate_index = wavpack_custom_rate}), 5000),
       State::unknown},
      {"a WavPack block that does not start at the first sample",
       followed_by(wavpack_header({.total_low = 441000, .block_index = 22050}), 5000),
       State::unknown},
      {"a WavPack block past the first 2^32 samples",
       followed_by(wavpack_header({.total_low = 441000, .block_index_high = 1}), 5000),
       State::unknown},
      {"a WavPack version before 4.02",
       followed_by(wavpack_header({.total_low = 441000, .version = 0x401}), 5000), State::unknown},
      {"a WavPack version after 5",
       followed_by(wavpack_header({.total_low = 441000, .version = 0x411}), 5000), State::unknown},
      {"a WavPack file of DSD",
       followed_by(wavpack_header({.total_low = 441000, .more_flags = 0x80000000}), 5000),
       State::unknown},
      // Monkey's Audio
      {"an APE file",
       followed_by(ape_header({.final_frame_blocks = 1000, .total_frames = 10}), 5000),
       State::known, (9 * 73728 + 1000) / 588},
      {"an APE file of 3.98",
       followed_by(ape_header({.version = 3980, .final_frame_blocks = 73728, .total_frames = 1}),
                   5000),
       State::known, 73728 / 588},
      {"an APE descriptor longer than its fields",
       followed_by(ape_header({.descriptor_bytes = 60,
                               .blocks_per_frame = 588 * 100,
                               .final_frame_blocks = 588 * 7,
                               .total_frames = 3}),
                   5000),
       State::known, 207},
      {"an APE header past the first window",
       followed_by(ape_header({.descriptor_bytes = 6000,
                               .blocks_per_frame = 588 * 100,
                               .final_frame_blocks = 588 * 7,
                               .total_frames = 3}),
                   5000),
       State::known, 207, 2},
      {"an APE file of no frames is empty",
       followed_by(ape_header({.final_frame_blocks = 0, .total_frames = 0}), 100), State::known, 0},
      {"the largest APE total",
       followed_by(ape_header({.blocks_per_frame = 0xFFFFFFFF,
                               .final_frame_blocks = 0xFFFFFFFF,
                               .total_frames = 0xFFFFFFFF}),
                   100),
       State::known, 0xFFFFFFFFull * 0xFFFFFFFFull / 588},
      {"an APE file before 3.98",
       followed_by(ape_header({.version = 3970, .final_frame_blocks = 1000, .total_frames = 10}),
                   5000),
       State::unknown},
      {"an APE final frame longer than a frame",
       followed_by(
           ape_header({.blocks_per_frame = 1000, .final_frame_blocks = 1001, .total_frames = 10}),
           5000),
       State::unknown},
      {"an APE file of 48 kHz",
       followed_by(ape_header({.final_frame_blocks = 1000, .total_frames = 10, .rate = 48000}),
                   5000),
       State::unknown},
      {"an APE descriptor shorter than its fields",
       followed_by(
           ape_header({.descriptor_bytes = 51, .final_frame_blocks = 1000, .total_frames = 10}),
           5000),
       State::unknown},
      // ID3v2 tags before the audio
      {"an ID3 tag before a FLAC file",
       followed_by(join({id3_tag(300), flac_header(cd_rate, 441000)}), 5000), State::known, 750},
      {"an ID3 tag with a footer before a WavPack file",
       followed_by(join({id3_tag(1000, true), wavpack_header({.total_low = 588 * 33})}), 5000),
       State::known, 33},
      {"an ID3 tag larger than a window before a WAV",
       join_file(id3_tag(300000), cd_wav(cd_bytes(588 * 80), cd_bytes(588 * 80))), State::known, 80,
       2},
      {"an ID3 tag before an APE file",
       followed_by(
           join({id3_tag(20), ape_header({.final_frame_blocks = 1000, .total_frames = 10})}), 5000),
       State::known, (9 * 73728 + 1000) / 588},
      {"two ID3 tags before a FLAC file",
       followed_by(join({id3_tag(50), id3_tag(0, true), flac_header(cd_rate, 441000)}), 5000),
       State::known, 750},
      {"a FLAC header that ends where the first window does",
       followed_by(join({id3_tag(probe_window_bytes - 26 - 10), flac_header(cd_rate, 441000)}),
                   5000),
       State::known, 750},
      {"an ID3 tag ending across a window's end before FLAC",
       followed_by(join({id3_tag(probe_window_bytes - 20), flac_header(cd_rate, 441000)}), 5000),
       State::known, 750, 2},
      {"an ID3 size whose bytes use their eighth bit",
       followed_by(
           join({Bytes{'I', 'D', '3', 4, 0, 0, 0, 0, 0x81, 0x00}, flac_header(cd_rate, 441000)}),
           5000),
       State::unknown},
      {"an ID3 tag longer than the file",
       whole(join(
           {Bytes{'I', 'D', '3', 4, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F}, flac_header(cd_rate, 441000)})),
       State::unknown},
      {"an ID3 tag before MP3 frames",
       followed_by(join({id3_tag(100), Bytes{0xFF, 0xFB, 0x90, 0x64}}), 5000), State::unknown},
      // Anything else
      {"MP3 frames", followed_by(Bytes{0xFF, 0xFB, 0x90, 0x64}, 5000), State::unknown},
      {"an AIFF file",
       followed_by(join({Bytes{'F', 'O', 'R', 'M', 0, 0, 0, 0, 'A', 'I', 'F', 'F'}}), 5000),
       State::unknown},
      {"an Ogg stream", followed_by(Bytes{'O', 'g', 'g', 'S', 0, 2}, 5000), State::unknown},
      {"an empty file", whole({}), State::unknown},
      {"a file of zeros", followed_by({}, 100000), State::unknown},
  };
}

class ProbeCases : public testing::TestWithParam<ProbeCase> {};

// The same answer from the same windows, however the bytes are handed over.
TEST_P(ProbeCases, GiveTheLengthInAnyPieces) {
  // Every row runs at every size in piece_sizes, and state, frames and windows must all match, so
  // how the bytes are split cannot change which windows the probe begins.
  const ProbeCase& c = GetParam();
  for (uint32_t piece : piece_sizes) {
    Answer answer = probe_in_pieces(c.file, piece);
    EXPECT_EQ(state_name(answer.state), std::string(state_name(c.state)))
        << piece << "-byte pieces";
    EXPECT_EQ(answer.frames, c.frames) << piece << "-byte pieces";
    EXPECT_EQ(answer.windows, c.windows) << piece << "-byte pieces";
  }
}

INSTANTIATE_TEST_SUITE_P(, ProbeCases, testing::ValuesIn(probe_cases()), CaseName());

// A header whose last byte is missing, or any more: unknown; the header whole: known.
struct CutCase {
  const char* what;
  Bytes header;  // up to the last byte the length needs
  uint64_t frames;
};

// The whole header gives known; every prefix, down to an empty file, gives unknown. The WAV and
// RF64 headers end at the data chunk's header, so no sample is held and the frames are 0 whatever
// the size says. The ID3 and WavPack row gives 5880 / 588 = 10 frames.
const CutCase cut_cases[] = {
    {"a WAV", join({riff_header("RIFF"), chunk("fmt ", cd_format), chunk_header("data", 4000)}), 0},
    {"an extensible WAV",
     join({riff_header("RIFF"), chunk("fmt ", extensible_body(2, cd_rate, 16, sub_format_pcm)),
           chunk_header("data", 4000)}),
     0},
    {"an RF64 WAV",
     join({riff_header("RF64"), ds64(cd_bytes(eight_hours)), chunk("fmt ", cd_format),
           chunk_header("data", 0xFFFFFFFF)}),
     0},
    {"a FLAC file", first(flac_header(cd_rate, 441000), 26), 750},
    {"a WavPack file", wavpack_header({.total_low = 441000}), 750},
    {"an APE file", ape_header({.final_frame_blocks = 1000, .total_frames = 10}),
     (9 * 73728 + 1000) / 588},
    {"an ID3 tag and a WavPack file", join({id3_tag(30), wavpack_header({.total_low = 5880})}), 10},
};

class CutCases : public testing::TestWithParam<CutCase> {};

TEST_P(CutCases, AHeaderAByteShortIsUnknown) {
  const Bytes& header = GetParam().header;
  // The whole header is checked first, so the unknown answers below come from the cut and not from
  // a header the probe cannot read at all.
  Answer answer = probe_in_pieces(whole(header), probe_window_bytes);
  EXPECT_EQ(state_name(answer.state), std::string("known"));
  EXPECT_EQ(answer.frames, GetParam().frames);
  // Every size from 0 up to one byte short is tried, each in whole-window pieces and in single
  // bytes.
  for (size_t size = 0; size < header.size(); ++size) {
    for (uint32_t piece : {probe_window_bytes, 1u}) {
      Answer cut = probe_in_pieces(whole(first(header, size)), piece);
      EXPECT_EQ(state_name(cut.state), std::string("unknown"))
          << size << " of " << header.size() << " bytes in " << piece << "-byte pieces";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, CutCases, testing::ValuesIn(cut_cases), CaseName());

// A file that ends before the size it was said to have: the read there gets nothing.
TEST(AudioProbe, NoBytesWhereSomeWereWantedIsUnknown) {
  AudioProbe probe = start_probe(100000);
  ASSERT_EQ(probe.state, State::needs_bytes);
  EXPECT_EQ(probe.read_from, 0u);
  EXPECT_EQ(probe.read_count, probe_window_bytes);
  // The tag takes 10 + 50000 bytes. Once its 10-byte header is fed, the probe skips the frames and
  // asks at 50010, which is still inside the 100000 bytes the file was said to hold.
  Bytes tag = id3_tag(50000);
  feed_probe(probe, tag.data(), 10);
  ASSERT_EQ(probe.state, State::needs_bytes);
  EXPECT_EQ(probe.read_from, 50010u) << "past the tag";
  EXPECT_EQ(probe.read_count, probe_window_bytes);
  // An empty feed is a read that found the file ended early; the probe must then give up rather
  // than keep waiting.
  feed_probe(probe, nullptr, 0);
  EXPECT_EQ(probe.state, State::unknown);
}

TEST(AudioProbe, AsksForNoMoreThanTheFileHoldsAndKeepsItsAnswer) {
  // 42 bytes, so the first request is for exactly the file's size.
  Bytes flac = flac_header(cd_rate, 441000);
  AudioProbe probe = start_probe(flac.size());
  EXPECT_EQ(probe.read_count, flac.size());
  feed_probe(probe, flac.data(), static_cast<uint32_t>(flac.size()));
  ASSERT_EQ(probe.state, State::known);
  EXPECT_EQ(probe.frames, 750u);
  // Once the answer is known, later feeds of other bytes, or of none, leave state and frames as
  // they were.
  Bytes wav = cd_wav(cd_bytes(588), cd_bytes(588)).head;
  feed_probe(probe, wav.data(), static_cast<uint32_t>(wav.size()));
  feed_probe(probe, nullptr, 0);
  EXPECT_EQ(probe.state, State::known);
  EXPECT_EQ(probe.frames, 750u);
}

TEST(AudioProbe, AFileTooShortForAnyHeaderIsUnknownAtOnce) {
  // Under 10 bytes the answer is unknown without a single read; 10 bytes are enough to ask for
  // one.
  for (uint64_t size : {0, 1, 9}) {
    EXPECT_EQ(start_probe(size).state, State::unknown) << size;
  }
  EXPECT_EQ(start_probe(10).state, State::needs_bytes);  // an ID3 tag's header
}

// Files the encoders wrote (tests/audio/README.md says how).
struct EncodedCase {
  const char* what;
  const char* file;
  State state;
  uint64_t frames;
};

// The file names carry the samples written: 154400 / 588 = 262 frames, 220500 / 588 = 375, and
// 5900 / 588 = 10 for the 24-bit mono WAV. The 48 kHz files are refused whatever their length.
const EncodedCase encoded_cases[] = {
    {"flac's file of 44,100 Hz", "flac-44100-154400.flac", State::known, 262},
    {"wavpack's file of 44,100 Hz", "wavpack-44100-220500.wv", State::known, 375},
    {"flac's file of 48 kHz", "flac-48000.flac", State::unknown, 0},
    {"wavpack's file of 48 kHz", "wavpack-48000.wv", State::unknown, 0},
    {"sox's extensible 24-bit WAV", "sox-extensible-24bit-mono-5900.wav", State::known, 10},
};

class EncodedCases : public testing::TestWithParam<EncodedCase> {};

TEST_P(EncodedCases, GiveTheirLength) {
  // BRENVIK_TEST_AUDIO is a macro naming the folder. A file that cannot be opened leaves bytes
  // empty, and the assertion then stops the case.
  std::ifstream in(std::string(BRENVIK_TEST_AUDIO) + "/" + GetParam().file, std::ios::binary);
  // The extra parentheses around the first argument keep this line from parsing as a function
  // declaration.
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty()) << "cannot read " << GetParam().file;
  // Each file is read as one window and byte by byte, and must be answered within the first
  // window.
  for (uint32_t piece : {probe_window_bytes, 1u}) {
    Answer answer = probe_in_pieces(whole(bytes), piece);
    EXPECT_EQ(state_name(answer.state), std::string(state_name(GetParam().state))) << piece;
    EXPECT_EQ(answer.frames, GetParam().frames) << piece;
    EXPECT_EQ(answer.windows, 1) << "one read of the usual buffer";
  }
}

INSTANTIATE_TEST_SUITE_P(, EncodedCases, testing::ValuesIn(encoded_cases), CaseName());

TEST(RawImage, IsItsSizeInWholeFrames) {
  // A raw image counts whole frames of 2352 bytes and drops any remainder: 2351 gives 0 and 2352 *
  // 4500 + 2351 gives 4500. The 100-hour size, 63,504,000,000 bytes, is past 32 bits.
  const struct {
    uint64_t size, frames;
  } cases[] = {{0, 0},
               {2351, 0},
               {2352, 1},
               {2352 * 4500 + 2351, 4500},
               {uint64_t{2352} * 75 * 3600 * 100, uint64_t{75} * 3600 * 100}};
  for (const auto& c : cases)
    EXPECT_EQ(raw_image_frames(c.size), c.frames) << c.size;
}

// ---- Names ----

TEST(FileLineName, IsTheQuotedNameOrTheWordAndTheTypeAfterIt) {
  // The keyword matches in any case. A quoted name keeps its spaces and ends at the next quote
  // even with no space after it; an unquoted name ends at white space, and the type is the next
  // word. A quote never closed takes the rest of the line as the name and leaves no type.
  const struct {
    std::string line, name, type;
  } cases[] = {
      {"FILE \"album.flac\" WAVE", "album.flac", "WAVE"},
      {"  FILE \"My Album (Disc 1).wav\" WAVE", "My Album (Disc 1).wav", "WAVE"},
      {"FILE album.bin BINARY", "album.bin", "BINARY"},
      {"\tFILE\t\"C:\\music\\a b.ape\"\tMOTOROLA  ", "C:\\music\\a b.ape", "MOTOROLA"},
      {"file \"a.mp3\"MP3", "a.mp3", "MP3"},
      {"FILE \"  spaced .wav\" WAVE", "  spaced .wav", "WAVE"},
      {"FILE \"unclosed.wav WAVE", "unclosed.wav WAVE", ""},
      {"FILE \"\" WAVE", "", "WAVE"},
      {"FILE a.aiff", "a.aiff", ""},
      {"FILE", "", ""},
      {"FILE   ", "", ""},
  };
  for (const auto& c : cases) {
    const ShortLine line = short_line(c.line);  // the parts are views of it
    FileLineName parts = file_line_name(line);
    EXPECT_EQ(std::string(parts.name), c.name) << c.line;
    EXPECT_EQ(std::string(parts.type), c.type) << c.line;
  }
}

TEST(FileLineName, RawImageTypes) {
  // Only BINARY and MOTOROLA count, in any letter case; BIN and BINARY2 show that the whole word
  // must match, not a prefix.
  for (std::string_view type : {"BINARY", "binary", "Motorola", "MOTOROLA"})
    EXPECT_TRUE(is_raw_image_type(type)) << type;
  for (std::string_view type : {"WAVE", "MP3", "AIFF", "BIN", "BINARY2", ""})
    EXPECT_FALSE(is_raw_image_type(type)) << type;
}

// places lists, in order, every path audio_candidate should give for the sheet and FILE name, and
// nothing more.
struct CandidateCase {
  const char* what;
  std::string sheet, file;
  std::vector<std::string> places;
};

// With "d/" in front, the name as given is 254 bytes and kept, and its .wv form at 255 is kept
// too. The .wav and .ape forms at 256 and .flac at 257 are left out. In the next case,
// d/sub/...wav at 256 is dropped while the 252-byte d/...wav is kept.
const std::string long_part = std::string(250, 'x');  // 252 bytes with ".a"

#if defined(_WIN32)
// The cases expect a backslash or a drive prefix in the sheet's path to mark a folder only on
// Windows; elsewhere such a sheet has no folder and its candidates are bare names.
constexpr bool windows = true;
#else
constexpr bool windows = false;
#endif

// First comes the name joined to the sheet's folder, or the name as given when it is absolute or
// from a drive's root. Next comes its last part in the sheet's folder. Then that last part follows
// with its extension replaced, or added when it has none, by flac, wav, wv and ape in turn,
// skipping any path already given. Only the last dot after the last separator starts an extension.
// An empty name gives nothing, and a name ending in a separator gives only itself.
const CandidateCase candidate_cases[] = {
    {"beside a sheet in the current folder",
     "album.cue",
     "album.flac",
     {"album.flac", "album.wav", "album.wv", "album.ape"}},
    {"a sheet in another folder and a stale wav extension",
     "../discs/album.cue",
     "album.wav",
     {"../discs/album.wav", "../discs/album.flac", "../discs/album.wv", "../discs/album.ape"}},
    {"a name in a folder of the sheet's folder",
     "discs/album.cue",
     "audio/album.wav",
     {"discs/audio/album.wav", "discs/album.wav", "discs/album.flac", "discs/album.wv",
      "discs/album.ape"}},
    {"an absolute POSIX name",
     "discs/album.cue",
     "/music/album.flac",
     {"/music/album.flac", "discs/album.flac", "discs/album.wav", "discs/album.wv",
      "discs/album.ape"}},
    {"a Windows name with backslashes",
     "album.cue",
     "C:\\music\\album.wav",
     {"C:\\music\\album.wav", "album.wav", "album.flac", "album.wv", "album.ape"}},
    {"a Windows name with slashes",
     "d/album.cue",
     "c:/music/album.ape",
     {"c:/music/album.ape", "d/album.ape", "d/album.flac", "d/album.wav", "d/album.wv"}},
    {"a name from the root of the current drive",
     "d/album.cue",
     "\\music\\album.wv",
     {"\\music\\album.wv", "d/album.wv", "d/album.flac", "d/album.wav", "d/album.ape"}},
    {"a relative Windows name",
     "d/album.cue",
     "rips\\album.wav",
     {"d/rips\\album.wav", "d/album.wav", "d/album.flac", "d/album.wv", "d/album.ape"}},
    {"a name without an extension",
     "a.cue",
     "album",
     {"album", "album.flac", "album.wav", "album.wv", "album.ape"}},
    {"dots in folders are no extension",
     "x.y/a.cue",
     "sub.d/album",
     {"x.y/sub.d/album", "x.y/album", "x.y/album.flac", "x.y/album.wav", "x.y/album.wv",
      "x.y/album.ape"}},
    {"only the last dot starts the extension",
     "a.cue",
     "Live at 5.30.wav",
     {"Live at 5.30.wav", "Live at 5.30.flac", "Live at 5.30.wv", "Live at 5.30.ape"}},
    {"places longer than a line are left out and the next ones count",
     "d/a.cue",
     long_part + ".a",
     {"d/" + long_part + ".a", "d/" + long_part + ".wv"}},
    {"a name too long as given, but not its last part",
     "d/a.cue",
     "sub/" + std::string(246, 'y') + ".wav",
     {"d/" + std::string(246, 'y') + ".wav", "d/" + std::string(246, 'y') + ".flac",
      "d/" + std::string(246, 'y') + ".wv", "d/" + std::string(246, 'y') + ".ape"}},
    {"an empty name has no place", "d/a.cue", "", {}},
    {"a name ending in a separator is looked for as given alone",
     "d/a.cue",
     "music/",
     {"d/music/"}},
    {"a sheet named with backslashes", "discs\\album.cue", "album.wv",
     windows ? std::vector<std::string>{"discs\\album.wv", "discs\\album.flac", "discs\\album.wav",
                                        "discs\\album.ape"}
             : std::vector<std::string>{"album.wv", "album.flac", "album.wav", "album.ape"}},
    {"a sheet in a drive's current folder", "C:album.cue", "album.wv",
     windows ? std::vector<std::string>{"C:album.wv", "C:album.flac", "C:album.wav", "C:album.ape"}
             : std::vector<std::string>{"album.wv", "album.flac", "album.wav", "album.ape"}},
};

class CandidateCases : public testing::TestWithParam<CandidateCase> {};

TEST_P(CandidateCases, ComeInOrderWithoutRepeats) {
  const CandidateCase& c = GetParam();
  std::vector<std::string> places;
  ShortLine place;
  // k stops at 10 so a call that never returns false cannot loop forever. Each place is kept as a
  // std::string because place is overwritten at the next k.
  for (int k = 0; k < 10 && audio_candidate(c.sheet, c.file, k, place); ++k)
    places.emplace_back(text_of(place));
  EXPECT_EQ(places, c.places);
  // An index one past the list and a negative index must both return false.
  EXPECT_FALSE(audio_candidate(c.sheet, c.file, static_cast<int>(c.places.size()), place));
  EXPECT_FALSE(audio_candidate(c.sheet, c.file, -1, place));
}

INSTANTIATE_TEST_SUITE_P(, CandidateCases, testing::ValuesIn(candidate_cases), CaseName());

}  // namespace
