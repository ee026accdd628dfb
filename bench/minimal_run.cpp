// The minimal program: one typical run's system calls, in the tool's order and with the tool's
// arguments, and little else: no C library, no start-up of one, and of the tool's checks only a
// count and a comparison (below). `bench/compare` times the tool against it and checks with
// strace that the two make the same calls. What is left between them is the C library's start-up
// and the tool's own work between the calls.
//
// The calls, in order: the track list opened and its first bytes looked at; the sheet opened and
// looked at; both read through before anything is touched (the list, then the sheet), each
// through the handle already open, and while the sheet is read, the audio file its FILE line
// names opened, its header read and closed, and the list's rows read a second time beside the
// tracks, a row as each track's length is known (at the next track's INDEX 01 line, the last
// at the sheet's end), by a second reader of the same handle that starts from a copy of the
// first reader's buffer when that holds the whole list; the sheet renamed to its backup, and the
// backup's name asked whether it is still the file that was looked at; the new sheet created and
// given the old one's permissions; the rewrite, which reads the sheet and the track list again from
// their start through the same handles (a file whose bytes all fit in its buffer is not read
// again), through the tool's 256-byte buffers; the closes (the old sheet, the new sheet, the track
// list); the messages. A read that hands back fewer bytes than asked, once the reads have come to
// the size the open found, is a file's end: no read follows it.
//
// It is not an account of the tool's retitling rules. It retitles only sheets such as
// bench/make_sheet.awk writes, and those as the tool does: lines under 256 bytes and in upper
// case, a header up to the first line that starts with F (the FILE line), then tracks whose first
// line starts with TR and whose first TI line is the title line; a track list whose every line is
// a row, its title between the first two tabs (the whole line when it has no tab), without double
// quotes. It leaves out:
// - the test for a UTF-16 mark (the bytes are read, not looked at);
// - the fit check but for its counts: the list's lines and the sheet's TR lines after the header
//   are counted, and when they differ, or there is no track, it stops with status 65 and says
//   nothing; text kinds are not looked at; the lengths are read (the audio file's header, the
//   rows a second time) but not worked out or compared;
// - of the audio file's search, all but its first place: the name between the FILE line's double
//   quotes in the sheet's folder, which must be there;
// - of the backup's check, all but the comparison: when the backup's name stands for another
//   file than the one looked at it stops with status 75, says nothing and puts nothing back;
// - every other shape of track list (freedb records, lists without tabs but numbered, one field
//   a line, headings or blank lines between the rows, a length before the title);
// - the TITLE line the tool puts in for a track that has none, and the second reader of the
//   sheet, a track ahead, that the tool takes for such sheets (these sheets need none);
// - compilations' PERFORMER lines, FILE lines between tracks, byte order marks, Ctrl-Z, long
//   lines, double quotes in titles, and every message but those of a complete run.
// It stops with the error number as its exit status at the first call that fails.
//
// x86-64 Linux only. Build: see bench/compare.
// Usage: minimal_run SHEET   (in the folder of freedb.txt)

#include <initializer_list>
#include <string_view>

#include "retitler/messages.h"

extern "C" char restore_rt[];  // below, with the entry

