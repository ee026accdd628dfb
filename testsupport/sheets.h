#pragma once
// Cue sheets and track lists made up for a number of tracks, for the tests and the benchmarks
// that need more than a few lines. Two shapes, each where it is used: the tests' sheet, whose
// sizes and line ends the end-to-end cases are built around, and the benchmarks' sheet, which is
// the one bench/compare times the whole tool on.

#include <string>

// A sheet of some kilobytes, so that reads and writes come in several buffer loads: album lines,
// the FILE line, then four lines a track (TRACK, TITLE "Old title number N", PERFORMER, INDEX);
// every line ends in CR LF.
std::string long_sheet(int tracks);
// Its track list: "N.", "The new title of track N" and "N:00", tab-separated; CR LF ends.
std::string long_track_list(int tracks);

// The sheet bench/make_sheet.awk writes, byte for byte, and its track list: a header, then four
// lines a track (about 120 bytes), CR LF ends; the track list ends its lines in LF, one row a
// track, numbered 1 to 99 and again from 1 (99-track discs one after another).
struct BenchmarkSheet {
  std::string cue;
  std::string track_list;
};
BenchmarkSheet benchmark_sheet(int tracks);
