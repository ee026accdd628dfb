#pragma once
// The run-time error stop: the end of a run whose guarded operation failed. It reports the code
// on standard output, "Runtime error " + code + " at $" + the place of the failed guard, then the
// place of each calling level above it, nearest first, up to the program's main; and ends the
// process with the code as its exit code. Also halt_with, the orderly end.

#include <cstdint>

#include "textio/io_code.h"

// Stops the run with the run-time error report for the pending code. The report names the place
// of the call, so it is never inlined.
[[noreturn, gnu::noinline]] void stop_at_failed_guard();

// Stops the run with the run-time error report when a code is pending. It follows every line
// read and written, so the test is inline; the place of a failed guard is then the call of
// stop_at_failed_guard in the guarding code, as it would be for a call of guard_io itself.
inline void guard_io() {
  if (io_code_pending()) stop_at_failed_guard();
}
[[noreturn, gnu::noinline]] void stop_with_runtime_error(IoCode code);
// The process start notes its own frame and the return address into its caller: the report's
// trace follows the calling levels up to there, and no further.
void note_outermost_level(const void* frame, const void* return_address);
// Words for people about a stop, written to standard error: called with the code as the run
// stops with a run-time error, or ends in order (0) with its output lost (the code of that
// failure). The run that knows what it was doing sets it.
using StopWords = void (*)(IoCode code);
void explain_stops_with(StopWords words);
// Writes out standard output and ends the process. An orderly end (0) whose output could not be
// written ends with the write's code instead: a failure is never reported as success.
[[noreturn]] void halt_with(uint32_t code);
