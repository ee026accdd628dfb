#pragma once
// LineFile: a text file read or written line by line through one 256-byte buffer. Lines end in
// CR LF when written; LF, CR LF and a lone CR all end a line when read; Ctrl-Z (26) is the end of
// any input file. Failures leave an I/O code pending (see io_code.h) and make every later
// operation inert until the code is taken.

#include <cstdint>
#include <string_view>

#include "textio/io_code.h"
#include "textio/line_scan.h"
#include "textio/os.h"
#include "textio/short_line.h"

enum class FileState : uint8_t { closed, input, output };

struct LineFile {
  char name[ShortLine::capacity + 1] = {};  // zero-terminated
  FileState state = FileState::closed;
  bool is_console = false;   // output is written out at every line end
  bool is_standard = false;  // a standard handle: never released
  bool borrowed = false;     // the handle belongs to another LineFile: never released
  OsHandle handle = 0;
  uint64_t offset = 0;    // where in the file the next read starts
  bool ended = false;     // the reads found the file's end: it is not asked again
  FileFacts facts;        // what the file is, as open_input or create_output found it
  uint16_t position = 0;  // next byte to read, or next free byte when writing
  uint16_t end = 0;       // end of the valid bytes when reading
  // Aligned and always initialised, so that its stops can be mapped in whole aligned blocks.
  alignas(line_scan::buffer_alignment) char buffer[line_scan::buffer_size] = {};
  line_scan::StopMap stops;  // of the bytes read into the buffer, mapped at every read
};

void bind_name(LineFile& file, const ShortLine& name);
// Binds standard_output() to the process's own, already open.
void bind_standard_output();
// Opens an existing regular file for reading from its first byte, and notes its facts.
void open_input(LineFile& file);
// Creates a new file for writing, and notes its facts.
void create_output(LineFile& file);
void rename_closed(LineFile& file, const ShortLine& new_name);
// Moves whatever file stands at the record's name to the new name, which the record then has,
// also while the record is open for input: what it holds open is the file it opened, whatever
// stood at the name (names_same_file tells). Refuses an existing new name, as rename_closed.
void rename_by_name(LineFile& file, const ShortLine& new_name);
// Gives the output file `to` the owner and group, then the permission bits, then the access
// control list of the input file `from`, each where the system lets this process. None of it is
// a failure: a step the system refuses leaves that part as it was, and no code pending. What
// each file has is taken from the facts noted when it was opened: the system is not asked again.
void copy_permissions(const LineFile& from, const LineFile& to);

// Reading a file again, and more than once at a time, through the handle already open: the file
// read is the file that was opened, whatever its name stands for meanwhile. None of these makes
// a system call.
//
// An input file is read again from its first byte: what was buffered is dropped. 103 or 104 on a
// file that is not `input`, as for read_line.
void rewind_input(LineFile& file);
// `to` becomes a second reader of the file `from` holds open for input, with its own buffer and
// place, starting at the first byte: the same handle, borrowed (close_file on `to` releases
// nothing, but closes `to`), and `from`'s name and facts. 103 or 104 when `from` is not `input`.
// `from` must stay open while `to` reads.
void open_second_reader(const LineFile& from, LineFile& to);
// Whether `name` stands now for the very file `file` holds open (the same volume and index).
// False on a file that is not `input` (103 or 104 pending) and when the system cannot say what
// the name is: its code is left pending then (2 when nothing stands there, 3 when its folder is
// missing, and so on), so the caller can take it and tell "not there" from "another file".
// With a code already pending it asks nothing and says false.
bool names_same_file(const LineFile& file, const ShortLine& name);
// The size in bytes the file had when it was opened.
inline uint64_t file_size(const LineFile& file) {
  return file.facts.size;
}
// Reads up to `count` bytes at `offset` of an input file into `bytes`, without touching its
// buffer or its place, and returns how many there were: fewer only at the end of the file (or
// after a failed read, whose code is then pending). 103 or 104 on a file that is not `input`.
int read_bytes_at(LineFile& file, uint64_t offset, char* bytes, int count);

// Reads the next line, without its line end; a line longer than 255 bytes is cut there and the
// rest of it passed over. Defined below: its usual case is inline.
inline ShortLine read_line(LineFile& file);
// at_end and read_line in one: false at the end (as at_end says it), else reads the next line
// into `line`, which it replaces, and says true. The loops over every line of a file read this
// way, into one line they keep: no 256-byte slot is copied a line.
inline bool read_next_line(LineFile& file, ShortLine& line);
// True at the end of the file or at a Ctrl-Z, and whenever no line can be read.
inline bool at_end(LineFile& file);
// Copies the next `count` unread bytes (at most peek_limit) of an input file into `bytes`
// without consuming them, reading on as needed, and returns how many there were: fewer only at
// the end of the file. Every byte counts, Ctrl-Z and line ends included. A failed read leaves its
// code pending; on a file that is not `input` it is 103 or 104, as for read_line.
int peek_bytes(LineFile& file, char* bytes, int count);
inline constexpr int peek_limit = 16;

