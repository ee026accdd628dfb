#include "retitler/audio_length.h"

#include <cstring>

#include "retitler/cue_lines.h"

namespace {

using State = AudioProbe::State;
using Step = AudioProbe::Step;

constexpr uint32_t cd_rate = 44100;
constexpr uint32_t samples_per_frame = 588;  // 44,100 / 75
constexpr uint64_t raw_frame_bytes = 2352;   // 588 stereo samples of 16 bits

constexpr uint8_t id3_header_bytes = 10;
constexpr uint8_t kind_bytes = 12;  // enough to tell every kind: RIFF size WAVE is the longest
constexpr uint8_t chunk_header_bytes = 8;
constexpr uint8_t pcm_format_bytes = 16;         // the fmt chunk's fields up to its bits a sample
constexpr uint8_t extensible_format_bytes = 40;  // and an extensible one's, up to its sub-format
constexpr uint8_t rf64_sizes_bytes = 24;         // the RIFF's, the data chunk's, the samples'
constexpr uint8_t flac_bytes = 26;     // fLaC, a block header, STREAMINFO through its total
constexpr uint8_t wavpack_bytes = 32;  // the block header
constexpr uint8_t ape_descriptor_bytes = 52;
constexpr uint8_t ape_header_bytes = 24;

// The longest piece, an extensible fmt chunk's fields, fills the probe's bytes at hand.
static_assert(sizeof AudioProbe::piece == extensible_format_bytes);
static_assert(wavpack_bytes < extensible_format_bytes && flac_bytes < extensible_format_bytes);

constexpr uint16_t wave_format_pcm = 1;
constexpr uint16_t wave_format_extensible = 0xFFFE;
// KSDATAFORMAT_SUBTYPE_PCM, as it lies in the file.
constexpr unsigned char pcm_sub_format[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                              0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

constexpr uint16_t wavpack_first_version = 0x402;  // the versions WavPack 4 and 5 decode
constexpr uint16_t wavpack_last_version = 0x410;
constexpr uint32_t wavpack_dsd_flag = 0x80000000;
constexpr int wavpack_rate_shift = 23;
constexpr uint32_t wavpack_rate_44100 = 9;    // the index of 44,100 in WavPack's table of rates
constexpr uint16_t ape_first_version = 3980;  // 3.98: the descriptor and header of today's files

uint32_t le16(const unsigned char* at) {
  return at[0] | static_cast<uint32_t>(at[1]) << 8;
}
uint32_t le32(const unsigned char* at) {
  return le16(at) | le16(at + 2) << 16;
}
uint64_t le64(const unsigned char* at) {
  return le32(at) | static_cast<uint64_t>(le32(at + 4)) << 32;
}
uint32_t be32(const unsigned char* at) {
  return static_cast<uint32_t>(at[0]) << 24 | at[1] << 16 | at[2] << 8 | at[3];
}

bool tagged(const unsigned char* at, const char (&tag)[5]) {
  return std::memcmp(at, tag, 4) == 0;
}

// `at` + `count`, or the largest offset when that would wrap: a size field read from a file can
// be anything, and a place past every file is as good as a wrapped one is wrong.
uint64_t past(uint64_t at, uint64_t count) {
  return count > UINT64_MAX - at ? UINT64_MAX : at + count;
}

void answer_unknown(AudioProbe& probe) {
  probe.state = State::unknown;
  probe.frames = 0;
}

// Samples of 44,100 Hz in whole CD frames. A remainder is dropped: an image ripped from a CD
// holds whole frames, and an index point on a sheet names a whole frame, so a part frame at the
// end cannot begin or hold a track; it is less than 1/75 s, far inside the tolerance the lengths
// are compared with.
void answer_samples(AudioProbe& probe, uint64_t samples) {
  probe.state = State::known;
  probe.frames = samples / samples_per_frame;
}

// The step's next piece: `size` bytes at `at`. A piece the file cannot hold is unknown.
void expect(AudioProbe& probe, Step step, uint64_t at, uint8_t size) {
  if (at > probe.file_size || size > probe.file_size - at) return answer_unknown(probe);
  probe.step = step;
  probe.piece_at = at;
  probe.piece_size = size;
  probe.held = 0;
}

// The same piece, longer: the kind is told and its fields run on.
void expect_more(AudioProbe& probe, Step step, uint8_t size) {
  uint8_t held = probe.held;
  expect(probe, step, probe.piece_at, size);
  probe.held = held;
}

// An ID3v2 tag's whole size, header and footer included; 0 when the bytes are not one's header.
uint64_t id3_tag_bytes(const unsigned char* head) {
  if (std::memcmp(head, "ID3", 3) != 0) return 0;
  if (head[3] == 0xFF || head[4] == 0xFF) return 0;
  uint64_t size = 0;
  for (int i = 6; i < 10; ++i) {
    if (head[i] >= 0x80) return 0;  // a size of seven bits a byte
    size = size << 7 | head[i];
  }
  bool footer = (head[5] & 0x10) != 0;
  return id3_header_bytes + size + (footer ? id3_header_bytes : 0);
}

// A file's first bytes, or those after an ID3v2 tag, as many as a tag's header: a tag is skipped
// (it is never shorter than that header, so the next piece starts after this one), and anything
// else is a kind's first bytes.
void read_head(AudioProbe& probe) {
  if (uint64_t tag = id3_tag_bytes(probe.piece)) {
    return expect(probe, Step::head, past(probe.piece_at, tag), id3_header_bytes);
  }
  expect_more(probe, Step::kind, kind_bytes);
}

void read_kind(AudioProbe& probe) {
  const unsigned char* head = probe.piece;
  bool wave = tagged(head + 8, "WAVE");
  if (wave && (tagged(head, "RIFF") || tagged(head, "RF64"))) {
    probe.rf64 = tagged(head, "RF64");
    return expect(probe, Step::wave_chunk, probe.piece_at + kind_bytes, chunk_header_bytes);
  }
  if (tagged(head, "fLaC")) return expect_more(probe, Step::flac_streaminfo, flac_bytes);
  if (tagged(head, "wvpk")) return expect_more(probe, Step::wavpack_block, wavpack_bytes);
  if (tagged(head, "MAC ")) {
    uint32_t descriptor = le32(head + 8);
    if (le16(head + 4) < ape_first_version || descriptor < ape_descriptor_bytes) {
      return answer_unknown(probe);
    }
    return expect(probe, Step::ape_header, past(probe.piece_at, descriptor), ape_header_bytes);
  }
  answer_unknown(probe);  // MP3 frames, AIFF, Ogg, RIFX, anything else
}

void read_wave_chunk(AudioProbe& probe) {
  const unsigned char* header = probe.piece;
  uint32_t size = le32(header + 4);
  uint64_t body = probe.piece_at + chunk_header_bytes;
  probe.next_chunk = past(body, size + static_cast<uint64_t>(size & 1));  // padded to even
  if (tagged(header, "data")) {
    if (!probe.format_read) return answer_unknown(probe);  // no fmt chunk before the samples
    uint64_t data_size = size;
    if (probe.rf64 && size == UINT32_MAX) {
      if (!probe.rf64_sizes_read) return answer_unknown(probe);
      data_size = probe.rf64_data_size;
    }
    // No more than the file holds: a stream writer leaves its size at 0xFFFFFFFF, and a file cut
    // short keeps the size it was to have.
    uint64_t held = probe.file_size - body;
    return answer_samples(probe, (data_size < held ? data_size : held) / probe.block_align);
  }
  if (tagged(header, "fmt ")) {
    if (size < pcm_format_bytes) return answer_unknown(probe);
    uint8_t wanted =
        size < extensible_format_bytes ? static_cast<uint8_t>(size) : extensible_format_bytes;
    return expect(probe, Step::wave_format, body, wanted);
  }
  if (probe.rf64 && tagged(header, "ds64")) {
    if (size < rf64_sizes_bytes) return answer_unknown(probe);
    return expect(probe, Step::rf64_sizes, body, rf64_sizes_bytes);
  }
  expect(probe, Step::wave_chunk, probe.next_chunk, chunk_header_bytes);
}

void read_wave_format(AudioProbe& probe) {
  const unsigned char* format = probe.piece;
  uint32_t tag = le16(format);
  // An extensible format is PCM when its sub-format says so; floating point samples are not,
  // in either form.
  bool pcm = tag == wave_format_pcm ||
             (tag == wave_format_extensible && probe.piece_size == extensible_format_bytes &&
              std::memcmp(format + 24, pcm_sub_format, sizeof pcm_sub_format) == 0);
  uint32_t block_align = le16(format + 12);
  if (!pcm || le32(format + 4) != cd_rate || block_align == 0) return answer_unknown(probe);
  probe.block_align = static_cast<uint16_t>(block_align);
  probe.format_read = true;
  expect(probe, Step::wave_chunk, probe.next_chunk, chunk_header_bytes);
}

void read_rf64_sizes(AudioProbe& probe) {
  probe.rf64_data_size = le64(probe.piece + 8);
  probe.rf64_sizes_read = true;
  expect(probe, Step::wave_chunk, probe.next_chunk, chunk_header_bytes);
}

void read_flac_streaminfo(AudioProbe& probe) {
  const unsigned char* flac = probe.piece;
  // The first metadata block is STREAMINFO, of 34 bytes; its type is the low seven bits.
  if ((flac[4] & 0x7F) != 0 || (flac[5] << 16 | flac[6] << 8 | flac[7]) != 34) {
    return answer_unknown(probe);
  }
  const unsigned char* info = flac + 8;
  uint32_t rate = static_cast<uint32_t>(info[10]) << 12 | info[11] << 4 | info[12] >> 4;
  uint64_t samples = static_cast<uint64_t>(info[13] & 0x0F) << 32 | be32(info + 14);
  if (rate != cd_rate || samples == 0) return answer_unknown(probe);  // 0: not known when written
  answer_samples(probe, samples);
}

void read_wavpack_block(AudioProbe& probe) {
  const unsigned char* block = probe.piece;
  uint32_t version = le16(block + 8);
  uint64_t block_index = static_cast<uint64_t>(block[10]) << 32 | le32(block + 16);
  uint32_t total_low = le32(block + 12);
  uint32_t flags = le32(block + 24);
  // The total is the file's only in a block that starts at its first sample; all ones in its low
  // 32 bits say it was not known when written.
  if (version < wavpack_first_version || version > wavpack_last_version || block_index != 0 ||
      total_low == UINT32_MAX || (flags & wavpack_dsd_flag) != 0 ||
      (flags >> wavpack_rate_shift & 0xF) != wavpack_rate_44100) {
    return answer_unknown(probe);
  }
  // 40 bits, which leave out every value whose low 32 bits are all ones: each step of the high
  // byte counts 2^32 - 1.
  uint64_t high = block[11];
  answer_samples(probe, total_low + (high << 32) - high);
}

void read_ape_header(AudioProbe& probe) {
  const unsigned char* header = probe.piece;
  uint64_t blocks_per_frame = le32(header + 4);
  uint64_t final_frame_blocks = le32(header + 8);
  uint64_t total_frames = le32(header + 12);
  if (le32(header + 20) != cd_rate) return answer_unknown(probe);
  // A file of no frames holds no samples: 0 CD frames long.
  if (total_frames == 0) return answer_samples(probe, 0);
  if (final_frame_blocks > blocks_per_frame) return answer_unknown(probe);
  // At most (2^32 - 1)^2 + 2^32 - 1, which 64 bits hold.
  answer_samples(probe, (total_frames - 1) * blocks_per_frame + final_frame_blocks);
}

void read_piece(AudioProbe& probe) {
  switch (probe.step) {
    case Step::head:
      return read_head(probe);
    case Step::kind:
      return read_kind(probe);
    case Step::wave_chunk:
      return read_wave_chunk(probe);
    case Step::wave_format:
      return read_wave_format(probe);
    case Step::rf64_sizes:
      return read_rf64_sizes(probe);
    case Step::flac_streaminfo:
      return read_flac_streaminfo(probe);
    case Step::wavpack_block:
      return read_wavpack_block(probe);
    case Step::ape_header:
      return read_ape_header(probe);
  }
  answer_unknown(probe);
}

// Asks for the piece's next byte: in the window begun last if it lies there, else in a new one.
void ask_for_bytes(AudioProbe& probe) {
  uint64_t wanted = probe.piece_at + probe.held;
  uint64_t window_end = past(probe.window_start, probe_window_bytes);
  if (wanted < probe.window_start || wanted >= window_end) {
    if (probe.windows == probe_window_limit) return answer_unknown(probe);
    ++probe.windows;
    probe.window_start = wanted;
    window_end = past(wanted, probe_window_bytes);
  }
  uint64_t end = window_end < probe.file_size ? window_end : probe.file_size;
  probe.read_from = wanted;
  probe.read_count = static_cast<uint32_t>(end - wanted);  // a piece lies in the file: > 0
}

}  // namespace

AudioProbe start_probe(uint64_t file_size) {
  AudioProbe probe;
  probe.file_size = file_size;
  probe.windows = 1;  // the window at the start
  expect(probe, Step::head, 0, id3_header_bytes);
  if (probe.state == State::needs_bytes) ask_for_bytes(probe);
  return probe;
}

void feed_probe(AudioProbe& probe, const unsigned char* bytes, uint32_t count) {
  if (probe.state != State::needs_bytes) return;
  if (count == 0) return answer_unknown(probe);
  const uint64_t given_from = probe.read_from;
  const uint32_t given = count < probe.read_count ? count : probe.read_count;
  // Pieces follow one another forwards, each at or after the end of the one before.
  while (probe.state == State::needs_bytes) {
    uint64_t wanted = probe.piece_at + probe.held;
    if (wanted - given_from >= given) break;  // past what was given: ask for it
    uint32_t offset = static_cast<uint32_t>(wanted - given_from);
    uint32_t taken = probe.piece_size - probe.held;
    if (taken > given - offset) taken = given - offset;
    std::memcpy(probe.piece + probe.held, bytes + offset, taken);
    probe.held = static_cast<uint8_t>(probe.held + taken);
    if (probe.held == probe.piece_size) read_piece(probe);
  }
  if (probe.state == State::needs_bytes) ask_for_bytes(probe);
}

uint64_t raw_image_frames(uint64_t file_size) {
  return file_size / raw_frame_bytes;
}

namespace {

// The part of `text` from `from` up to the next blank, or its end.
std::string_view word_at(std::string_view text, size_t from) {
  size_t end = from;
  while (end < text.size() && !is_blank(text[end]))
    ++end;
  return text_part(text, from, end - from);
}

size_t past_blanks(std::string_view text, size_t from) {
  while (from < text.size() && is_blank(text[from]))
    ++from;
  return from;
}

}  // namespace

FileLineName file_line_name(const ShortLine& line) {
  std::string_view text = text_of(line);
  size_t keyword = past_blanks(text, 0);
  size_t at = past_blanks(text, keyword + word_at(text, keyword).size());
  FileLineName parts;
  size_t after;
  if (at < text.size() && text[at] == '"') {
    size_t closing = text.find('"', at + 1);
    if (closing == std::string_view::npos) closing = text.size();
    parts.name = text_part(text, at + 1, closing - at - 1);
    after = closing + 1;
  } else {
    parts.name = word_at(text, at);
    after = at + parts.name.size();
  }
  parts.type = word_at(text, past_blanks(text, after));
  return parts;
}

bool is_raw_image_type(std::string_view type) {
  return equals_in_either_case(type, "BINARY") || equals_in_either_case(type, "MOTOROLA");
}

namespace {

bool is_separator(char byte) {
  return byte == '/' || byte == '\\';
}

bool is_drive_letter(char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

bool is_absolute(std::string_view name) {
  if (!name.empty() && is_separator(name[0])) return true;
  return name.size() >= 3 && is_drive_letter(name[0]) && name[1] == ':' && is_separator(name[2]);
}

// The sheet's folder as a prefix of its name, ending in its separator; empty for the current one.
std::string_view folder_of(std::string_view sheet_name) {
  size_t end = sheet_name.size();
  while (end > 0) {
    char byte = sheet_name[end - 1];
#if defined(_WIN32)
    if (is_separator(byte) || byte == ':') break;  // C:album.cue is in C:'s current folder
#else
    if (byte == '/') break;  // a backslash is a name's own byte here
#endif
    --end;
  }
  return text_head(sheet_name, end);
}

std::string_view last_part(std::string_view name) {
  size_t start = name.size();
  while (start > 0 && !is_separator(name[start - 1]))
    --start;
  return text_tail(name, start);
}

// The name without its extension: up to its last dot, unless that is its first byte (a name
// such as .wav is all name).
std::string_view without_extension(std::string_view part) {
  size_t dot = part.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? part : text_head(part, dot);
}

constexpr int rule_count = 6;
constexpr std::string_view replaced_extensions[] = {".flac", ".wav", ".wv", ".ape"};

// The rule's `index`-th place, or false when it has none or its name is longer than a line.
bool place_by_rule(std::string_view folder, std::string_view file_name, int index, ShortLine& out) {
  std::string_view in_folder = folder, name = file_name, extension;
  if (index == 0) {
    if (is_absolute(file_name)) in_folder = {};
  } else {
    name = last_part(file_name);
    if (name.empty()) return false;  // the name ends in a separator: a folder's
    if (index > 1) {
      name = without_extension(name);
      extension = replaced_extensions[index - 2];
    }
  }
  if (in_folder.size() + name.size() + extension.size() > ShortLine::capacity) return false;
  out = short_line(in_folder);
  append(out, name);
  append(out, extension);
  return true;
}

}  // namespace

bool audio_candidate(std::string_view sheet_name, std::string_view file_name, int k,
                     ShortLine& out) {
  if (file_name.empty() || k < 0) return false;
  std::string_view folder = folder_of(sheet_name);
  ShortLine places[rule_count];
  int kept = 0;
  for (int index = 0; index < rule_count; ++index) {
    if (!place_by_rule(folder, file_name, index, places[kept])) continue;
    bool repeated = false;
    for (int earlier = 0; earlier < kept; ++earlier)
      repeated = repeated || text_of(places[earlier]) == text_of(places[kept]);
    if (repeated) continue;
    if (kept == k) {
      out = places[kept];
      return true;
    }
    ++kept;
  }
  return false;
}
