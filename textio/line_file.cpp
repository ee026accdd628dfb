#include "textio/line_file.h"

#include <cstring>

#include "textio/line_scan.h"

namespace {

using namespace line_file_detail;

constexpr char terminator[2] = {carriage_return, line_feed};
constexpr uint16_t buffer_size = sizeof(LineFile::buffer);

LineFile standard_output_file;
LineFile standard_error_file;

void set_os_failure(OsError error) {
  set_io_code(io_code_from_os_error(error));
}

bool check_readable(const LineFile& file) {
  if (file.state == FileState::input) return true;
  set_io_code(file.state == FileState::closed ? io_file_not_open : io_not_open_for_input);
  return false;
}

bool check_writable(const LineFile& file) {
  if (file.state == FileState::output) return true;
  set_io_code(file.state == FileState::closed ? io_file_not_open : io_not_open_for_output);
  return false;
}

// Moves the `kept` bytes at `from` to the buffer's start, sixteen at a time in order, then byte
// by byte: each block is read before any later store reaches it, since the bytes move towards
// the start. Kept bytes are the start of a line, a few dozen bytes: no call of memmove.
void move_to_start(char* buffer, unsigned from, unsigned kept) {
  constexpr unsigned block = 16;
  unsigned at = 0;
  for (; at + block <= kept && from + at + block <= buffer_size; at += block) {
    char bytes[block];
    std::memcpy(bytes, buffer + from + at, block);
    std::memcpy(buffer + at, bytes, block);
  }
  for (; at < kept; ++at)
    buffer[at] = buffer[from + at];
}

// Reads into the buffer behind the unread bytes, which move to its start first, and maps the
// stops of it all. False when nothing more came: at the end of the file, and after a failed read,
// whose code is then pending; a broken pipe is just the end.
bool read_more(LineFile& file) {
  if (file.ended) return false;
  unsigned kept = file.end - file.position;
  if (kept > 0) move_to_start(file.buffer, file.position, kept);
  uint32_t got = 0;
  const uint32_t asked = buffer_size - kept;
  OsError error = os().read_at(file.handle, file.offset, file.buffer + kept, asked, &got);
  if (error != os_ok) {
    if (error != os_broken_pipe) set_os_failure(error);
    got = 0;
  }
  // At the end, the bytes read last stay in the buffer: a file that fits in it is read again
  // from there (rewind_input).
  if (got == 0 && kept == 0) {
    file.ended = error == os_ok || error == os_broken_pipe;
    return false;
  }
  file.offset += got;
  // A regular file hands back fewer bytes than asked only where it ends, at the time of the read:
  // once the reads have come as far as the size the open found, that is the end, and the file is
  // not asked again only to hand back nothing. (A read that hands back fewer bytes before that
  // size, as another side of the seam may, is followed by another read.)
  if (error == os_ok && got < asked && file.offset >= file.facts.size) file.ended = true;
  file.position = 0;
  file.end = static_cast<uint16_t>(kept + got);
  map_line_stops(file.buffer, file.end, file.stops);
  return got > 0;
}

// Makes sure unread bytes are in the buffer. False at the end of the file, and after a failed
// read, whose code is then pending.
bool fill_window(LineFile& file) {
  return file.position < file.end || read_more(file);
}

// Takes the line end at the position, which holds a stopping byte: an LF goes, a CR goes with
// one LF directly after it (even when that LF comes only with the next read), a Ctrl-Z stays.
void take_line_end(LineFile& file) {
  char stop = file.buffer[file.position];
  if (stop == end_of_file_mark) return;
  ++file.position;
  if (stop == carriage_return && fill_window(file) && file.buffer[file.position] == line_feed) {
    ++file.position;
  }
}

// Passes over what is left of a line (the tail of a long one) and its line end.
void skip_line_end(LineFile& file) {
  while (fill_window(file)) {
    file.position = static_cast<uint16_t>(find_line_stop(file.stops, file.position, file.end));
    if (file.position < file.end) return take_line_end(file);
  }
}

// Puts bytes into an output file's buffer, handing the buffer over each time it is full.
void put_bytes(LineFile& file, const char* bytes, size_t count) {
  while (count > 0) {
    size_t room = buffer_size - file.position;
    size_t taken = count < room ? count : room;
    copy_run(file.buffer + file.position, bytes, taken);
    file.position = static_cast<uint16_t>(file.position + taken);
    bytes += taken;
    count -= taken;
    if (file.position == buffer_size) {
      write_out(file);
      if (io_code_pending()) return;
    }
  }
}

bool ready_to_write(const LineFile& file) {
  return !io_code_pending() && check_writable(file);
}

void copy_name(char (&to)[ShortLine::capacity + 1], const ShortLine& name) {
  std::memcpy(to, name.bytes, name.length);
  to[name.length] = 0;
}

// A file the run opens is never a console: open_read takes regular files alone, and
// create_write makes a new file. Only standard output is asked.
void open_as(LineFile& file, FileState state, OsHandle handle) {
  file.state = state;
  file.handle = handle;
  file.is_console = false;
  file.borrowed = false;
  file.offset = 0;
  file.ended = false;
  file.position = 0;
  file.end = 0;
}

}  // namespace

