#include "retitler/run.h"

#include <cstring>

#include "retitler/messages.h"
#include "retitler/retitle.h"
#include "retitler/say.h"
#include "textio/line_file.h"
#include "textio/runtime_error.h"

namespace {

LineFile track_list;
LineFile sheet;  // the old sheet: looked at, then put aside as the backup and rewritten from
LineFile scout;  // the old sheet's second reader, a track ahead of the rewrite
LineFile new_sheet;

// Where the run is, for the words about a stop.
enum class Step : uint8_t { looking, renaming, retitling, finished };
Step step = Step::looking;
ShortLine sheet_name;   // as given
ShortLine backup_name;  // the sheet's name and ".bak"

Fills names() {
  Fills fills;
  fills.sheet = text_of(sheet_name);
  fills.backup = text_of(backup_name);
  return fills;
}

// A name is refused, before anything is touched, when its backup name would not fit in the 255
// bytes a file name may have: cut, it would name another file.
void refuse_a_name_too_long(const char* name) {
  if (std::strlen(name) <= messages::longest_sheet_name) return;
  explain_stops_with(nullptr);
  Fills fills;
  fills.sheet = name;
  tell(messages::words::name_too_long, fills);
  stop_with_runtime_error(io_name_too_long);
}

std::string_view kind_name(TextKind kind) {
  return kind == TextKind::utf8 ? messages::text_utf8 : messages::text_eight_bit;
}

std::string_view shape_name(ListShape shape) {
  switch (shape) {
    case ListShape::record:
      return messages::shape_record;
    case ListShape::numbered:
      return messages::shape_numbered;
    case ListShape::numbered_without_tabs:
      return messages::shape_numbered_without_tabs;
    case ListShape::one_field_a_line:
      return messages::shape_one_field_a_line;
    case ListShape::plain:
      break;
  }
  return messages::shape_plain;
}

// Says why the inputs do not fit each other and ends the run; nothing has been touched. A
// UTF-16 file is refused with 13, as a run-time error.
[[noreturn]] void refuse(Fit fit, const Survey& survey) {
  using namespace messages;
  explain_stops_with(nullptr);
  Fills fills = names();
  fills.rows = survey.list.rows;
  fills.tracks = survey.sheet.tracks;
  fills.shape = shape_name(survey.list.shape);
  switch (fit) {
    case Fit::list_utf16:
      tell(words::list_utf16);
      stop_with_runtime_error(io_invalid_data);
    case Fit::sheet_utf16:
      tell(words::sheet_utf16, fills);
      stop_with_runtime_error(io_invalid_data);
    case Fit::counts_differ:
      say(misfit_counts, fills);
      tell(survey.sheet.tracks == 0 ? words::no_tracks : words::counts_differ, fills);
      break;
    case Fit::kinds_differ:
      fills.sheet_kind = kind_name(text_kind(survey.sheet.text));
      fills.list_kind = kind_name(text_kind(survey.list.text));
      say(misfit_kinds, fills);
      tell(words::kinds_differ, fills);
      break;
    case Fit::links:
      say(misfit_links, fills);
      tell(words::links);
      break;
    case Fit::lengths_differ: {
      const LengthCheck& lengths = survey.sheet.lengths;
      ShortLine sheet_length, list_length;
      write_length(sheet_length, lengths.first_sheet_frames);
      write_length(list_length, lengths.first_row_frames);
      fills.differing = lengths.differing;
      fills.compared = lengths.compared;
      fills.track = lengths.first_differing_track;
      fills.sheet_length = text_of(sheet_length);
      fills.list_length = text_of(list_length);
      say(misfit_lengths, fills);
      tell(words::lengths_differ, fills);
      break;
    }
    default:
      say(misfit_out_of_order, fills);
      tell(words::out_of_order);
      break;
  }
  halt_with(misfit_exit_code);
}

// The words for a run-time error stop, by the step the run was at.
void explain_stop(IoCode code) {
  using namespace messages::words;
  Fills fills = names();
  fills.code = code;
  // Before the new sheet is written, the only writes are the messages themselves.
  if (code == io_disk_write_error && step != Step::retitling) return tell(output_lost, fills);
  switch (step) {
    case Step::looking:
      return tell(look_failed, fills);
    case Step::renaming:
      if (code == io_file_not_found) return tell(sheet_not_found, fills);
      if (code == io_path_not_found) return tell(folder_not_found, fills);
      if (code == io_access_denied) return tell(rename_refused, fills);
      return tell(rename_failed, fills);
    case Step::retitling:
      if (code == io_disk_write_error) return tell(disk_full, fills);
      if (code == io_file_not_open) return tell(not_opened_after_rename, fills);
      return tell(failed_after_rename, fills);
    case Step::finished:
      return tell(output_lost, fills);
  }
}

// Moves the file at `from` to the name `to`; the code of a failure is left pending.
void move_name(const ShortLine& from, const ShortLine& to) {
  LineFile mover;
  bind_name(mover, from);
  rename_closed(mover, to);
}

// A sheet that cannot be opened fails its rename as it would have (missing, its folder missing,
// not a file); should the rename work after all, the file is put back unread.
[[noreturn]] void unopened(IoCode code) {
  step = Step::renaming;
  move_name(sheet_name, backup_name);
  guard_io();
  move_name(backup_name, sheet_name);
  take_io_code();
  step = Step::looking;
  stop_with_runtime_error(code);
}

// The old sheet goes to its backup name, and must be the very file that was looked at: another
// program may have put a file in its place meanwhile, which was neither looked at nor may be
// rewritten. Such a file goes back under the sheet's name where that is still free.
void put_aside(const RunFiles& files) {
  step = Step::renaming;
  rename_by_name(files.sheet, backup_name);
  guard_io();
  step = Step::retitling;
  const bool same = names_same_file(files.sheet, backup_name);
  const IoCode unchecked = take_io_code();
  if (!same) {
    explain_stops_with(nullptr);
    move_name(backup_name, sheet_name);
    const bool put_back = take_io_code() == io_ok;
    if (unchecked != io_ok && put_back) {
      // The backup could not be looked at: back under its name, the run stops with the code.
      step = Step::looking;
      explain_stops_with(explain_stop);
      stop_with_runtime_error(unchecked);
    }
    say(put_back ? messages::sheet_changed_put_back : messages::sheet_changed_kept, names());
    tell(put_back ? messages::words::sheet_changed_put_back : messages::words::sheet_changed_kept,
         names());
    halt_with(messages::changed_exit_code);
  }
  say(messages::backup_created);
}

// Created for its owner alone, the new sheet takes the old sheet's permissions from the open
// backup; where it cannot, it keeps fewer, never more, and is written all the same. A new sheet
// that was not created (its name was taken again after the rename: whatever stands there is
// not touched) shows up as 103 at its first write.
void create(const RunFiles& files) {
  bind_name(files.new_sheet, sheet_name);
  create_output(files.new_sheet);
  copy_permissions(files.sheet, files.new_sheet);
  if (take_io_code() == io_ok) say(messages::new_sheet_created);
}

}  // namespace

