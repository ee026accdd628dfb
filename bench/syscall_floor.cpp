// The read and write calls the tool makes on a sheet and its track list, and nothing else. As the
// tool does: both opened, each with its status asked once; both read through, 256 bytes at a
// time at their place in the file, before anything is written (the track list, then the sheet);
// then the sheet read again from its start while it is copied 256 bytes at a time into a new
// file, and the track list read again from its start (a list whose bytes all fit in one buffer
// is not read again). A read that hands back fewer bytes than asked, once the reads have come to
// the size the status gave, is the end, as it is for the tool. (The tool reads a sheet a third
// time, a track ahead of the rewrite, only where a track may lack its TITLE line; the sheets
// timed have them all.) With one 256-byte buffer per file no retitler that reads as the tool does
// can take less time than this, so `bench/compare` times it beside the tool and `dd`.
// Usage: syscall_floor SHEET TRACK_LIST OUTPUT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr ssize_t buffer_size = 256;
char buffer[buffer_size];

struct Input {
  int handle = -1;
  off_t size = 0;
  off_t offset = 0;
  bool ended = false;
};

bool open_input(const char* name, Input& input) {
  input.handle = open(name, O_RDONLY);
  struct stat status;
  if (input.handle < 0 || fstat(input.handle, &status) != 0) return false;
  input.size = status.st_size;
  return true;
}

// The next load of the file into the buffer: how many bytes; 0 at the end, -1 on a failure.
ssize_t read_load(Input& input) {
  if (input.ended) return 0;
  ssize_t got = pread(input.handle, buffer, buffer_size, input.offset);
  if (got <= 0) {
    input.ended = got == 0;
    return got;
  }
  input.offset += got;
  if (got < buffer_size && input.offset >= input.size) input.ended = true;
  return got;
}

// Reads the file through; false on a failure.
bool read_through(Input& input) {
  ssize_t got;
  while ((got = read_load(input)) > 0) {
  }
  return got == 0;
}

// From its first byte again, unless the buffer held the whole file.
void rewind(Input& input) {
  if (input.offset <= buffer_size) return;
  input.offset = 0;
  input.ended = false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  Input list, sheet;
  if (!open_input(argv[2], list) || !open_input(argv[1], sheet)) return 1;
  if (!read_through(list) || !read_through(sheet)) return 1;
  int output = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (output < 0) return 1;
  rewind(sheet);
  for (ssize_t got; (got = read_load(sheet)) > 0;) {
    if (write(output, buffer, static_cast<size_t>(got)) != got) return 1;
  }
  rewind(list);
  if (!read_through(list)) return 1;
  return close(sheet.handle) == 0 && close(output) == 0 && close(list.handle) == 0 ? 0 : 1;
}
