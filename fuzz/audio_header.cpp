// The audio length probe over arbitrary bytes: the input's first 8 bytes are the file's size
// (little-endian, anything at all), the rest its first bytes; past them a read gets nothing, as
// from a file shorter than it was said to be. Each window is served from where the probe asks,
// in a buffer of exactly the bytes given, so a read past them is a sanitizer's finding. The probe
// asks only forwards, only inside the file and at most a window at a time, begins no more than
// its windows, answers after a bounded number of pieces, and gives the same answer in whole
// windows as in pieces of any size.

#include <cstring>
#include <string>
#include <vector>

#include "retitler/audio_length.h"
#include "testsupport/fuzz_support.h"

namespace {

struct Answer {
  AudioProbe::State state;
  uint64_t frames;
  uint8_t windows;
};

Answer probe_in_pieces(const std::string& file, uint64_t file_size, uint32_t piece) {
  AudioProbe probe = start_probe(file_size);
  uint64_t last_read_from = 0;
  // Each piece gives at least a byte of a window; a probe that takes more is stuck.
  const uint32_t most_pieces = probe_window_limit * probe_window_bytes;
  uint32_t pieces = 0;
  while (probe.state == AudioProbe::State::needs_bytes) {
    fuzz::require(++pieces <= most_pieces, "the probe answers within its windows");
    fuzz::require(probe.windows >= 1 && probe.windows <= probe_window_limit,
                  "the probe begins no more than its windows");
    fuzz::require(probe.read_count >= 1 && probe.read_count <= probe_window_bytes,
                  "the probe asks for at least a byte and at most a window");
    fuzz::require(probe.read_from <= file_size && probe.read_count <= file_size - probe.read_from,
                  "the probe asks only for bytes inside the file");
    fuzz::require(probe.read_from >= last_read_from, "the probe asks only forwards");
    last_read_from = probe.read_from;
    uint64_t held = probe.read_from < file.size() ? file.size() - probe.read_from : 0;
    uint32_t count = probe.read_count < piece ? probe.read_count : piece;
    if (held < count) count = static_cast<uint32_t>(held);
    // Exactly the bytes given, on the heap where a read past them is seen.
    const char* from = count > 0 ? file.data() + probe.read_from : file.data();
    std::vector<unsigned char> window(from, from + count);
    feed_probe(probe, window.data(), count);
  }
  fuzz::require(probe.state == AudioProbe::State::known || probe.frames == 0,
                "an unknown length has no frames");
  return {probe.state, probe.frames, probe.windows};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  uint64_t file_size = 0;
  for (int i = 7; i >= 0; --i)
    file_size = file_size << 8 | data[i];
  const std::string file(reinterpret_cast<const char*>(data) + 8, size - 8);

  Answer whole = probe_in_pieces(file, file_size, probe_window_bytes);
  const uint32_t seed = fuzz::chunk_seed_of(file);
  const uint32_t piece = 1 + (seed >> 4) % (seed & 2 ? 64 : probe_window_bytes);
  Answer cut = probe_in_pieces(file, file_size, piece);
  fuzz::require(cut.state == whole.state && cut.frames == whole.frames,
                "pieces of any size give the answer whole windows give");
  fuzz::require(cut.windows == whole.windows, "pieces of any size take the same windows");
  return 0;
}
