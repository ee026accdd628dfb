// Line reading from arbitrary bytes handed back in arbitrary chunks: every line the file yields
// is the one the plain account yields (so at most 255 bytes, cut where it should be), the end comes
// where the bytes (or a Ctrl-Z) end, and no I/O code is left behind. A peek at the start sees the
// first bytes, and peeks before some of the lines change none of them. Read again from its start,
// a line at a time into one kept line, it yields the same lines.

#include <string>
#include <vector>

#include "testsupport/faulty_os.h"
#include "testsupport/fuzz_support.h"
#include "testsupport/memory_os.h"
#include "testsupport/reference_model.h"
#include "textio/line_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> expected = reference::lines_of(bytes);

  MemoryOs memory;
  memory.files["in"] = bytes;
  MemoryOsInUse in_use(memory);
  use_faulty_os(os(), FaultPlan{});
  use_read_chunks(fuzz::chunk_seed_of(bytes));

  LineFile file;
  bind_name(file, short_line("in"));
  open_input(file);
  fuzz::require(take_io_code() == io_ok, "the file opens");
  // A peek sees the first bytes as they are; peeks before the lines take nothing from them.
  const uint32_t seed = fuzz::chunk_seed_of(bytes);
  char peeked[peek_limit];
  int first = static_cast<int>(seed >> 8) % (peek_limit + 1);
  fuzz::require(std::string(peeked, peek_bytes(file, peeked, first)) == bytes.substr(0, first),
                "a peek sees the file's first bytes");
  std::vector<std::string> lines;
  // Each line takes at least one byte, so more lines than bytes would be a reader that is stuck.
  while (!at_end(file) && lines.size() <= bytes.size()) {
    if ((seed >> (lines.size() % 32)) & 1) {
      fuzz::require(peek_bytes(file, peeked, 1 + static_cast<int>(lines.size() % peek_limit)) > 0,
                    "before a line there is a byte to peek at");
    }
    lines.emplace_back(text_of(read_line(file)));
  }
  fuzz::require(!io_code_pending(), "reading leaves no code");
  fuzz::require(lines == expected, "the lines are those of the plain account");
  fuzz::require(read_line(file).length == 0 && at_end(file), "past the end only empty lines");
  fuzz::require(!io_code_pending(), "reading past the end leaves no code");
  // Read again from the start, the end and each line asked at once, into one line kept from
  // line to line: the same lines.
  rewind_input(file);
  std::vector<std::string> again;
  ShortLine line = short_line(std::string(ShortLine::capacity, 'z'));
  while (read_next_line(file, line) && again.size() <= bytes.size())
    again.emplace_back(text_of(line));
  fuzz::require(!io_code_pending(), "reading again leaves no code");
  fuzz::require(again == expected, "read again, the lines are those of the plain account");
  close_file(file);
  fuzz::require(take_io_code() == io_ok, "the file closes");
  fuzz::require(memory.files["in"] == bytes, "reading changes nothing");
  return 0;
}