void print_usage() {
  write_line(standard_output(), short_line(messages::usage_title));
  write_line(standard_output(), short_line(messages::usage_copy));
  write_line(standard_output(), short_line(messages::usage_command));
}

void run_retitler(ArgumentList arguments) {
  // --ignore-lengths before the sheet's name; a sheet so named is given as ./--ignore-lengths.
  const bool check_lengths = !(arguments.count > 0 && std::string_view(arguments.items[0]) ==
                                                          messages::ignore_lengths_option);
  if (!check_lengths) {
    ++arguments.items;
    --arguments.count;
  }
  const std::string_view first =
      arguments.count > 0 ? std::string_view(arguments.items[0]) : std::string_view();
  const bool help = first == messages::help_option || first == messages::help_short_option;
  if (arguments.count == 0 || help) {
    step = Step::finished;  // all there is to say; lost, it is said on standard error
    explain_stops_with(explain_stop);
    print_usage();
    if (help) write_message(standard_output(), messages::usage_ignore_lengths);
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
    tell(messages::words::list_not_opened);
    say(messages::track_list_not_opened);
    halt_with(0);
  }
  explain_stops_with(explain_stop);
  say(messages::track_list_opened);
  refuse_a_name_too_long(arguments.items[0]);

  bind_name(sheet, sheet_name);
  retitle({track_list, sheet, scout, new_sheet}, {unopened, refuse, put_aside, create},
          check_lengths);
  step = Step::finished;
  say(messages::all_done);
}
