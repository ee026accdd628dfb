// The minimal program: one typical run's system calls, in the tool's order and with the tool's
// arguments, and little else: no C library, no start-up of one, and of the tool's checks only a
// count (below). `bench/compare` times the tool against it and checks with strace that the two
// make the same calls. What is left between them is the C library's start-up and the tool's own
// work between the calls.
//
// The calls, in order: the track list opened and its first bytes looked at; both inputs read
// through before anything is touched (the sheet opened and looked at, the track list opened a
// second time, the list read through, then the sheet, both closed); the sheet renamed to its
// backup; the backup opened; the new sheet created and given the old one's permissions; the
// rewrite through the tool's 256-byte buffers; the closes (backup, new sheet, track list); the
// messages.
//
// It is not an account of the tool's retitling rules. It retitles only sheets such as
// bench/make_sheet.awk writes, and those as the tool does: lines under 256 bytes and in upper
// case, a header up to the first line that starts with F (the FILE line), then tracks whose first
// line starts with TR and whose first TI line is the title line; a track list whose every line is
// a row, its title between the first two tabs, without double quotes. It leaves out:
// - the test for a UTF-16 mark (the bytes are read, not looked at);
// - the fit check but for its counts: the list's lines and the sheet's TR lines after the header
//   are counted, and when they differ, or there is no track, it stops with status 65 and says
//   nothing; text kinds are not looked at;
// - every other shape of track list (freedb records, lists without tabs, plain lists, headings
//   or blank lines between the rows, a length before the title);
// - the TITLE line the tool puts in for a track that has none, and the second reader of the
//   backup, a track ahead, that the tool opens for such sheets (these sheets need none);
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
constexpr long sys_write = 1, sys_open = 2, sys_close = 3, sys_fstat = 5, sys_lstat = 6,
               sys_rt_sigaction = 13, sys_ioctl = 16, sys_pread64 = 17, sys_fchmod = 91,
               sys_fgetxattr = 193, sys_fremovexattr = 199, sys_exit_group = 231,
               sys_renameat2 = 316;
constexpr long o_rdonly = 0, o_wronly = 01, o_creat = 0100, o_excl = 0200, o_noctty = 0400,
               o_nonblock = 04000, o_largefile = 0100000, o_nofollow = 0400000;
constexpr long sigpipe = 13, sigxfsz = 25, sig_ign = 1, sa_restart = 0x10000000,
               sa_restorer = 0x04000000, tiocgwinsz = 0x5413, at_fdcwd = -100, rename_noreplace = 1,
               enodata = 61;
constexpr int stat_size = 144, stat_mode_at = 24;  // struct stat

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

// A file's status as the tool keeps it: the mode is what the permission steps need of it.
struct Status {
  alignas(8) char bytes[stat_size];
  unsigned mode() const {
    unsigned mode;
    __builtin_memcpy(&mode, bytes + stat_mode_at, sizeof mode);
    return mode;
  }
};

// The tool's open_read: the open, the handle's status.
long open_read(const char* name, Status& status) {
  long handle = checked(call(sys_open, name, o_rdonly | o_noctty | o_nonblock | o_largefile));
  checked(call(sys_fstat, handle, status.bytes));
  return handle;
}

long open_read(const char* name) {
  Status status;
  return open_read(name, status);
}

struct Input {
  explicit Input(long opened) : handle(opened) {}
  long handle;
  char bytes[buffer_size];
  long at = 0, end = 0;
  long offset = 0;  // the tool reads each buffer at its place in the file
  // The next byte, or -1 at the end; reads a buffer when none is left.
  int next() {
    if (at == end) {
      end = checked(call(sys_pread64, handle, bytes, buffer_size, offset));
      offset += end;
      at = 0;
      if (end == 0) return -1;
    }
    return static_cast<unsigned char>(bytes[at++]);
  }
  int peek() {
    int byte = next();
    if (byte >= 0) --at;
    return byte;
  }
  // The tool's test for the end: a read when no byte is left in the buffer.
  bool at_end() { return peek() < 0; }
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

// The title of the track list's next row: the bytes between its first two tabs; none when the
// list has no row left or the row has no tab.
struct Title {
  const char* bytes = nullptr;
  long length = 0;
};

Title next_title(Input& track_list, Line& row) {
  if (!read_line(track_list, row)) return {};
  long from = 0;
  while (from < row.length && row.bytes[from] != '\t')
    ++from;
  if (from == row.length) return {};
  long to = ++from;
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
  const char* sheet = arguments[1];
  ignore_signal(sigpipe);
  ignore_signal(sigxfsz);
  unsigned short window_size[4];
  call(sys_ioctl, 1, tiocgwinsz, window_size);  // whether standard output is a console

  // The track list, and a look at its first bytes (for a UTF-16 mark).
  Input track_list{open_read("freedb.txt")};
  track_list.peek();

  // Both inputs read through before anything is touched: the sheet opened and looked at, the
  // track list opened again; the list's rows counted, then the sheet's tracks.
  {
    Input sheet_look{open_read(sheet)};
    sheet_look.peek();
    Input list_look{open_read("freedb.txt")};
    Line line;
    long rows = 0, tracks = 0;
    while (read_line(list_look, line))
      ++rows;
    Walk walk;
    while (read_line(sheet_look, line))
      tracks += walk.is_track(line) ? 1 : 0;
    checked(call(sys_close, sheet_look.handle));
    checked(call(sys_close, list_look.handle));
    if (tracks == 0 || rows != tracks) exit_with(65);
  }

  // The sheet becomes its backup.
  char backup_name[buffer_size + 8];
  long length = 0;
  for (; sheet[length] != 0; ++length)
    backup_name[length] = sheet[length];
  __builtin_memcpy(backup_name + length, ".bak", 5);
  alignas(8) char status[stat_size];
  checked(call(sys_lstat, sheet, status));
  checked(call(sys_renameat2, at_fdcwd, sheet, at_fdcwd, backup_name, rename_noreplace));
  Status old_status, new_status;
  Input backup{open_read(backup_name, old_status)};
  Output new_sheet{checked(call(
      sys_open, sheet, o_wronly | o_creat | o_excl | o_noctty | o_largefile | o_nofollow, 0600))};
  checked(call(sys_fstat, new_sheet.handle, new_status.bytes));
  copy_permissions(backup.handle, old_status, new_sheet.handle);

  // The header up to the FILE line, then the tracks: at each TRACK line the track list gives
  // its row; the track's first TITLE line takes the row's title.
  Line line, row;
  Walk walk;
  Title title;
  bool title_seen = true;
  while (read_line(backup, line)) {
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
  checked(call(sys_close, backup.handle));
  new_sheet.write_out();
  checked(call(sys_close, new_sheet.handle));
  checked(call(sys_close, track_list.handle));
  // The tool's own four lines, from its messages file, in one write at the end as the tool's
  // standard output to a file or pipe makes them.
  static char said[256];
  long said_length = 0;
  for (std::string_view line : {messages::track_list_opened, messages::backup_created,
                                messages::new_sheet_created, messages::all_done}) {
    for (char byte : line) {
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
