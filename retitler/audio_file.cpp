#include "retitler/audio_file.h"

#include "retitler/audio_length.h"
#include "textio/line_file.h"

namespace {

// Reads the header the probe asks for, window by window, through a stack buffer.
bool probed_frames(LineFile& file, uint64_t* frames) {
  AudioProbe probe = start_probe(file_size(file));
  unsigned char window[probe_window_bytes];
  while (probe.state == AudioProbe::State::needs_bytes) {
    const uint32_t wanted = probe.read_count < sizeof window ? probe.read_count : sizeof window;
    int got = read_bytes_at(file, probe.read_from, reinterpret_cast<char*>(window),
                            static_cast<int>(wanted));
    if (take_io_code() != io_ok) got = 0;
    feed_probe(probe, window, static_cast<uint32_t>(got));
  }
  *frames = probe.frames;
  return probe.state == AudioProbe::State::known;
}

}  // namespace

bool audio_file_frames(const char* sheet_name, const ShortLine& file_line, uint64_t* frames) {
  const FileLineName named = file_line_name(file_line);
  ShortLine place;
  for (int k = 0; audio_candidate(sheet_name, named.name, k, place); ++k) {
    LineFile file;
    bind_name(file, place);
    open_input(file);
    const IoCode code = take_io_code();
    // Only a missing file sends the search on; anything else at the name (a folder, a device, a
    // file that may not be read) is the file the sheet means, and its length is not known.
    if (code == io_file_not_found || code == io_path_not_found) continue;
    if (code != io_ok) return false;
    bool known = true;
    if (is_raw_image_type(named.type)) {
      *frames = raw_image_frames(file_size(file));
    } else {
      known = probed_frames(file, frames);
    }
    close_file(file);
    take_io_code();
    return known;
  }
  return false;
}
