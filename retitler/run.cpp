#include "retitler/run.h"

#include <cstring>
#include <initializer_list>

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

// Where the run is, for the words about a stop.
enum class Step : uint8_t { looking, renaming, retitling, finished };
Step step = Step::looking;
ShortLine sheet_name;   // as given
ShortLine backup_name;  // the sheet's name and ".bak"

void say(std::string_view message) {
  write_line(standard_output(), short_line(message));
  guard_io();
}

using Parts = std::initializer_list<std::string_view>;

// Writes a line made of parts (a file's name may be as long as a line).
void write_parts(LineFile& file, Parts parts, Parts more = {}) {
  for (Parts list : {parts, more}) {
    for (std::string_view part : list)
      write_text(file, part);
  }
  end_line(file);
}

void say_parts(Parts parts) {
  write_parts(standard_output(), parts);
  guard_io();
}

// A number in decimal.
ShortLine decimal(uint32_t number) {
  ShortLine text;
  append_decimal(text, number);
  return text;
}

// Says a line of words for people on standard error, "brenvik: " and the parts. It is no part of
// the run's own output: a failure to write it changes nothing of how the run ends.
void tell(Parts parts, Parts more = {}) {
  write_text(standard_error(), messages::words::start);
  write_parts(standard_error(), parts, more);
  take_io_code();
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
  if (std::strlen(name) <= longest_sheet_name) return;
  explain_stops_with(nullptr);
  tell({messages::words::name_too_long_before, name, messages::words::name_too_long_after});
  stop_with_runtime_error(io_name_too_long);
}

std::string_view kind_name(TextKind kind) {
  return kind == TextKind::utf8 ? messages::misfit_utf8 : messages::misfit_eight_bit;
}

// Says why the inputs do not fit each other and ends the run; nothing has been touched.
[[noreturn]] void refuse_misfit(Fit fit, const Survey& survey) {
  using namespace messages;
  const std::string_view list_name = track_list_name, sheet = text_of(sheet_name);
  const ShortLine rows = decimal(survey.list.rows), tracks = decimal(survey.sheet.tracks);
  switch (fit) {
    case Fit::counts_differ:
      say_parts({misfit_start, "\"", list_name, misfit_has, text_of(rows), misfit_titles, "\"",
                 sheet, misfit_has, text_of(tracks), misfit_tracks, nothing_changed});
      if (survey.sheet.tracks == 0) {
        tell({sheet, words::no_tracks});
      } else {
        tell({words::counts_gives, text_of(rows), words::counts_for, text_of(tracks),
              words::counts_tracks_of, sheet, words::counts_fix});
      }
      break;
    case Fit::kinds_differ:
      say_parts({misfit_start, "\"", sheet, misfit_is, kind_name(text_kind(survey.sheet.text)),
                 ", \"", list_name, misfit_is, kind_name(text_kind(survey.list.text)),
                 misfit_kinds_end, nothing_changed});
      tell({sheet, words::kinds_differ});
      break;
    default:
      say_parts({misfit_start, "\"", list_name, misfit_out_of_order, nothing_changed});
      tell({words::out_of_order});
      break;
  }
  explain_stops_with(nullptr);
  halt_with(misfit_exit_code);
}

// A UTF-16 file is refused with 13 before anything is touched.
[[noreturn]] void refuse_utf16(std::string_view name) {
  explain_stops_with(nullptr);
  if (name == messages::track_list_name) {
    tell({messages::words::list_utf16});
  } else {
    tell({name, messages::words::sheet_utf16});
  }
  stop_with_runtime_error(io_invalid_data);
}