// Writes `text` and a CR LF. Defined below: its usual case is inline.
inline void write_line(LineFile& file, const ShortLine& text);
// Writes `text`, however long, with no line end; end_line writes the CR LF. For lines built in
// parts, such as a message that names a file.
void write_text(LineFile& file, std::string_view text);
void end_line(LineFile& file);
// Hands an output file's buffered bytes to the operating system.
void write_out(LineFile& file);
void close_file(LineFile& file);

LineFile& standard_output();
// Words for people about a run that did not end as it should; the messages of the run itself
// all go to standard output. Bound to the process's own at its first use: a run that ends as it
// should asks nothing of it.
LineFile& standard_error();
// Hands standard error's buffered words to the operating system, if it was ever used.
void write_out_standard_error();

// The usual cases of reading and writing a line come before and after every line of a sheet, so
// they are answered inline: a line whose end already lies in the buffer, a line that fits in the
// room left. Everything else, failures and the operating system included, is out of line.
namespace line_file_detail {

inline constexpr char line_feed = 10;
inline constexpr char carriage_return = 13;
inline constexpr char end_of_file_mark = 26;  // Ctrl-Z

inline bool holds_unread_input(const LineFile& file) {
  return file.position < file.end && file.state == FileState::input && !io_code_pending();
}

// Appends the unread bytes up to the line's stop, or as many as fit in the line, to `line`.
// Every line read takes this way, so it is always put inline.
[[gnu::always_inline]] inline void append_run(LineFile& file, ShortLine& line) {
  unsigned from = file.position;
  unsigned room = ShortLine::capacity - line.length;
  unsigned limit = file.end - from < room ? file.end : from + room;
  unsigned stop = find_line_stop(file.stops, from, limit);  // from < limit: a byte is unread
  copy_run(line.bytes + line.length, file.buffer + from, stop - from);
  line.length = static_cast<uint8_t>(line.length + (stop - from));
  file.position = static_cast<uint16_t>(stop);
}

// read_line from wherever the inline part left it: reads on, takes the line end, passes over
// the tail of a long line, or leaves the code of a failure pending.
void read_rest_of_line(LineFile& file, ShortLine& line);
bool at_end_of_window(LineFile& file);
void write_line_through(LineFile& file, const ShortLine& text);

// Reads a line that starts at the position, unread bytes there: true when it ends, LF or CR LF,
// within the buffer's bytes; else `line` holds what there was, for read_rest_of_line.
[[gnu::always_inline]] inline bool read_line_in_window(LineFile& file, ShortLine& line) {
  append_run(file, line);
  const unsigned stop = file.position;
  if (stop + 1 < file.end) {
    if (file.buffer[stop] == line_feed) {
      file.position = static_cast<uint16_t>(stop + 1);
      return true;
    }
    if (file.buffer[stop] == carriage_return && file.buffer[stop + 1] == line_feed) {
      file.position = static_cast<uint16_t>(stop + 2);
      return true;
    }
  }
  return false;
}

}  // namespace line_file_detail

inline ShortLine read_line(LineFile& file) {
  using namespace line_file_detail;
  ShortLine line;
  if (holds_unread_input(file) && read_line_in_window(file, line)) return line;
  read_rest_of_line(file, line);
  return line;
}

inline bool read_next_line(LineFile& file, ShortLine& line) {
  using namespace line_file_detail;
  if (holds_unread_input(file)) {
    if (file.buffer[file.position] == end_of_file_mark) return false;
  } else if (at_end_of_window(file)) {
    return false;  // also on a failure, whose code is pending
  }
  // Unread bytes at the position, and no code pending.
  line.length = 0;
  if (!read_line_in_window(file, line)) read_rest_of_line(file, line);
  return true;
}

inline bool at_end(LineFile& file) {
  using namespace line_file_detail;
  if (holds_unread_input(file)) return file.buffer[file.position] == end_of_file_mark;
  return at_end_of_window(file);
}

inline void write_line(LineFile& file, const ShortLine& text) {
  // The line and its end fit in the buffer without filling it: nothing is handed over, and no
  // state can change but the position.
  unsigned room = sizeof file.buffer - file.position;
  if (text.length + 2u < room && file.state == FileState::output && !file.is_console &&
      !io_code_pending()) {
    char* free_bytes = file.buffer + file.position;
    copy_run(free_bytes, text.bytes, text.length);
    free_bytes[text.length] = line_file_detail::carriage_return;
    free_bytes[text.length + 1] = line_file_detail::line_feed;
    file.position = static_cast<uint16_t>(file.position + text.length + 2);
    return;
  }
  line_file_detail::write_line_through(file, text);
}
