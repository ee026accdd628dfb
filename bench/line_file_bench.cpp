// read_line, write_line and the whole rewrite over in-memory sheets, through the seam: the files
// live in memory (testsupport's memory side), so what is measured is the tool's own work on its
// 256-byte buffers (and the calls through the seam), not the operating system's.

#include <benchmark/benchmark.h>

#include <string>

#include "testsupport/memory_os.h"
#include "testsupport/retitle_in_memory.h"
#include "testsupport/sheets.h"
#include "textio/line_file.h"

namespace {

const BenchmarkSheet& big_sheet() {
  static const BenchmarkSheet sheet = benchmark_sheet(25000);  // about 3 MB
  return sheet;
}

// The big sheet and its track list; whatever is written is counted and dropped, so the
// benchmarks measure no growing of a file in memory.
MemoryOs sheets_in_memory() {
  MemoryOs memory;
  memory.files[in_memory::sheet_name] = big_sheet().cue;
  memory.files[in_memory::list_name] = big_sheet().track_list;
  memory.keep_writes = false;
  return memory;
}

LineFile opened(const char* name, bool for_output) {
  LineFile file;
  bind_name(file, short_line(name));
  for_output ? create_output(file) : open_input(file);
  return file;
}

void read_line_bench(benchmark::State& state) {
  MemoryOs memory = sheets_in_memory();
  MemoryOsInUse in_use(memory);
  for (auto _ : state) {
    LineFile cue = opened(in_memory::sheet_name.c_str(), false);
    while (!at_end(cue))
      benchmark::DoNotOptimize(read_line(cue));
    close_file(cue);
  }
  state.SetBytesProcessed(state.iterations() * big_sheet().cue.size());
  if (take_io_code() != io_ok) state.SkipWithError("an I/O code was left pending");
}

void write_line_bench(benchmark::State& state) {
  MemoryOs memory = sheets_in_memory();
  MemoryOsInUse in_use(memory);
  // The lines of the sheet, read once; the benchmark writes them again and again.
  static ShortLine lines[16];
  LineFile cue = opened(in_memory::sheet_name.c_str(), false);
  for (ShortLine& line : lines)
    line = read_line(cue);
  close_file(cue);
  size_t bytes = 0;
  for (const ShortLine& line : lines)
    bytes += line.length + 2;
  const size_t rounds = big_sheet().cue.size() / bytes;
  for (auto _ : state) {
    memory.files.erase("out");  // a new file is created only where none stands
    LineFile out = opened("out", true);
    for (size_t round = 0; round < rounds; ++round) {
      for (const ShortLine& line : lines)
        write_line(out, line);
    }
    close_file(out);
  }
  state.SetBytesProcessed(state.iterations() * rounds * bytes);
  if (take_io_code() != io_ok) state.SkipWithError("an I/O code was left pending");
}

void rewrite_bench(benchmark::State& state) {
  MemoryOs memory = sheets_in_memory();
  MemoryOsInUse in_use(memory);
  for (auto _ : state) {
    memory.files.erase(in_memory::new_sheet_name);
    if (in_memory::retitle().fit != Fit::fits) state.SkipWithError("the list does not fit");
  }
  state.SetBytesProcessed(state.iterations() * big_sheet().cue.size());
  state.counters["written_per_read"] = benchmark::Counter(
      static_cast<double>(memory.bytes_written) / (state.iterations() * big_sheet().cue.size()));
  if (take_io_code() != io_ok) state.SkipWithError("an I/O code was left pending");
}

}  // namespace

BENCHMARK(read_line_bench)->Name("read_line")->Unit(benchmark::kMillisecond);
BENCHMARK(write_line_bench)->Name("write_line")->Unit(benchmark::kMillisecond);
BENCHMARK(rewrite_bench)->Name("rewrite")->Unit(benchmark::kMillisecond);
