#pragma once
// The tool's fixed names and every line it says, byte for byte.

#include <string_view>

#ifndef BRENVIK_VERSION
#error "BRENVIK_VERSION comes from the project's version"
#endif

namespace messages {

inline constexpr std::string_view track_list_name = "freedb.txt";
inline constexpr std::string_view backup_suffix = ".bak";

inline constexpr std::string_view usage_title =
    "-=BRENVIK [v" BRENVIK_VERSION
    "]=-  Puts the track titles of a freedb track list into a CD "
    "cue sheet.";
inline constexpr std::string_view usage_copy =
    "Copy from gnudb.org tracklist to file \"freedb.txt\". Then use command line!";
inline constexpr std::string_view usage_command = "Uses: brenvik.exe CUE_file";

inline constexpr std::string_view track_list_opened = "Open \"freedb.txt\" - OK.";
inline constexpr std::string_view track_list_not_opened = "Error open \"freedb.txt\" !";
inline constexpr std::string_view backup_created = "Create backup file - OK.";
inline constexpr std::string_view new_sheet_created = "Create new CUE file - OK.";
inline constexpr std::string_view all_done = "All Done!";

// A track list that does not fit the sheet, said in parts around the names and numbers:
//   Track list does not fit: "freedb.txt" has 9 titles, "album.cue" has 10 tracks. Nothing changed.
//   Track list does not fit: "album.cue" is in an 8-bit code page, "freedb.txt" is UTF-8. Nothing changed.
inline constexpr std::string_view misfit_start = "Track list does not fit: ";
inline constexpr std::string_view misfit_has = "\" has ";
inline constexpr std::string_view misfit_titles = " titles, ";
inline constexpr std::string_view misfit_tracks = " tracks.";
inline constexpr std::string_view misfit_is = "\" is ";
inline constexpr std::string_view misfit_utf8 = "UTF-8";
inline constexpr std::string_view misfit_eight_bit = "in an 8-bit code page";
inline constexpr std::string_view misfit_out_of_order =
    "\" is a freedb record whose TTITLE lines are out of order.";
inline constexpr std::string_view misfit_kinds_end = ".";
inline constexpr std::string_view nothing_changed = " Nothing changed.";

}  // namespace messages
