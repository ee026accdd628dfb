#include "retitler/run.h"

#include <cstring>

#include "retitler/messages.h"
#include "retitler/rewrite.h"
#include "retitler/survey.h"
#include "textio/line_file.h"
#include "textio/runtime_error.h"

namespace {

LineFile track_list;
LineFile backup;
LineFile new_sheet;
LineFile scout;  // the backup again, read a track ahead of the rewrite

// The exit code of a run that refused inputs that do not fit each other.
constexpr uint32_t misfit_exit_code = 65;

void say(std::string_view message) {
  write_line(standard_output(), short_line(message));
  guard_io();
}

// Says a line made of parts (a file's name may be as long as a line).
void say_parts(std::initializer_list<std::string_view> parts) {
  for (std::string_view part : parts)
    write_text(standard_output(), part);
  end_line(standard_output());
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

// A name is refused, before anything is touched, when its backup name would not fit in the 255
// bytes a file name may have: cut, it would name another file.
constexpr size_t longest_sheet_name = ShortLine::capacity - messages::backup_suffix.size();

void refuse_a_name_too_long(const char* name) {
  if (std::strlen(name) > longest_sheet_name) stop_with_runtime_error(io_name_too_long);
}

// A number in decimal.
struct Decimal {
  char digits[10];
  int length = 0;
  std::string_view text() const { return {digits, static_cast<size_t>(length)}; }
};

Decimal decimal(uint32_t number) {
  Decimal result;
  char reversed[10];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  while (count > 0)
    result.digits[result.length++] = reversed[--count];
  return result;
}

std::string_view kind_name(TextKind kind) {
  return kind == TextKind::utf8 ? messages::misfit_utf8 : messages::misfit_eight_bit;
}

// Says why the inputs do not fit each other and ends the run; nothing has been touched.
[[noreturn]] void refuse_misfit(Fit fit, const Survey& survey, std::string_view sheet_name) {
  using namespace messages;
  const std::string_view list_name = track_list_name;
  switch (fit) {
    case Fit::counts_differ:
      say_parts({misfit_start, "\"", list_name, misfit_has, decimal(survey.list.rows).text(),
                 misfit_titles, "\"", sheet_name, misfit_has, decimal(survey.sheet.tracks).text(),
                 misfit_tracks, nothing_changed});
      break;
    case Fit::kinds_differ:
      say_parts({misfit_start, "\"", sheet_name, misfit_is,
                 kind_name(text_kind(survey.sheet.text)), ", \"", list_name, misfit_is,
                 kind_name(text_kind(survey.list.text)), misfit_kinds_end, nothing_changed});
      break;
    default:
      say_parts({misfit_start, "\"", list_name, misfit_out_of_order, nothing_changed});
      break;
  }
  halt_with(misfit_exit_code);
}

// Before anything is touched: a UTF-16 track list or sheet would come out with every line end
// mangled and NUL bytes in the titles, and a track list that does not fit the sheet would put
// titles on the wrong tracks. Both files are read through once here. A sheet that cannot be
// opened is left to the rename, or the open after it, which fail as they would have; the code of
// the failed open is kept in `unread`.
Survey look_before_touching(const ShortLine& sheet_name, IoCode& unread) {
  if (starts_as_utf16(track_list)) stop_with_runtime_error(io_invalid_data);
  Survey survey;
  LineFile sheet, list;
  bind_name(sheet, sheet_name);
  open_input(sheet);
  unread = take_io_code();
  if (unread != io_ok) return survey;
  bool utf16 = starts_as_utf16(sheet);
  if (utf16) {
    close_file(sheet);
    guard_io();
    stop_with_runtime_error(io_invalid_data);
  }
  bind_name(list, short_line(messages::track_list_name));
  open_input(list);
  guard_io();
  survey = survey_inputs(sheet, list);
  close_file(sheet);
  guard_io();
  close_file(list);
  guard_io();
  Fit fit = fit_of(survey);
  if (fit != Fit::fits) refuse_misfit(fit, survey, text_of(sheet_name));
  return survey;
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
  IoCode unread = io_ok;
  const Survey survey = look_before_touching(sheet_name, unread);

  // From here on the old sheet lives under the backup name only.
  bind_name(backup, sheet_name);
  rename_closed(backup, backup_name);
  guard_io();

  // A backup or new sheet that did not open shows up as 103 at its first use; so does a new
  // sheet whose name was taken again after the rename: whatever stands there is not touched.
  open_input(backup);
  if (take_io_code() == io_ok) say(messages::backup_created);
  bind_name(scout, backup_name);
  open_input(scout);
  take_io_code();

  bind_name(new_sheet, sheet_name);
  create_output(new_sheet);
  // Created for its owner alone, it takes the old sheet's permissions from the open backup;
  // where it cannot, it keeps fewer, never more, and is written all the same.
  copy_permissions(backup, new_sheet);
  if (take_io_code() == io_ok) say(messages::new_sheet_created);

  // A sheet that could not be looked at, and yet opened after the rename, is never rewritten
  // unchecked; one that did not open stops at the rewrite's first read.
  if (unread != io_ok && backup.state == FileState::input) stop_with_runtime_error(unread);
  rewrite_sheet({backup, scout, new_sheet, track_list}, survey);

  close_file(backup);
  guard_io();
  close_file(scout);
  guard_io();
  close_file(new_sheet);
  guard_io();
  close_file(track_list);
  guard_io();
  say(messages::all_done);
}
