#pragma once
// What the tool says, byte for byte, as the tests expect it. This is the tests' own copy, written
// out apart from retitler/messages.h on purpose: a message changed there fails the tests here.

#include <initializer_list>
#include <string>

namespace expected_messages {

inline constexpr const char* usage_title =
    "-=BRENVIK [v0.1]=-  Puts the track titles of a freedb track list into a CD cue sheet.";
inline constexpr const char* usage_copy =
    "Copy from gnudb.org tracklist to file \"freedb.txt\". Then use command line!";
inline constexpr const char* usage_command = "Uses: brenvik.exe CUE_file";

inline constexpr const char* opened = "Open \"freedb.txt\" - OK.";
inline constexpr const char* not_opened = "Error open \"freedb.txt\" !";
inline constexpr const char* backed_up = "Create backup file - OK.";
inline constexpr const char* created = "Create new CUE file - OK.";
inline constexpr const char* done = "All Done!";

// Standard output of these lines: each ends in CR LF, as the tool ends every line it says.
inline std::string lines(std::initializer_list<const char*> texts) {
  std::string bytes;
  for (const char* text : texts)
    bytes += std::string(text) + "\r\n";
  return bytes;
}

inline const std::string all_ok = lines({opened, backed_up, created, done});

// The line that refuses a track list whose rows are not the sheet's tracks.
inline std::string misfit_counts(unsigned rows, const std::string& sheet, unsigned tracks) {
  return "Track list does not fit: \"freedb.txt\" has " + std::to_string(rows) + " titles, \"" +
         sheet + "\" has " + std::to_string(tracks) + " tracks. Nothing changed.";
}
// The line that refuses a UTF-8 file with one in an 8-bit code page.
inline std::string misfit_kinds(const std::string& sheet, bool sheet_is_utf8) {
  const std::string utf8 = "UTF-8", eight_bit = "in an 8-bit code page";
  return "Track list does not fit: \"" + sheet + "\" is " + (sheet_is_utf8 ? utf8 : eight_bit) +
         ", \"freedb.txt\" is " + (sheet_is_utf8 ? eight_bit : utf8) + ". Nothing changed.";
}
// The exit code of a refused misfit.
inline constexpr int misfit_exit = 65;

// One run-time error report, as a regular expression: the code (group 1) and the address where
// it stopped (group 2), that address again as the first calling level and at least one level
// above it, then an empty line.
inline constexpr const char* runtime_error_report =
    "Runtime error ([0-9]+) at \\$([0-9A-F]{8})\r\n  \\$\\2\r\n(  \\$[0-9A-F]{8}\r\n)+\r\n";

}  // namespace expected_messages
