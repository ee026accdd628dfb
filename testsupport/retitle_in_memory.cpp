#include "testsupport/retitle_in_memory.h"

#include "retitler/rewrite.h"
#include "textio/line_file.h"
#include "textio/runtime_error.h"

namespace in_memory {

Retitled retitle() {
  Retitled result;
  {
    LineFile sheet, list;
    bind_name(sheet, short_line(sheet_name));
    bind_name(list, short_line(list_name));
    open_input(sheet);
    open_input(list);
    guard_io();
    result.survey = survey_inputs(sheet, list);
    close_file(sheet);
    close_file(list);
    guard_io();
  }
  result.fit = fit_of(result.survey);
  if (result.fit != Fit::fits) return result;
  LineFile backup, scout, new_sheet, list;
  bind_name(backup, short_line(sheet_name));
  bind_name(scout, short_line(sheet_name));
  bind_name(new_sheet, short_line(new_sheet_name));
  bind_name(list, short_line(list_name));
  open_input(backup);
  const bool read_ahead = needs_reading_ahead(result.survey);
  if (read_ahead) open_input(scout);
  create_output(new_sheet);
  open_input(list);
  guard_io();
  rewrite_sheet({backup, scout, new_sheet, list}, result.survey);
  close_file(backup);
  if (read_ahead) close_file(scout);
  close_file(new_sheet);
  close_file(list);
  guard_io();
  result.rewritten = true;
  return result;
}

}  // namespace in_memory
