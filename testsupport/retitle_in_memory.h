#pragma once
// The tool's survey and rewrite of a sheet with a track list, as the run strings them together,
// through files kept in memory: for the unit tests, the fuzz target and the benchmarks. The
// memory side must be in use (MemoryOsInUse), with the sheet and the list under the names below.

#include <string>

#include "retitler/survey.h"

namespace in_memory {

inline const std::string sheet_name = "a.cue";
inline const std::string list_name = "freedb.txt";
inline const std::string new_sheet_name = "a.new.cue";

struct Retitled {
  Fit fit = Fit::fits;
  Survey survey;
  bool rewritten = false;  // only when the two fit
};

// Surveys the two files and, when they fit, writes the new sheet under new_sheet_name.
Retitled retitle();

}  // namespace in_memory
