#pragma once
// How long an audio file named on a FILE line is, in CD frames (75 a second, 588 samples of
// 44,100 Hz a frame), told from the bytes at its start, and where to look for the file. No I/O
// here: the probe says which bytes it wants and the caller reads them; the names are built from
// the sheet's name and the FILE line's.
//
// What counts, whatever the file's name or the FILE line's type says: a WAV (RIFF or RF64, PCM
// or extensible PCM), FLAC, WavPack or Monkey's Audio (3.98 and later) file of 44,100 samples a
// second whose header gives its length, with any ID3v2 tags before it skipped. Anything else is
// unknown.

#include <cstdint>
#include <string_view>

#include "textio/short_line.h"

// The probe reads the file in windows: this many bytes from where a window begins. A caller with
// a buffer of this size reads each window at once, so a window is one read...
inline constexpr uint32_t probe_window_bytes = 4096;
// ...and the probe begins at most this many; a length not told by then is unknown. A window
// begins at the file's start, and wherever the bytes wanted next lie past the window before:
// past an ID3v2 tag, a long WAV chunk or an APE descriptor. Windows, not the pieces the caller
// hands over, are counted, so the answer does not depend on the caller's buffer.
inline constexpr uint8_t probe_window_limit = 8;

// What is known of a file's length so far, and where to read next.
struct AudioProbe {
  enum class State : uint8_t { needs_bytes, known, unknown } state = State::needs_bytes;
  // With needs_bytes: the offset of the bytes wanted next, and how many from there the probe
  // will look at (at least 1; never past the window or the file's size).
  uint64_t read_from = 0;
  uint32_t read_count = 0;
  // With known: the length in CD frames.
  uint64_t frames = 0;

  // Carried from one window to the next.
  enum class Step : uint8_t {
    head,             // a file's first bytes, or those after an ID3v2 tag: a tag's header?
    kind,             // the same bytes and a few more: which kind of file
    wave_chunk,       // a WAV chunk's id and size
    wave_format,      // the fmt chunk's fields
    rf64_sizes,       // the ds64 chunk's sizes
    flac_streaminfo,  // from fLaC through the STREAMINFO block's total samples
    wavpack_block,    // the first block's header
    ape_header,       // the APE_HEADER after the descriptor
  } step = Step::head;
  uint8_t windows = 0;     // windows begun, the first included
  uint8_t piece_size = 0;  // the bytes the step looks at, from piece_at
  uint8_t held = 0;        // of them, those at hand in `piece`
  bool rf64 = false;
  bool format_read = false;  // a WAV's fmt chunk said PCM at 44,100 Hz
  bool rf64_sizes_read = false;
  uint16_t block_align = 0;
  uint64_t file_size = 0;
  uint64_t window_start = 0;
  uint64_t piece_at = 0;
  uint64_t next_chunk = 0;      // the WAV chunk after the one whose fields are being read
  uint64_t rf64_data_size = 0;  // the ds64 chunk's size of the data chunk
  unsigned char piece[40] = {};
};

// A probe of a file of `file_size` bytes: it wants the file's first bytes, or knows already that
// the file is too short to hold any header (unknown).
AudioProbe start_probe(uint64_t file_size);

// Gives the probe `count` bytes read at probe.read_from. Only the first probe.read_count of them
// are looked at; fewer are fine (the file ends, or the caller's buffer is small), and the probe
// then asks for the rest. A count of 0 says no byte could be read there: unknown. Bytes given in
// any pieces, even one at a time, give the same answer; on a probe that has answered it does
// nothing.
void feed_probe(AudioProbe& probe, const unsigned char* bytes, uint32_t count);

// A raw CD image (a FILE line's type BINARY or MOTOROLA): its size over 2352 bytes a frame, a
// last part frame not counted.
uint64_t raw_image_frames(uint64_t file_size);

// A FILE line's parts: FILE "name" TYPE, or FILE name TYPE; views of the line's own bytes.
struct FileLineName {
  // The text between the double quotes after the keyword (to the line's end when there is no
  // closing one), or, unquoted, the word after the keyword.
  std::string_view name;
  // The word after the name (WAVE, BINARY, MOTOROLA, MP3, AIFF, ...); empty when there is none.
  std::string_view type;
};
FileLineName file_line_name(const ShortLine& line);

// Whether a FILE line's type says the file is a raw CD image: BINARY or MOTOROLA, in either case.
bool is_raw_image_type(std::string_view type);

// The k-th place (from 0) to look for the file a FILE line names, for the sheet named
// `sheet_name` as given on the command line; false when there are no more. In order:
// the name as given when absolute (/x, \x, C:\x, C:/x), else relative to the sheet's folder;
// its last part (after the last / or \) in the sheet's folder; then that last part with its
// extension (from its last dot, unless that is its first byte) replaced by .flac, .wav, .wv and
// .ape, or given one when it has none. A place that repeats an earlier one, or that is longer than
// a line's 255 bytes, is left out and the next one counts in its place; an empty name has none. The
// sheet's folder is its name up to and including its last / (on Windows, / or \ or a drive's
// colon); none is the current folder.
bool audio_candidate(std::string_view sheet_name, std::string_view file_name, int k,
                     ShortLine& out);