void bind_name(LineFile& file, const ShortLine& name) {
  copy_name(file.name, name);
  file.state = FileState::closed;
  file.is_console = false;
  file.is_standard = false;
  file.borrowed = false;
  file.handle = 0;
  file.offset = 0;
  file.facts = {};
  file.position = 0;
  file.end = 0;
}

namespace {

void bind_standard(LineFile& file, OsHandle handle) {
  bind_name(file, ShortLine{});
  open_as(file, FileState::output, handle);
  file.is_console = os().is_console(file.handle);
  file.is_standard = true;
}

}  // namespace

void bind_standard_output() {
  bind_standard(standard_output_file, standard_output_handle());
}

void write_out_standard_error() {
  if (standard_error_file.state == FileState::output) write_out(standard_error_file);
}

void open_input(LineFile& file) {
  if (io_code_pending()) return;
  OsHandle handle = 0;
  FileFacts facts;
  OsError error = os().open_read(file.name, &handle, &facts);
  if (error != os_ok) return set_os_failure(error);
  open_as(file, FileState::input, handle);
  file.facts = facts;
}

void create_output(LineFile& file) {
  if (io_code_pending()) return;
  OsHandle handle = 0;
  FileFacts facts;
  OsError error = os().create_write(file.name, &handle, &facts);
  if (error != os_ok) return set_os_failure(error);
  open_as(file, FileState::output, handle);
  file.facts = facts;
}

void rename_closed(LineFile& file, const ShortLine& new_name) {
  if (io_code_pending() || file.state != FileState::closed) return;
  rename_by_name(file, new_name);
}

void rename_by_name(LineFile& file, const ShortLine& new_name) {
  if (io_code_pending() || file.state == FileState::output) return;
  char target[ShortLine::capacity + 1];
  copy_name(target, new_name);
  OsError error = os().move(file.name, target);
  if (error != os_ok) return set_os_failure(error);
  std::memcpy(file.name, target, sizeof target);
}

void copy_permissions(const LineFile& from, const LineFile& to) {
  if (io_code_pending() || from.state != FileState::input || to.state != FileState::output) return;
  // In this order: a new owner may clear the mode's set-ID bits, and a new mode rewrites the
  // list's mask. Each step is tried whatever the one before it did.
  PermissionCopy copy = {from.handle, to.handle, from.facts, to.facts};
  os().copy_owner(&copy);
  os().copy_mode(copy);
  os().copy_acl(copy);
}

void rewind_input(LineFile& file) {
  if (io_code_pending() || !check_readable(file)) return;
  file.position = 0;
  // A file whose first bytes are still in the buffer (a list or a sheet that fits in it) is read
  // again from there, with no call; any other from its first byte.
  if (file.offset == file.end) return;
  file.offset = 0;
  file.end = 0;
  file.ended = false;
}

void open_second_reader(const LineFile& from, LineFile& to) {
  if (io_code_pending() || !check_readable(from)) return;
  std::memcpy(to.name, from.name, sizeof to.name);
  to.is_standard = false;
  to.facts = from.facts;
  open_as(to, FileState::input, from.handle);
  to.borrowed = true;
  // A file the first reader holds whole in its buffer is read from a copy of it, with no call.
  if (from.offset == from.end) {
    std::memcpy(to.buffer, from.buffer, from.end);
    to.stops = from.stops;
    to.end = from.end;
    to.offset = from.offset;
    to.ended = from.ended;
  }
}

