#pragma once
// The tool's fixed names and every line it says, byte for byte.

#include <cstddef>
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
// Before the sheet's name: the tracks' lengths are not compared with the list's.
inline constexpr std::string_view ignore_lengths_option = "--ignore-lengths";
// What --help says after the usage: the option there is.
inline constexpr std::string_view usage_ignore_lengths =
    "      brenvik.exe --ignore-lengths CUE_file takes a track list whose track lengths differ "
    "from the sheet's.";
inline constexpr std::string_view version_line = "brenvik " BRENVIK_VERSION;

inline constexpr std::string_view track_list_opened = "Open \"freedb.txt\" - OK.";
inline constexpr std::string_view track_list_not_opened = "Error open \"freedb.txt\" !";
inline constexpr std::string_view backup_created = "Create backup file - OK.";
inline constexpr std::string_view new_sheet_created = "Create new CUE file - OK.";
inline constexpr std::string_view all_done = "All Done!";

// The longest sheet name the run takes: its backup name must fit in a file name's 255 bytes.
inline constexpr size_t longest_sheet_name = 255 - backup_suffix.size();

// Every message below is whole, with places for what a run fills in: {sheet} the sheet's name as
// given, {backup} its backup name, {list} "freedb.txt", {rows} and {tracks} counts, {code} an
// I/O code, {longest} the longest sheet name, {shape} how the list was read, {sheet_kind} and
// {list_kind} a kind of text (text_utf8 or text_eight_bit). write_message (retitler/say.h) fills
// them.

// A track list that does not fit the sheet: the run ends with misfit_exit_code, nothing touched.
inline constexpr std::string_view misfit_counts =
    "Track list does not fit: \"{list}\" has {rows} titles, \"{sheet}\" has {tracks} tracks. "
    "Nothing changed.";
inline constexpr std::string_view misfit_kinds =
    "Track list does not fit: \"{sheet}\" is {sheet_kind}, \"{list}\" is {list_kind}. Nothing "
    "changed.";
inline constexpr std::string_view text_utf8 = "UTF-8";
inline constexpr std::string_view text_eight_bit = "in an 8-bit code page";
inline constexpr std::string_view misfit_out_of_order =
    "Track list does not fit: \"{list}\" is a freedb record whose TTITLE lines are out of order. "
    "Nothing changed.";
inline constexpr std::string_view misfit_links =
    "Track list does not fit: \"{list}\" holds links, not titles. Nothing changed.";
inline constexpr std::string_view misfit_lengths =
    "Track list does not fit: {differing} of {compared} tracks of \"{sheet}\" differ in length "
    "from \"{list}\" by more than 10 seconds. Nothing changed.";
inline constexpr int misfit_exit_code = 65;

// How the list was read, for the words about a list that does not fit ({shape}).
inline constexpr std::string_view shape_record = "a freedb record";
inline constexpr std::string_view shape_numbered = "numbered rows";
inline constexpr std::string_view shape_numbered_without_tabs = "numbered lines without tabs";
inline constexpr std::string_view shape_one_field_a_line = "one field a line";
inline constexpr std::string_view shape_plain = "a plain list, one title a line";

// The sheet looked at is not the file that was renamed to its backup name: another program put
// a file in its place meanwhile. The run ends with changed_exit_code; running again works.
inline constexpr std::string_view sheet_changed_put_back =
    "\"{sheet}\" changed while it was being read; it is back under its name. Nothing changed.";
inline constexpr std::string_view sheet_changed_kept =
    "\"{sheet}\" changed while it was being read; it is kept as \"{backup}\".";
inline constexpr int changed_exit_code = 75;

