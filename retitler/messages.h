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

// The only arguments that are not a sheet's name; a sheet so named is given as ./--help.
inline constexpr std::string_view help_option = "--help";
inline constexpr std::string_view help_short_option = "-h";
inline constexpr std::string_view version_option = "--version";
inline constexpr std::string_view version_line = "brenvik " BRENVIK_VERSION;

inline constexpr std::string_view track_list_opened = "Open \"freedb.txt\" - OK.";
inline constexpr std::string_view track_list_not_opened = "Error open \"freedb.txt\" !";
inline constexpr std::string_view backup_created = "Create backup file - OK.";
inline constexpr std::string_view new_sheet_created = "Create new CUE file - OK.";
inline constexpr std::string_view all_done = "All Done!";

// A track list that does not fit the sheet, said in parts around the names and numbers:
//   Track list does not fit: "freedb.txt" has 9 titles, "album.cue" has 10 tracks. Nothing changed.
//   Track list does not fit: "album.cue" is in an 8-bit code page, "freedb.txt" is UTF-8. Nothing
//   changed.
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

// Words for people, on standard error: one line for every run that does not end with
// "All Done!" (the usage aside), saying what failed, on which file, and what to do now. Each is
// said in parts around the names: SHEET is the sheet's name as given, BACKUP its backup name, N a
// number.
namespace words {

inline constexpr std::string_view start = "brenvik: ";
#if defined(_WIN32)
inline constexpr std::string_view restore = "move /y ";
#else
inline constexpr std::string_view restore = "mv ";
#endif

// brenvik: cannot open freedb.txt in the current folder (...); copy ... and run again.
inline constexpr std::string_view list_not_opened =
    "cannot open freedb.txt in the current folder (it is missing, unreadable, or not a file); "
    "copy the disc's track list into freedb.txt there and run again.";
// brenvik: the name SHEET is longer than 251 bytes ...
inline constexpr std::string_view name_too_long_before = "the name ";
inline constexpr std::string_view name_too_long_after =
    " is longer than 251 bytes, so its backup name would not fit in a file name; give the sheet "
    "a shorter name and run again. Nothing changed.";
inline constexpr std::string_view list_utf16 =
    "freedb.txt is UTF-16; convert it to UTF-8 with iconv -f UTF-16 -t UTF-8 freedb.txt > "
    "tracks.txt, rename tracks.txt to freedb.txt and run again. Nothing changed.";
// brenvik: SHEET is UTF-16; ...
inline constexpr std::string_view sheet_utf16 =
    " is UTF-16; convert it to UTF-8 with iconv -f UTF-16 -t UTF-8, and retitle the copy. "
    "Nothing changed.";
// brenvik: freedb.txt gives R titles for the T tracks of SHEET; ...
inline constexpr std::string_view counts_gives = "freedb.txt gives ";
inline constexpr std::string_view counts_for = " titles for the ";
inline constexpr std::string_view counts_tracks_of = " tracks of ";
inline constexpr std::string_view counts_fix =
    "; make it one row a track (a row missed or pasted twice, a data track's row, another "
    "disc's list?) and run again. Nothing changed.";
// brenvik: SHEET has no track: ...
inline constexpr std::string_view no_tracks =
    " has no TRACK line after a FILE line, so there is nothing to retitle. Nothing changed.";
// brenvik: SHEET and freedb.txt are in different encodings; ...
inline constexpr std::string_view kinds_differ =
    " and freedb.txt are in different encodings (UTF-8 and an 8-bit code page); convert one "
    "to the other's with iconv, for example iconv -f UTF-8 -t WINDOWS-1251 freedb.txt > "
    "tracks.txt, and run again. Nothing changed.";
inline constexpr std::string_view out_of_order =
    "freedb.txt is a freedb record whose TTITLE lines are out of order; put them in order of "
    "their numbers and run again. Nothing changed.";
// brenvik: reading SHEET or freedb.txt failed (error N). Nothing changed.
inline constexpr std::string_view look_failed = " or freedb.txt could not be read (error ";
inline constexpr std::string_view nothing_changed_after_error = "). Nothing changed.";
// brenvik: SHEET was not found; ...
inline constexpr std::string_view sheet_not_found =
    " was not found; give the cue sheet's name as it is (freedb.txt is looked for in the current "
    "folder, the sheet where its name says). Nothing changed.";
inline constexpr std::string_view folder_not_found =
    ": its folder was not found, or the name is empty. Nothing changed.";
// brenvik: SHEET could not be renamed to BACKUP: ...; to retitle again, restore ... with
// mv BACKUP SHEET ...
inline constexpr std::string_view rename_refused_to = " could not be renamed to ";
inline constexpr std::string_view rename_refused_why =
    ": the backup already exists (retitled before? to retitle again, put the old sheet back with ";
inline constexpr std::string_view rename_refused_rest =
    "), or the folder may not be written, or the sheet is not a file. Nothing changed.";
inline constexpr std::string_view rename_failed = " could not be renamed (error ";
// After the rename: brenvik: ... ; the old sheet is safe as BACKUP: put it back with mv ...
inline constexpr std::string_view disk_full =
    "the disk filled up, or a file size limit was reached, while writing ";
inline constexpr std::string_view not_opened_after_rename =
    "the backup could not be opened after the rename, or the new sheet could not be created as ";
inline constexpr std::string_view failed_after_rename = "a read or write failed (error ";
inline constexpr std::string_view failed_after_rename_end = ") while retitling ";
inline constexpr std::string_view safe_as = "; the old sheet is safe as ";
inline constexpr std::string_view put_back = ": put it back with ";
inline constexpr std::string_view put_back_end = " and run again.";
// brenvik: the messages could not be written to standard output (error N); ...
inline constexpr std::string_view output_lost =
    "the messages could not be written to standard output (error ";
inline constexpr std::string_view output_lost_end =
    "); see the files themselves for what the run did.";

}  // namespace words

}  // namespace messages
