// The end-to-end suite: runs the built tool in scratch folders and compares standard output, exit
// code and every file byte for byte. The command line names what to run:
//   --tool=PATH         the tool
//   --faults-tool=PATH  the tool with one operating-system call made to fail (BRENVIK_FAULT)
//   --launcher=WORDS    optional: words to put before the tool, such as "wine"
//   --corpus=PATH       the folder of real-world cue sheets
//   --examples=PATH     the folder of the bundled example
//   --peak-memory=PATH  optional: the helper that measures a command's peak memory
//   --nm=PATH           the program that lists a program's symbols (binutils' nm), with which
//                       the run-time error report's trace is read back
// The cases, by concern: run_test.cpp (the run and its failure table), bad_input_test.cpp,
// faults_test.cpp, permissions_test.cpp, fit_test.cpp (track lists against sheets),
// pages_test.cpp (lists copied from real pages), lengths_test.cpp (the check of lengths),
// swap_test.cpp (files swapped in while the run reads them), words_test.cpp (the words on
// standard error), corpus_test.cpp and report_test.cpp (the run-time error report's trace);
// harness.h is what they stand on, and harness_test.cpp tests it.

#include <gtest/gtest.h>

#include <cstdlib>

#include "harness.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!end_to_end::parse_settings(argc, argv)) return 2;
  if (const char* which = std::getenv("BRENVIK_HARNESS_CHILD_CASE")) {
    end_to_end::register_harness_child_case(which);
  }
  return RUN_ALL_TESTS();
}
