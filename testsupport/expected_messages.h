#pragma once
// What the tool says, byte for byte, as the tests expect it: its messages, and the lines built
// from them.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "retitler/messages.h"

namespace expected_messages {

// The messages themselves live in one place, read here as the tool reads them.
inline const std::string usage_title(messages::usage_title);
inline const std::string usage_copy(messages::usage_copy);
inline const std::string usage_command(messages::usage_command);
inline const std::string usage_ignore_lengths(messages::usage_ignore_lengths);
inline const std::string version_line(messages::version_line);

inline const std::string opened(messages::track_list_opened);
inline const std::string not_opened(messages::track_list_not_opened);
inline const std::string backed_up(messages::backup_created);
inline const std::string created(messages::new_sheet_created);
inline const std::string done(messages::all_done);

// Standard output of these lines: each ends in CR LF, as the tool ends every line it says.
inline std::string lines(std::initializer_list<std::string> texts) {
  std::string bytes;
  for (const std::string& text : texts)
    bytes += text + "\r\n";
  return bytes;
}

inline const std::string all_ok = lines({opened, backed_up, created, done});

// A message's places and what fills them: {"sheet", "a.cue"} fills {sheet}.
using Places = std::initializer_list<std::pair<std::string, std::string>>;
// The message with each {name} of `places` filled, as a test expects to read it. A brace that
// names no place stays as it is.
inline std::string filled(std::string_view message, const Places& places) {
  std::string text(message);
  for (const auto& [name, value] : places) {
    const std::string place = "{" + name + "}";
    for (size_t at = 0; (at = text.find(place, at)) != std::string::npos; at += value.size())
      text.replace(at, place.size(), value);
  }
  return text;
}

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
