#pragma once
// The order of a run once both inputs are open, in one place: the look at both before anything
// is touched, the refusal of inputs that do not fit, the old sheet put aside, the new sheet
// created and rewritten from the inputs that were looked at, read again from their start, and
// the files closed. The run (run.cpp) and the rewrite in memory that the tests, the fuzz target
// and the benchmarks use differ only in the steps they hand in.

#include "retitler/survey.h"
#include "textio/line_file.h"

struct RunFiles {
  LineFile& list;       // freedb.txt, open
  LineFile& sheet;      // the old sheet, bound to its name; once put aside, read as the backup
  LineFile& scout;      // the old sheet's second reader, where a track must be read ahead
  LineFile& new_sheet;  // bound to its name, created by the `create` step
};

struct RunSteps {
  // The sheet could not be opened to be looked at, with this code. The run ends here.
  void (*unopened)(IoCode code);
  // The inputs do not fit, or cannot be read as text: says why. The run ends here; a rewrite in
  // memory returns, and so does `retitle`.
  void (*refuse)(Fit fit, const Survey& survey);
  // Before the new sheet is made, the old one is put aside (the run renames it to its backup
  // name and makes sure it is the file that was looked at).
  void (*put_aside)(const RunFiles& files);
  // Creates the new sheet (the run gives it the old sheet's permissions, and says so).
  void (*create)(const RunFiles& files);
};

// Looks, refuses or rewrites, and closes: the backup, the scout, the new sheet, the list. Every
// read and write is guarded. Without `check_lengths` the tracks' lengths are not compared with
// the list's. Returns what the look found; the new sheet is written only when it says the
// inputs fit.
Fit retitle(const RunFiles& files, const RunSteps& steps, bool check_lengths = true,
            Survey* survey = nullptr);
