#include "testsupport/retitle_in_memory.h"

#include "retitler/retitle.h"
#include "textio/line_file.h"
#include "textio/runtime_error.h"

namespace in_memory {

namespace {

// The steps around the rewrite, where the run renames and says: in memory the old sheet stays
// where it is, and the new one is written beside it.
[[noreturn]] void unopened(IoCode code) {
  stop_with_runtime_error(code);
}
void note_refusal(Fit, const Survey&) {}
void leave_in_place(const RunFiles&) {}
void create_beside(const RunFiles& files) {
  bind_name(files.new_sheet, short_line(new_sheet_name));
  create_output(files.new_sheet);
  guard_io();
}

}  // namespace

Retitled retitle() {
  Retitled result;
  LineFile list, sheet, scout, new_sheet;
  bind_name(list, short_line(list_name));
  bind_name(sheet, short_line(sheet_name));
  open_input(list);
  guard_io();
  result.fit = ::retitle({list, sheet, scout, new_sheet},
                         {unopened, note_refusal, leave_in_place, create_beside}, true, &result.survey);
  result.rewritten = result.fit == Fit::fits;
  if (!result.rewritten) {
    close_file(list);
    if (sheet.state != FileState::closed) close_file(sheet);
    guard_io();
  }
  return result;
}

}  // namespace in_memory
