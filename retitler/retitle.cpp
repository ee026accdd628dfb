#include "retitler/retitle.h"

#include "retitler/rewrite.h"
#include "textio/runtime_error.h"

namespace {

// Whether the file's next bytes are a UTF-16 byte order mark (FF FE or FE FF). A failed read
// stops the run.
bool starts_as_utf16(LineFile& file) {
  char first[2];
  int got = peek_bytes(file, first, 2);
  guard_io();
  return got == 2 &&
         ((first[0] == '\xFF' && first[1] == '\xFE') || (first[0] == '\xFE' && first[1] == '\xFF'));
}

// Both inputs read through once, before anything is touched: a UTF-16 file would come out with
// every line end mangled and NUL bytes in the titles, and a list that does not fit the sheet
// would put titles on the wrong tracks.
Fit look(const RunFiles& files, const RunSteps& steps, bool check_lengths, Survey& survey) {
  if (starts_as_utf16(files.list)) return Fit::list_utf16;
  open_input(files.sheet);
  if (const IoCode code = take_io_code(); code != io_ok) steps.unopened(code);
  if (starts_as_utf16(files.sheet)) return Fit::sheet_utf16;
  survey = survey_inputs(files.sheet, files.list, check_lengths);
  return fit_of(survey);
}

void close_guarded(LineFile& file) {
  close_file(file);
  guard_io();
}

}  // namespace

Fit retitle(const RunFiles& files, const RunSteps& steps, bool check_lengths, Survey* looked) {
  Survey survey;
  const Fit fit = look(files, steps, check_lengths, survey);
  if (looked != nullptr) *looked = survey;
  if (fit != Fit::fits) {
    steps.refuse(fit, survey);
    return fit;
  }
  steps.put_aside(files);
  // The rewrite reads the very files that were looked at, from their start.
  rewind_input(files.sheet);
  rewind_input(files.list);
  const bool read_ahead = needs_reading_ahead(survey);
  if (read_ahead) open_second_reader(files.sheet, files.scout);
  steps.create(files);
  rewrite_sheet({files.sheet, files.scout, files.new_sheet, files.list}, survey);
  close_guarded(files.sheet);
  if (read_ahead) close_guarded(files.scout);
  close_guarded(files.new_sheet);
  close_guarded(files.list);
  return fit;
}
