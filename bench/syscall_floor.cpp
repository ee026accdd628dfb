// The read and write calls the tool makes on a sheet and its track list, and nothing else. As the
// tool does: both read through once, 256 bytes at a time, before anything is written (the track
// list, then the sheet); then the track list read again, and the sheet read again while it is
// copied 256 bytes at a time into a new file. (The tool reads a sheet a third time, a track ahead
// of the rewrite, only where a track may lack its TITLE line; the sheets timed have them all.)
// With one 256-byte buffer per file no retitler that reads as the tool does can take less time
// than this, so `bench/compare` times it beside the tool and `dd`.
// Usage: syscall_floor SHEET TRACK_LIST OUTPUT
#include <fcntl.h>
#include <unistd.h>

namespace {

char buffer[256];

// Reads the file through; false when it cannot be opened or read.
bool read_through(const char* name) {
  int file = open(name, O_RDONLY);
  if (file < 0) return false;
  ssize_t got;
  while ((got = read(file, buffer, sizeof buffer)) > 0) {
  }
  return close(file) == 0 && got == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  if (!read_through(argv[2]) || !read_through(argv[1])) return 1;
  if (!read_through(argv[2])) return 1;
  int sheet = open(argv[1], O_RDONLY);
  int output = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (sheet < 0 || output < 0) return 1;
  for (ssize_t got; (got = read(sheet, buffer, sizeof buffer)) > 0;) {
    if (write(output, buffer, static_cast<size_t>(got)) != got) return 1;
  }
  return close(sheet) == 0 && close(output) == 0 ? 0 : 1;
}