// The words for a run-time error stop, by the step the run was at.
void explain_stop(IoCode code) {
  using namespace messages::words;
  const std::string_view sheet = text_of(sheet_name), backup = text_of(backup_name);
  const ShortLine number_line = decimal(code);
  const std::string_view number = text_of(number_line);
  // Before the new sheet is written, the only writes are the messages themselves.
  if (code == io_disk_write_error && step != Step::retitling) {
    tell({output_lost, number, output_lost_end});
    return;
  }
  switch (step) {
    case Step::looking:
      tell({sheet, look_failed, number, nothing_changed_after_error});
      break;
    case Step::renaming:
      if (code == io_file_not_found) {
        tell({sheet, sheet_not_found});
      } else if (code == io_path_not_found) {
        tell({sheet, folder_not_found});
      } else if (code == io_access_denied) {
        tell({sheet, rename_refused_to, backup, rename_refused_why, restore, backup, " ", sheet,
              rename_refused_rest});
      } else {
        tell({sheet, rename_failed, number, nothing_changed_after_error});
      }
      break;
    case Step::retitling: {
      // The old sheet is the backup now: each of these says how to put it back.
      const Parts put_it_back = {safe_as, backup, put_back, restore,
                                 backup,  " ",    sheet,    put_back_end};
      if (code == io_disk_write_error) {
        tell({disk_full, sheet}, put_it_back);
      } else if (code == io_file_not_open) {
        tell({not_opened_after_rename, sheet}, put_it_back);
      } else {
        tell({failed_after_rename, number, failed_after_rename_end, sheet}, put_it_back);
      }
      break;
    }
    case Step::finished:
      tell({output_lost, number, output_lost_end});
      break;
  }
}

// Before anything is touched: a UTF-16 track list or sheet would come out with every line end
// mangled and NUL bytes in the titles, and a track list that does not fit the sheet would put
// titles on the wrong tracks. Both files are read through once here. A sheet that cannot be
// opened is left to the rename, or the open after it, which fail as they would have; the code of
// the failed open is kept in `unread`.
Survey look_before_touching(IoCode& unread) {
  if (starts_as_utf16(track_list)) refuse_utf16(messages::track_list_name);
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
    refuse_utf16(text_of(sheet_name));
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
  if (fit != Fit::fits) refuse_misfit(fit, survey);
  return survey;
}

}  // namespace

void print_usage() {
  write_line(standard_output(), short_line(messages::usage_title));
  write_line(standard_output(), short_line(messages::usage_copy));
  write_line(standard_output(), short_line(messages::usage_command));
}

void run_retitler(ArgumentList arguments) {
  const std::string_view first =
      arguments.count > 0 ? std::string_view(arguments.items[0]) : std::string_view();
  if (arguments.count == 0 || first == messages::help_option ||
      first == messages::help_short_option) {
    step = Step::finished;  // all there is to say; lost, it is said on standard error
    explain_stops_with(explain_stop);
    print_usage();
    halt_with(0);
  }
  if (first == messages::version_option) {
    step = Step::finished;
    explain_stops_with(explain_stop);
    write_line(standard_output(), short_line(messages::version_line));
    halt_with(0);
  }
  sheet_name = short_line(first);
  backup_name = sheet_name;
  append(backup_name, messages::backup_suffix);

  bind_name(track_list, short_line(messages::track_list_name));
  open_input(track_list);
  if (take_io_code() != io_ok) {
    // The words first: where standard output is a console, a failed message stops the run.
    tell({messages::words::list_not_opened});
    say(messages::track_list_not_opened);
    halt_with(0);
  }
  explain_stops_with(explain_stop);
  say(messages::track_list_opened);
  refuse_a_name_too_long(arguments.items[0]);
  IoCode unread = io_ok;
  const Survey survey = look_before_touching(unread);

  // From here on the old sheet lives under the backup name only.
  step = Step::renaming;
  bind_name(backup, sheet_name);
  rename_closed(backup, backup_name);
  guard_io();
  step = Step::retitling;

  // A backup or new sheet that did not open shows up as 103 at its first use; so does a new
  // sheet whose name was taken again after the rename: whatever stands there is not touched.
  open_input(backup);
  if (take_io_code() == io_ok) say(messages::backup_created);
  const bool read_ahead = needs_reading_ahead(survey);
  if (read_ahead) {
    bind_name(scout, backup_name);
    open_input(scout);
    take_io_code();
  }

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
  if (read_ahead) {
    close_file(scout);
    guard_io();
  }
  close_file(new_sheet);
  guard_io();
  close_file(track_list);
  guard_io();
  step = Step::finished;
  say(messages::all_done);
}