namespace {

// System call numbers and flags of x86-64 Linux (<asm/unistd_64.h>, <asm-generic/fcntl.h>).
constexpr long sys_write = 1, sys_open = 2, sys_close = 3, sys_stat = 4, sys_fstat = 5,
               sys_lstat = 6, sys_rt_sigaction = 13, sys_ioctl = 16, sys_pread64 = 17,
               sys_fchmod = 91, sys_fgetxattr = 193, sys_fremovexattr = 199, sys_exit_group = 231,
               sys_renameat2 = 316;
constexpr long o_rdonly = 0, o_wronly = 01, o_creat = 0100, o_excl = 0200, o_noctty = 0400,
               o_nonblock = 04000, o_largefile = 0100000, o_nofollow = 0400000;
constexpr long sigpipe = 13, sigxfsz = 25, sig_ign = 1, sa_restart = 0x10000000,
               sa_restorer = 0x04000000, tiocgwinsz = 0x5413, at_fdcwd = -100, rename_noreplace = 1,
               enodata = 61;
// struct stat of x86-64: its size, and where st_dev, st_ino, st_mode and st_size lie.
constexpr int stat_size = 144, stat_device_at = 0, stat_index_at = 8, stat_mode_at = 24,
              stat_size_at = 48;
constexpr long changed_status = 75;  // the tool's exit status when the backup is another file

long system_call(long number, long a = 0, long b = 0, long c = 0, long d = 0, long e = 0) {
  long result;
  register long r10 asm("r10") = d;
  register long r8 asm("r8") = e;
  asm volatile("syscall"
               : "=a"(result)
               : "a"(number), "D"(a), "S"(b), "d"(c), "r"(r10), "r"(r8)
               : "rcx", "r11", "memory");
  return result;
}

template <typename... Arguments>
long call(long number, Arguments... arguments) {
  return system_call(number, (long)arguments...);
}

[[noreturn]] void exit_with(long status) {
  call(sys_exit_group, status);
  __builtin_unreachable();
}

long checked(long result) {
  if (result < 0 && result > -4096) exit_with(-result);
  return result;
}

constexpr long buffer_size = 256;

// A file's status as the tool keeps it: what it is (device and index), its mode and its size.
struct Status {
  alignas(8) char bytes[stat_size];
  template <typename Field>
  Field field(int at) const {
    Field value;
    __builtin_memcpy(&value, bytes + at, sizeof value);
    return value;
  }
  unsigned mode() const { return field<unsigned>(stat_mode_at); }
  long size() const { return field<long>(stat_size_at); }
  bool same_file(const Status& other) const {
    return field<unsigned long>(stat_device_at) == other.field<unsigned long>(stat_device_at) &&
           field<unsigned long>(stat_index_at) == other.field<unsigned long>(stat_index_at);
  }
};

// The tool's open_read: the open, the handle's status.
long open_read(const char* name, Status& status) {
  long handle = checked(call(sys_open, name, o_rdonly | o_noctty | o_nonblock | o_largefile));
  checked(call(sys_fstat, handle, status.bytes));
  return handle;
}

struct Input {
  explicit Input(const char* name) : handle(open_read(name, status)) {}
  Status status;
  long handle;
  char bytes[buffer_size];
  long at = 0, end = 0;
  long offset = 0;     // the tool reads each buffer at its place in the file
  bool ended = false;  // the reads found the end: no more are made
  // The next byte, or -1 at the end; reads a buffer when none is left. A read that finds
  // nothing leaves the bytes read last in the buffer, as the tool does.
  int next() {
    if (at == end) {
      if (ended) return -1;
      long got = checked(call(sys_pread64, handle, bytes, buffer_size, offset));
      if (got == 0) {
        ended = true;
        return -1;
      }
      offset += got;
      at = 0;
      end = got;
      if (got < buffer_size && offset >= status.size()) ended = true;
    }
    return static_cast<unsigned char>(bytes[at++]);
  }
  int peek() {
    int byte = next();
    if (byte >= 0) --at;
    return byte;
  }
  // A second reader of the first one's handle, from its start: from a copy of the first one's
  // buffer when that holds the whole file, else by reading.
  Input(const Input& first, bool)
      : status(first.status),
        handle(first.handle),
        end(first.end),
        offset(first.offset),
        ended(first.ended) {
    if (offset != end) {
      end = offset = 0;
      ended = false;
      return;
    }
    for (long i = 0; i < end; ++i) {
      bytes[i] = first.bytes[i];
      asm volatile("" ::: "memory");  // a loop, not a call of memcpy, which is not here
    }
  }
  // From the first byte again: from the buffer when it holds the whole file, else by reading.
  void rewind() {
    at = 0;
    if (offset == end) return;
    offset = 0;
    end = 0;
    ended = false;
  }
};

struct Output {
  explicit Output(long opened) : handle(opened) {}
  long handle;
  char bytes[buffer_size];
  long length = 0;
  void put(const char* text, long size) {
    for (long i = 0; i < size; ++i) {
      bytes[length++] = text[i];
      if (length == buffer_size) write_out();
    }
  }
  void write_out() {
    if (length > 0) checked(call(sys_write, handle, bytes, length));
    length = 0;
  }
};

struct Line {
  char bytes[buffer_size];
  long length = 0;
};

// The next line without its end (LF, CR LF or CR); false at the end of the input.
bool read_line(Input& input, Line& line) {
  line.length = 0;
  int byte = input.next();
  if (byte < 0) return false;
  for (; byte >= 0 && byte != '\n' && byte != '\r'; byte = input.next())
    line.bytes[line.length++] = static_cast<char>(byte);
  if (byte == '\r' && input.peek() == '\n') input.next();
  return true;
}

// Whether the line's first non-blank bytes are `text`.
bool starts_with(const Line& line, const char* text) {
  long at = 0;
  while (at < line.length && (line.bytes[at] == ' ' || line.bytes[at] == '\t'))
    ++at;
  for (; *text != 0; ++text, ++at)
    if (at == line.length || line.bytes[at] != *text) return false;
  return true;
}

void put_line(Output& output, const char* text, long size) {
  output.put(text, size);
  output.put("\r\n", 2);
}

// The walk over the sheet: the header up to the FILE line, then the tracks.
struct Walk {
  bool past_header = false;
  // Whether the line is a TRACK line.
  bool is_track(const Line& line) {
    if (past_header) return starts_with(line, "TR");
    past_header = starts_with(line, "F");
    return false;
  }
};

// The title of the track list's next row: the bytes after its first tab up to the next one (the
// whole line when it has no tab); none when the list has no row left.
struct Title {
  const char* bytes = nullptr;
  long length = 0;
};

Title next_title(Input& track_list, Line& row) {
  if (!read_line(track_list, row)) return {};
  long from = 0;
  while (from < row.length && row.bytes[from] != '\t')
    ++from;
  from = from == row.length ? 0 : from + 1;
  long to = from;
  while (to < row.length && row.bytes[to] != '\t')
    ++to;
  return {row.bytes + from, to - from};
}

// A track's title line given the row's title: the line's bytes up to its first double quote, the
// title, a double quote. Without a title, or without a double quote, the line stays as it was.
void put_title_line(Output& output, const Line& line, Title title) {
  long quote = 0;
  while (quote < line.length && line.bytes[quote] != '"')
    ++quote;
  if (title.length == 0 || quote == line.length) return put_line(output, line.bytes, line.length);
  output.put(line.bytes, quote + 1);
  output.put(title.bytes, title.length);
  put_line(output, "\"", 1);
}

// The tool's copy of the old sheet's permissions, from the two files' status as their opens
// found it: owner (the same here), mode, access list.
void copy_permissions(long from, const Status& old_status, long to) {
  checked(call(sys_fchmod, to, old_status.mode() & 07777));
  static char list[65536];
  const char* name = "system.posix_acl_access";
  if (call(sys_fgetxattr, from, name, list, sizeof list) == -enodata) {
    checked(call(sys_fremovexattr, to, name));
  }
}

// The tool's look at the audio file a FILE line names: the name between its double quotes in the
// sheet's folder, opened, its status, its first bytes (a window of at most 4096), closed.
void read_audio_header(const char* sheet_name, const Line& file_line) {
  char name[2 * buffer_size + 1];
  long length = 0, folder = 0;
  for (long i = 0; sheet_name[i] != 0; ++i)
    if (sheet_name[i] == '/') folder = i + 1;
  for (; length < folder; ++length) {
    name[length] = sheet_name[length];
    asm volatile("" ::: "memory");
  }
  long at = 0;
  while (at < file_line.length && file_line.bytes[at] != '"')
    ++at;
  for (++at; at < file_line.length && file_line.bytes[at] != '"'; ++at) {
    name[length++] = file_line.bytes[at];
    asm volatile("" ::: "memory");
  }
  name[length] = 0;
  Status status;
  long handle = open_read(name, status);
  char window[4096];
  checked(call(sys_pread64, handle, window,
               status.size() < long{sizeof window} ? status.size() : long{sizeof window}, 0));
  checked(call(sys_close, handle));
}

void ignore_signal(long number) {
  struct {
    long handler, flags;
    void* restorer;
    long mask;
  } action = {sig_ign, sa_restorer | sa_restart, restore_rt, 0}, old;
  call(sys_rt_sigaction, number, &action, &old, 8);
}

}  // namespace

