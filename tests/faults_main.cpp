// brenvik-faults: the tool with one operating-system call made to fail, for the end-to-end
// tests of failures a real file system will not produce on demand. BRENVIK_FAULT names the call
// ("kind:nth:error[:bytes_taken]", see testsupport/faulty_os.h); without it the tool runs as it is.
// BRENVIK_READ_CHUNKS=seed hands reads back in random chunks of 1 to 256 bytes;
// BRENVIK_CALL_LOG=path notes every call in that file; BRENVIK_PLANT=file:BYTES or
// BRENVIK_PLANT=symlink:TARGET plays a racer: just after the sheet is moved to its backup name,
// a file of those bytes, or a symbolic link to TARGET (POSIX only), takes the sheet's name;
// BRENVIK_SWAP=file:BYTES (or symlink:TARGET) plays the other racer: just before the sheet is
// moved to its backup name, the file at the sheet's name is taken away to NAME.swapped-away and
// one of those bytes (or the link) put there, so the move takes a file the run did not look at;
// with BRENVIK_SWAP_NAME=NAME as well, the swap replaces the file at NAME instead (freedb.txt:
// the track list replaced after the look), and the sheet is moved as it is.

#include <cstdlib>

#include "retitler/run.h"
#include "testsupport/faulty_os.h"
#include "textio/process_start.h"

int main(int argc, char** argv) {
  FaultPlan plan;
  const char* fault = std::getenv("BRENVIK_FAULT");
  if (fault != nullptr && !parse_fault_plan(fault, &plan)) return 64;
  use_faulty_os(native_os(), plan);
  if (const char* seed = std::getenv("BRENVIK_READ_CHUNKS")) {
    use_read_chunks(static_cast<uint32_t>(std::strtoul(seed, nullptr, 10)));
  }
  if (const char* path = std::getenv("BRENVIK_CALL_LOG")) log_calls_to(path);
  if (const char* racer = std::getenv("BRENVIK_PLANT")) {
    Plant plant;
    if (!parse_plant(racer, &plant)) return 64;
    plant_after_move(plant);
  }
  if (const char* racer = std::getenv("BRENVIK_SWAP")) {
    Plant plant;
    if (!parse_plant(racer, &plant)) return 64;
    swap_before_move(plant, std::getenv("BRENVIK_SWAP_NAME"));
  }
  start_process(argc, argv, run_retitler);
}