// Words for people, on standard error: one line for every run that does not end with
// "All Done!" (the usage aside), saying what failed, on which file, and what to do now.
namespace words {

inline constexpr std::string_view start = "brenvik: ";
#if defined(_WIN32)
#define BRENVIK_RESTORE "move /y "
#else
#define BRENVIK_RESTORE "mv "
#endif

inline constexpr std::string_view list_not_opened =
    "cannot open freedb.txt in the current folder (it is missing, unreadable, or not a file); "
    "copy the disc's track list into freedb.txt there and run again.";
inline constexpr std::string_view name_too_long =
    "the name {sheet} is longer than {longest} bytes, so its backup name would not fit in a file "
    "name; give the sheet a shorter name and run again. Nothing changed.";
inline constexpr std::string_view list_utf16 =
    "freedb.txt is UTF-16; convert it to UTF-8 with iconv -f UTF-16 -t UTF-8 freedb.txt > "
    "tracks.txt, rename tracks.txt to freedb.txt and run again. Nothing changed.";
inline constexpr std::string_view sheet_utf16 =
    "{sheet} is UTF-16; convert it to UTF-8 with iconv -f UTF-16 -t UTF-8, and retitle the copy. "
    "Nothing changed.";
inline constexpr std::string_view counts_differ =
    "freedb.txt, read as {shape}, gives {rows} titles for the {tracks} tracks of {sheet}; make it "
    "one row a track (a row missed or pasted twice, a data track's row, another disc's list?) and "
    "run again. Nothing changed.";
inline constexpr std::string_view links =
    "freedb.txt holds links (http:// or https://), not titles: copy the titles from the page "
    "instead, and run again. Nothing changed.";
inline constexpr std::string_view no_tracks =
    "{sheet} has no TRACK line after a FILE line, so there is nothing to retitle. Nothing "
    "changed.";
inline constexpr std::string_view kinds_differ =
    "{sheet} and freedb.txt are in different encodings (UTF-8 and an 8-bit code page); convert "
    "one to the other's with iconv, for example iconv -f UTF-8 -t WINDOWS-1251 freedb.txt > "
    "tracks.txt, and run again. Nothing changed.";
inline constexpr std::string_view out_of_order =
    "freedb.txt is a freedb record whose TTITLE lines are out of order; put them in order of "
    "their numbers and run again. Nothing changed.";
inline constexpr std::string_view lengths_differ =
    "freedb.txt is probably another disc's or another edition's list: {differing} of {compared} "
    "tracks differ in length by more than 10 seconds, the first track {track}: {sheet_length} in "
    "{sheet}, {list_length} in freedb.txt. Copy this disc's own list; if it is the right one "
    "after all, run brenvik --ignore-lengths {sheet}. Nothing changed.";
inline constexpr std::string_view look_failed =
    "{sheet} or freedb.txt could not be read (error {code}). Nothing changed.";
inline constexpr std::string_view sheet_not_found =
    "{sheet} was not found; give the cue sheet's name as it is (freedb.txt is looked for in the "
    "current folder, the sheet where its name says). Nothing changed.";
inline constexpr std::string_view folder_not_found =
    "{sheet}: its folder was not found, or the name is empty. Nothing changed.";
inline constexpr std::string_view rename_refused =
    "{sheet} could not be renamed to {backup}: the backup already exists (retitled before? to "
    "retitle again, put the old sheet back with " BRENVIK_RESTORE
    "{backup} {sheet}), or the folder may not be written, or the sheet is not a file. Nothing "
    "changed.";
inline constexpr std::string_view rename_failed =
    "{sheet} could not be renamed (error {code}). Nothing changed.";
inline constexpr std::string_view sheet_changed_put_back =
    "{sheet} was replaced by another file while it was being read, so it was not retitled; it is "
    "back under its name: look at it and run again. Nothing changed.";
inline constexpr std::string_view sheet_changed_kept =
    "{sheet} was replaced by another file while it was being read, and then its name was taken "
    "again: the file that was renamed is {backup}, and {sheet} is whatever took the name; look "
    "at both before you run again.";
// After the rename: the old sheet is safe as the backup, and each says how to put it back.
inline constexpr std::string_view disk_full =
    "the disk filled up, or a file size limit was reached, while writing {sheet}; the old sheet "
    "is safe as {backup}: put it back with " BRENVIK_RESTORE "{backup} {sheet} and run again.";
inline constexpr std::string_view not_opened_after_rename =
    "the backup could not be opened after the rename, or the new sheet could not be created as "
    "{sheet}; the old sheet is safe as {backup}: put it back with " BRENVIK_RESTORE
    "{backup} {sheet} and run again.";
inline constexpr std::string_view failed_after_rename =
    "a read or write failed (error {code}) while retitling {sheet}; the old sheet is safe as "
    "{backup}: put it back with " BRENVIK_RESTORE "{backup} {sheet} and run again.";
inline constexpr std::string_view output_lost =
    "the messages could not be written to standard output (error {code}); see the files "
    "themselves for what the run did.";

#undef BRENVIK_RESTORE

}  // namespace words

}  // namespace messages
