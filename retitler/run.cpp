#include "retitler/run.h"

#include <cstring>

#include "retitler/messages.h"
#include "retitler/rewrite.h"
#include "textio/line_file.h"
#include "textio/runtime_error.h"

namespace {

LineFile track_list;
LineFile backup;
LineFile new_sheet;

void say(std::string_view message) {
  write_line(standard_output(), short_line(message));
  guard_io();
}

// Whether the file's next bytes are a UTF-16 byte order mark (FF FE or FE FF). A failed read
// stops the run.
bool starts_as_utf16(LineFile& file) {
  char first[2];
  int got = peek_bytes(file, first, 2);
  guard_io();
  return got == 2 &&
         ((first[0] == '\xFF' && first[1] == '\xFE') || (first[0] == '\xFE' && first[1] == '\xFF'));
}

// A UTF-16 track list or sheet would come out with every line end mangled and NUL bytes in the
// titles: it is refused before anything is touched. The sheet is opened for the look and closed
// again, through the backup record, which is bound to the sheet's name for the rename anyway; a
// sheet that cannot be opened is left to the rename, which fails as it would have.
void refuse_utf16(const ShortLine& sheet_name) {
  if (starts_as_utf16(track_list)) stop_with_runtime_error(io_invalid_data);
  bind_name(backup, sheet_name);
  open_input(backup);
  if (take_io_code() != io_ok) return;
  bool utf16 = starts_as_utf16(backup);
  close_file(backup);
  guard_io();
  if (utf16) stop_with_runtime_error(io_invalid_data);
}

// A name is refused, before anything is touched, when its backup name would not fit in the 255
// bytes a file name may have: cut, it would name another file.
constexpr size_t longest_sheet_name = ShortLine::capacity - messages::backup_suffix.size();

void refuse_a_name_too_long(const char* name) {
  if (std::strlen(name) > longest_sheet_name) stop_with_runtime_error(io_name_too_long);
}

}  // namespace

void print_usage() {
  write_line(standard_output(), short_line(messages::usage_title));
  write_line(standard_output(), short_line(messages::usage_copy));
  write_line(standard_output(), short_line(messages::usage_command));
}

void run_retitler(ArgumentList arguments) {
  if (arguments.count == 0) {
    print_usage();
    halt_with(0);
  }
  const ShortLine sheet_name = short_line({arguments.items[0], std::strlen(arguments.items[0])});
  ShortLine backup_name = sheet_name;
  append(backup_name, messages::backup_suffix);

  bind_name(track_list, short_line(messages::track_list_name));
  open_input(track_list);
  if (take_io_code() != io_ok) {
    say(messages::track_list_not_opened);
    halt_with(0);
  }
  say(messages::track_list_opened);
  refuse_a_name_too_long(arguments.items[0]);
  refuse_utf16(sheet_name);

  // From here on the old sheet lives under the backup name only.
  bind_name(backup, sheet_name);
  rename_closed(backup, backup_name);
  guard_io();

  // A backup or new sheet that did not open shows up as 103 at its first use; so does a new
  // sheet whose name was taken again after the rename: whatever stands there is not touched.
  open_input(backup);
  if (take_io_code() == io_ok) say(messages::backup_created);

  bind_name(new_sheet, sheet_name);
  create_output(new_sheet);
  // Created for its owner alone, it takes the old sheet's permissions from the open backup;
  // where it cannot, it keeps fewer, never more, and is written all the same.
  copy_permissions(backup, new_sheet);
  if (take_io_code() == io_ok) say(messages::new_sheet_created);

  copy_header(backup, new_sheet);
  rewrite_tracks(backup, new_sheet, track_list);

  close_file(backup);
  guard_io();
  close_file(new_sheet);
  guard_io();
  close_file(track_list);
  guard_io();
  say(messages::all_done);
}
