#include "textio/runtime_error.h"

#include "textio/line_file.h"

namespace {

// The report names the failed guard and the calling levels above it; deeper levels are left out.
constexpr int most_levels = 32;

struct CallLevels {
  uintptr_t address[most_levels];
  int count = 0;
};

// The outermost level the trace follows, noted by the process start: its frame, and the return
// address into its caller (the program's main).
const void* outermost_frame = nullptr;
uintptr_t outermost_return = 0;

#if defined(_WIN64)
// 64-bit Windows: GCC's prologue there sets the frame pointer below the registers it saves, at a
// distance only the unwind data (.pdata) records, so the chain cannot be followed by hand. The
// system's own walk of that data is used instead.
extern "C" __attribute__((dllimport)) uint16_t RtlCaptureStackBackTrace(uint32_t skip,
                                                                        uint32_t most,
                                                                        void** addresses,
                                                                        uint32_t* hash);

// Notes the return addresses of the calling levels, nearest first, from this function's caller
// up to the return into the outermost level's caller.
[[gnu::noinline]] void note_levels(CallLevels& levels) {
  void* addresses[most_levels];
  int count = RtlCaptureStackBackTrace(1, most_levels, addresses, nullptr);
  while (levels.count < count) {
    uintptr_t back = reinterpret_cast<uintptr_t>(addresses[levels.count]);
    levels.address[levels.count++] = back;
    if (back == outermost_return) break;
  }
}
#else
// A frame as the tool's code lays it out, built with frame pointers (x86, 32 and 64-bit): the
// frame pointer points at the caller's saved frame pointer, with the return address into the
// caller just above it.
struct Frame {
  const Frame* caller;
  uintptr_t return_address;
};

// Notes the return addresses of the calling levels, nearest first, from this function's caller
// up to the return into the outermost level's caller, by following the chain of saved frame
// pointers. Only frames between this one and the outermost are read; a chain that leaves the
// program's code or does not climb the stack ends the walk.
[[gnu::noinline]] void note_levels(CallLevels& levels) {
  auto frame = static_cast<const Frame*>(__builtin_frame_address(0));
  while (levels.count < most_levels) {
    uintptr_t back = frame->return_address;
    if (!is_program_address(back)) break;
    levels.address[levels.count++] = back;
    const Frame* next = frame->caller;
    if (outermost_frame == nullptr || next <= frame ||
        static_cast<const void*>(next) > outermost_frame ||
        reinterpret_cast<uintptr_t>(next) % alignof(Frame) != 0) {
      break;
    }
    frame = next;
  }
}
#endif

void append_hex8(ShortLine& line, uint32_t value) {
  char digits[8];
  for (int i = 7; i >= 0; --i, value >>= 4)
    digits[i] = "0123456789ABCDEF"[value & 15];
  append(line, std::string_view(digits, 8));
}

void report_line(const ShortLine& line) {
  write_line(standard_output(), line);
}

void append_address_line(uintptr_t address) {
  ShortLine line = short_line("  $");
  append_hex8(line, printed_address(address));
  report_line(line);
}

StopWords stop_words = nullptr;

// Says the words for a stop on standard error; a failure there changes nothing of the end.
void explain(IoCode code) {
  if (stop_words == nullptr || code == io_ok) return;
  StopWords words = stop_words;
  stop_words = nullptr;  // once
  words(code);
  write_out_standard_error();
  take_io_code();
}

// `failed_at` is the return address into the code whose guard failed.
[[noreturn]] void stop_at(IoCode code, uintptr_t failed_at) {
  take_io_code();  // the report itself must be written
  CallLevels levels;
  note_levels(levels);
  ShortLine heading = short_line("Runtime error ");
  append_decimal(heading, code);
  append(heading, " at $");
  append_hex8(heading, printed_address(failed_at));
  report_line(heading);
  append_address_line(failed_at);
  int level = 0;
  while (level < levels.count && levels.address[level] != failed_at)
    ++level;
  for (++level; level < levels.count && is_program_address(levels.address[level]); ++level) {
    append_address_line(levels.address[level]);
  }
  report_line(ShortLine{});
  write_out(standard_output());
  take_io_code();  // the code stopped with is the one reported, whatever standard output does
  explain(code);
  halt_with(code);
}

}  // namespace

void note_outermost_level(const void* frame, const void* return_address) {
  outermost_frame = frame;
  outermost_return = reinterpret_cast<uintptr_t>(return_address);
}

void stop_at_failed_guard() {
  stop_at(take_io_code(), reinterpret_cast<uintptr_t>(__builtin_return_address(0)));
}

void stop_with_runtime_error(IoCode code) {
  stop_at(code, reinterpret_cast<uintptr_t>(__builtin_return_address(0)));
}

void explain_stops_with(StopWords words) {
  stop_words = words;
}

void halt_with(uint32_t code) {
  write_out(standard_output());
  IoCode output_failure = take_io_code();
  if (code == 0) explain(output_failure);
  write_out_standard_error();
  take_io_code();
  exit_process(code == 0 ? output_failure : code);
}