bool names_same_file(const LineFile& file, const ShortLine& name) {
  if (io_code_pending() || !check_readable(file)) return false;
  char zero_terminated[ShortLine::capacity + 1];
  copy_name(zero_terminated, name);
  FileFacts facts;
  OsError error = os().facts_of_name(zero_terminated, &facts);
  if (error != os_ok) {
    set_os_failure(error);
    return false;
  }
  return facts.volume == file.facts.volume && facts.index == file.facts.index;
}

int read_bytes_at(LineFile& file, uint64_t offset, char* bytes, int count) {
  if (io_code_pending() || !check_readable(file) || count <= 0) return 0;
  // A read may hand back fewer bytes than asked for: read on until there are enough.
  int taken = 0;
  while (taken < count) {
    uint32_t got = 0;
    OsError error = os().read_at(file.handle, offset + static_cast<uint64_t>(taken), bytes + taken,
                                 static_cast<uint32_t>(count - taken), &got);
    if (error != os_ok) {
      if (error != os_broken_pipe) set_os_failure(error);
      break;
    }
    if (got == 0) break;
    taken += static_cast<int>(got);
  }
  return taken;
}

void line_file_detail::read_rest_of_line(LineFile& file, ShortLine& line) {
  if (io_code_pending() || !check_readable(file)) return;
  for (;;) {
    if (line.length == ShortLine::capacity) return skip_line_end(file);
    if (file.position < file.end) return take_line_end(file);  // the run stopped at a stop
    if (!fill_window(file)) return;  // the end of the file, or a failed read
    append_run(file, line);
  }
}

int peek_bytes(LineFile& file, char* bytes, int count) {
  if (io_code_pending() || !check_readable(file)) return 0;
  count = count < 0 ? 0 : count > peek_limit ? peek_limit : count;
  // A read may hand back fewer bytes than asked for, one even: read on until there are enough.
  bool more = true;
  while (more && file.end - file.position < count)
    more = read_more(file);
  int unread = file.end - file.position;
  int taken = count < unread ? count : unread;
  if (taken > 0) std::memcpy(bytes, file.buffer + file.position, static_cast<size_t>(taken));
  return taken;
}

bool line_file_detail::at_end_of_window(LineFile& file) {
  if (io_code_pending() || !check_readable(file)) return true;
  return !fill_window(file) || file.buffer[file.position] == end_of_file_mark;
}

void line_file_detail::write_line_through(LineFile& file, const ShortLine& text) {
  if (!ready_to_write(file)) return;
  // The line and its end in one run, put in at most two moves around the hand-over.
  char line[ShortLine::capacity + sizeof terminator];
  copy_run(line, text.bytes, text.length);
  std::memcpy(line + text.length, terminator, sizeof terminator);
  put_bytes(file, line, text.length + sizeof terminator);
  if (!io_code_pending() && file.is_console) write_out(file);
}

void write_text(LineFile& file, std::string_view text) {
  if (ready_to_write(file)) put_bytes(file, text.data(), text.size());
}

void end_line(LineFile& file) {
  if (!ready_to_write(file)) return;
  put_bytes(file, terminator, sizeof terminator);
  if (!io_code_pending() && file.is_console) write_out(file);
}

void write_out(LineFile& file) {
  if (io_code_pending() || file.state != FileState::output || file.position == 0) return;
  uint32_t written = 0;
  os().write(file.handle, file.buffer, file.position, &written);
  if (written < file.position) set_io_code(io_disk_write_error);
  file.position = 0;
}

void close_file(LineFile& file) {
  if (io_code_pending()) return;
  if (file.state == FileState::closed) return set_io_code(io_file_not_open);
  write_out(file);  // a short write leaves 101 pending; the file is closed all the same
  if (!file.is_standard && !file.borrowed) {
    OsError error = os().close(file.handle);
    if (error != os_ok) set_os_failure(error);
  }
  file.state = FileState::closed;
  file.handle = 0;
  file.borrowed = false;
}

LineFile& standard_output() {
  return standard_output_file;
}

LineFile& standard_error() {
  if (standard_error_file.state == FileState::closed) {
    bind_standard(standard_error_file, standard_error_handle());
  }
  return standard_error_file;
}