extern "C" [[noreturn]] void start(long* stack) {
  char** arguments = reinterpret_cast<char**>(stack + 1);
  const char* sheet_name = arguments[1];
  ignore_signal(sigpipe);
  ignore_signal(sigxfsz);
  unsigned short window_size[4];
  call(sys_ioctl, 1, tiocgwinsz, window_size);  // whether standard output is a console

  // The track list and the sheet, each opened once, and a look at their first bytes (for a
  // UTF-16 mark); then both read through before anything is touched: the list's rows counted,
  // then the sheet's tracks.
  Input track_list{"freedb.txt"};
  track_list.peek();
  Input sheet{sheet_name};
  sheet.peek();
  {
    Line line;
    long rows = 0, tracks = 0;
    while (read_line(track_list, line))
      ++rows;
    Input list_again{track_list, true};
    Line row;
    Walk walk;
    bool indexed = false;  // a track's INDEX 01 seen: its length is known at the next one
    while (read_line(sheet, line)) {
      const bool in_header = !walk.past_header;
      if (walk.is_track(line)) {
        ++tracks;
      } else if (in_header && walk.past_header) {
        read_audio_header(sheet_name, line);
      } else if (walk.past_header && starts_with(line, "INDEX 01")) {
        if (indexed) read_line(list_again, row);
        indexed = true;
      }
    }
    if (indexed) read_line(list_again, row);  // the last track's, to its file's end
    if (tracks == 0 || rows != tracks) exit_with(65);
  }

  // The sheet becomes its backup, which must be the file that was looked at.
  char backup_name[buffer_size + 8];
  long length = 0;
  for (; sheet_name[length] != 0; ++length)
    backup_name[length] = sheet_name[length];
  __builtin_memcpy(backup_name + length, ".bak", 5);
  Status status;
  checked(call(sys_lstat, sheet_name, status.bytes));
  checked(call(sys_renameat2, at_fdcwd, sheet_name, at_fdcwd, backup_name, rename_noreplace));
  checked(call(sys_stat, backup_name, status.bytes));
  if (!status.same_file(sheet.status)) exit_with(changed_status);
  Output new_sheet{
      checked(call(sys_open, sheet_name,
                   o_wronly | o_creat | o_excl | o_noctty | o_largefile | o_nofollow, 0600))};
  Status new_status;
  checked(call(sys_fstat, new_sheet.handle, new_status.bytes));
  copy_permissions(sheet.handle, sheet.status, new_sheet.handle);

  // The header up to the FILE line, then the tracks: at each TRACK line the track list gives
  // its row; the track's first TITLE line takes the row's title. Both are read again from their
  // start.
  sheet.rewind();
  track_list.rewind();
  Line line, row;
  Walk walk;
  Title title;
  bool title_seen = true;
  while (read_line(sheet, line)) {
    if (walk.is_track(line)) {
      put_line(new_sheet, line.bytes, line.length);
      title = next_title(track_list, row);
      title_seen = false;
    } else if (!title_seen && starts_with(line, "TI")) {
      title_seen = true;
      put_title_line(new_sheet, line, title);
    } else {
      put_line(new_sheet, line.bytes, line.length);
    }
  }
  checked(call(sys_close, sheet.handle));
  new_sheet.write_out();
  checked(call(sys_close, new_sheet.handle));
  checked(call(sys_close, track_list.handle));
  // The tool's own four lines, from its messages file, in one write at the end as the tool's
  // standard output to a file or pipe makes them.
  static char said[256];
  long said_length = 0;
  for (std::string_view message : {messages::track_list_opened, messages::backup_created,
                                   messages::new_sheet_created, messages::all_done}) {
    for (char byte : message) {
      said[said_length++] = byte;
      asm volatile("" ::: "memory");  // a loop, not a call of memcpy, which is not here
    }
    said[said_length++] = '\r';
    said[said_length++] = '\n';
  }
  call(sys_write, 1, said, said_length);
  exit_with(0);
}

// The entry: the kernel leaves the argument count, the arguments and the environment on the
// stack. restore_rt is where a signal handler would return; the kernel wants one named.
asm(R"(
  .text
  .globl _start
_start:
  xor %ebp, %ebp
  mov %rsp, %rdi
  and $-16, %rsp
  call start
  hlt
restore_rt:
  mov $15, %eax
  syscall
)");
