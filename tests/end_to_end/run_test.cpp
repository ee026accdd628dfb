// The run as a whole: the table of ways a run can go (the usage, normal runs, names, devices and
// named pipes, long names, bad bytes, refused encodings, and failures planted through the faults
// build), each with the folder before and after and what the tool says; a second run; a tab in
// the name.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "harness.h"
#include "testsupport/case_name.h"
#include "testsupport/reference_model.h"
#include "testsupport/sheets.h"

namespace end_to_end {
namespace {

// One way a run can go: what the folder holds before and after, what the tool says.
struct Case {
  // Shown in the failing test's name and in gtest's messages, through PrintTo below.
  const char* what;
  // Each entry is created in a fresh Scratch folder before the run: a file's contents, or a mark
  // such as folder_mark, fifo_mark or symlink_to for other kinds of entry.
  Files before;
  // Passed to the tool as given, so an empty string is a real, empty argument and a tab stays
  // inside its argument.
  std::vector<std::string> arguments;
  // An empty fault runs the plain tool; any other value needs the faults build, and the case is
  // skipped when none was given.
  std::string fault;  // run the faults build with this BRENVIK_FAULT
  // With no report this must match the whole output; with a report it is only the part before the
  // run-time error report.
  std::string output;
  // The fields are filled in order by aggregate initialisation, so the entries that end with
  // misfit_exit leave this at 0 and set exit_code instead.
  int report = 0;  // after `output`, a run-time error report for this code, and it is the exit code
  // Compared with the folder after every case, failures included, so leftovers such as an emptied
  // a.cue or a lone backup are part of what is expected.
  Files after;
  // Checked only against windows_program: a POSIX program still runs these cases.
  bool posix_only = false;  // a case of POSIX files (named pipes) that Windows does not have
  // Read only when report is 0; it defaults to 0, so a normal run needs no value here.
  int exit_code = 0;        // without a report
};

// Names of a given length in bytes, ending in ".cue".
std::string name_of_length(size_t length) {
  // The length counts the four bytes of ".cue": 251 gives 247 'n' bytes, and the backup name, with
  // ".bak" added, is 255 bytes. Every caller passes at least 251; a length under 4 would wrap the
  // unsigned subtraction.
  return std::string(length - 4, 'n') + ".cue";
}

// Bytes of every value but Ctrl-Z (which would end the sheet early), from a fixed seed.
std::string binary_bytes(size_t size) {
  // Built byte by byte until it reaches the size: skipped bytes are made up by more steps, so the
  // result is always exactly `size` bytes.
  std::string bytes;
  // A fixed seed gives the same bytes on every run, so a failure can be reproduced.
  uint32_t state = 12345;
  while (bytes.size() < size) {
    // Unsigned arithmetic wraps modulo 2^32, so this step is defined however large the product
    // gets.
    state = state * 1103515245u + 12345u;
    // Shifting by 23 leaves at most 9 bits; the cast to char keeps the low 8 of them, bits 23 to
    // 30 of the state.
    char byte = static_cast<char>(state >> 23);
    // A 26 byte is dropped and not replaced by another value, so the sheet holds no Ctrl-Z
    // anywhere.
    if (byte != 26) bytes += byte;
  }
  // Returned by value as a std::string, so the embedded zero bytes it may hold are kept.
  return bytes;
}

// Made once, at static initialisation. Its expected message is not written out: the table takes it
// from reference::retitle on these same bytes.
const std::string binary_sheet = binary_bytes(20000);

// The UTF-8 byte order mark. The expected results keep it at the start of both the new sheet and
// the track list.
const std::string utf8_mark = "\xEF\xBB\xBF";
// The sheet as rippers and editors also write it: the FILE line first and the album's lines after
// it, a byte order mark, tabs for indentation.
const std::string file_first_sheet =
    "FILE \"album.wav\" WAVE\nPERFORMER \"Various\"\nTITLE \"Album\"\n"
    "  TRACK 01 AUDIO\n    TITLE \"Track 01\"\n    INDEX 01 00:00:00\n"
    "  TRACK 02 AUDIO\n    TITLE \"Track 02\"\n    INDEX 01 03:00:00\n";
// The input uses bare LF line ends; the expected new sheet uses CRLF on every line, while the
// backup keeps the LF bytes.
const std::string file_first_retitled =
    "FILE \"album.wav\" WAVE\r\nPERFORMER \"Various\"\r\nTITLE \"Album\"\r\n"
    "  TRACK 01 AUDIO\r\n    TITLE \"First Light\"\r\n    INDEX 01 00:00:00\r\n"
    "  TRACK 02 AUDIO\r\n    TITLE \"Second Wind\"\r\n    INDEX 01 03:00:00\r\n";
// Already CRLF, with no PERFORMER and no INDEX lines: only the two TITLE lines under the tracks
// change, and the mark and the album's TITLE stay.
const std::string marked_sheet = utf8_mark +
                                 "FILE \"album.wav\" WAVE\r\nTITLE \"Album\"\r\n"
                                 "  TRACK 01 AUDIO\r\n    TITLE \"Track 01\"\r\n"
                                 "  TRACK 02 AUDIO\r\n    TITLE \"Track 02\"\r\n";
// Identical to marked_sheet except for the two track titles, which come from track_list.
const std::string marked_retitled = utf8_mark +
                                    "FILE \"album.wav\" WAVE\r\nTITLE \"Album\"\r\n"
                                    "  TRACK 01 AUDIO\r\n    TITLE \"First Light\"\r\n"
                                    "  TRACK 02 AUDIO\r\n    TITLE \"Second Wind\"\r\n";
// Tabs indent the FILE, TRACK and TITLE lines. The album's TITLE comes before any TRACK, so only
// the TITLE lines under a TRACK are retitled.
const std::string tab_sheet =
    "PERFORMER \"Band\"\nTITLE \"Album\"\n\tFILE \"album.wav\" WAVE\n\tTRACK 01 AUDIO\n"
    "\t\tTITLE \"Track 01\"\n\tTRACK 02 AUDIO\n\t\tTITLE \"Track 02\"\n";
// The tabs are kept byte for byte; the line ends become CRLF.
const std::string tab_retitled =
    "PERFORMER \"Band\"\r\nTITLE \"Album\"\r\n\tFILE \"album.wav\" WAVE\r\n\tTRACK 01 AUDIO\r\n"
    "\t\tTITLE \"First Light\"\r\n\tTRACK 02 AUDIO\r\n\t\tTITLE \"Second Wind\"\r\n";
// The track list as a disc page shows it: number, length, title.
const std::string page_order_list = "1.\t3:00\tFirst Light\r\n2.\t1:04:00\tSecond Wind\r\n";
// Its lines give number, title, then length, unlike page_order_list. The cases expect code 13 for
// it, even when no sheet exists yet.
const std::string utf16_list = utf16le("1.\tFirst Light\t3:00\r\n2.\tSecond Wind\t4:00\r\n");
// The standard sheet, turned by utf16le and utf16be; both are expected to be refused with 13 and
// left untouched.
const std::string utf16le_sheet = utf16le(sheet);
const std::string utf16be_sheet = utf16be(sheet);

// 1 << 20, that is 1048576 'x' bytes with no line end. It is used alone as a sheet with no track,
// and as one track's title between other lines.
const std::string megabyte_line(1 << 20, 'x');

// Each entry fills the fields in declaration order, and any trailing field left out keeps its
// default. In the last entry the new sheet is expected to hold only the first 2 * 256 + 17 = 529
// bytes of the reference model's output.
const Case cases[] = {
    {"no argument prints the usage",
     {{"a.cue", sheet}, {"freedb.txt", track_list}},
     {},
     "",
     lines({usage_title, usage_copy, usage_command}),
     0,
     {{"a.cue", sheet}, {"freedb.txt", track_list}}},
    {"normal run",
     {{"a.cue", sheet}, {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     all_ok,
     0,
     {{"a.cue", retitled}, {"a.cue.bak", sheet}, {"freedb.txt", track_list}}},
    {"further arguments are ignored",
     {{"a.cue", sheet}, {"freedb.txt", track_list}},
     {"a.cue", "b.cue", "c"},
     "",
     all_ok,
     0,
     {{"a.cue", retitled}, {"a.cue.bak", sheet}, {"freedb.txt", track_list}}},
    {"a name with spaces",
     {{"My Album (1999).cue", sheet}, {"freedb.txt", track_list}},
     {"My Album (1999).cue"},
     "",
     all_ok,
     0,
     {{"My Album (1999).cue", retitled},
      {"My Album (1999).cue.bak", sheet},
      {"freedb.txt", track_list}}},
    {"runs of spaces and a leading space stay in the name",
     {{" My  Album .cue", sheet}, {"My", "decoy"}, {"freedb.txt", track_list}},
     {" My  Album .cue"},
     "",
     all_ok,
     0,
     {{" My  Album .cue", retitled},
      {" My  Album .cue.bak", sheet},
      {"My", "decoy"},
      {"freedb.txt", track_list}}},
    {"an empty argument counts: it is the sheet's name",
     {{"a.cue", sheet}, {"freedb.txt", track_list}},
     {"", "a.cue"},
     "",
     lines({opened}),
     3,
     {{"a.cue", sheet}, {"freedb.txt", track_list}}},
    {"a name with a path: backup beside the sheet, track list from here",
     {{"disc", folder_mark}, {"disc/a.cue", sheet}, {"freedb.txt", track_list}},
     {"disc/a.cue"},
     "",
     all_ok,
     0,
     {{"disc", folder_mark},
      {"disc/a.cue", retitled},
      {"disc/a.cue.bak", sheet},
      {"freedb.txt", track_list}}},
    {"an empty sheet has no track",
     {{"a.cue", ""}, {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     lines({opened}) + misfit_counts(2, "a.cue", 0) + "\r\n",
     0,
     {{"a.cue", ""}, {"freedb.txt", track_list}},
     false,
     misfit_exit},
    {"no track list",
     {{"a.cue", sheet}},
     {"a.cue"},
     "",
     lines({not_opened}),
     0,
     {{"a.cue", sheet}}},
    {"the track list is a folder",
     {{"a.cue", sheet}, {"freedb.txt", folder_mark}},
     {"a.cue"},
     "",
     lines({not_opened}),
     0,
     {{"a.cue", sheet}, {"freedb.txt", folder_mark}}},
    {"the track list is a named pipe: refused, never waited on",
     {{"a.cue", sheet}, {"freedb.txt", fifo_mark}},
     {"a.cue"},
     "",
     lines({not_opened}),
     0,
     {{"a.cue", sheet}, {"freedb.txt", fifo_mark}},
     true},
    {"the sheet is a named pipe: never renamed",
     {{"a.cue", fifo_mark}, {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     lines({opened}),
     5,
     {{"a.cue", fifo_mark}, {"freedb.txt", track_list}},
     true},
    // A device is not a file: reading /dev/zero would never end, /dev/null would give nothing.
    {"the track list is /dev/zero: refused, never read",
     {{"a.cue", sheet}, {"freedb.txt", symlink_to("/dev/zero")}},
     {"a.cue"},
     "",
     lines({not_opened}),
     0,
     {{"a.cue", sheet}, {"freedb.txt", symlink_to("/dev/zero")}}},
    {"the track list is /dev/null: refused",
     {{"a.cue", sheet}, {"freedb.txt", symlink_to("/dev/null")}},
     {"a.cue"},
     "",
     lines({not_opened}),
     0,
     {{"a.cue", sheet}, {"freedb.txt", symlink_to("/dev/null")}}},
    {"the sheet is /dev/null: never renamed",
     {{"a.cue", symlink_to("/dev/null")}, {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     lines({opened}),
     5,
     {{"a.cue", symlink_to("/dev/null")}, {"freedb.txt", track_list}}},
    {"the sheet is /dev/zero: never renamed",
     {{"a.cue", symlink_to("/dev/zero")}, {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     lines({opened}),
     5,
     {{"a.cue", symlink_to("/dev/zero")}, {"freedb.txt", track_list}}},
    {"the sheet is missing",
     {{"freedb.txt", track_list}},
     {"a.cue"},
     "",
     lines({opened}),
     2,
     {{"freedb.txt", track_list}}},
    {"the sheet's folder is missing",
     {{"freedb.txt", track_list}},
     {"nowhere/a.cue"},
     "",
     lines({opened}),
     3,
     {{"freedb.txt", track_list}}},
    {"the backup name is taken",
     {{"a.cue", sheet}, {"a.cue.bak", "older"}, {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     lines({opened}),
     5,
     {{"a.cue", sheet}, {"a.cue.bak", "older"}, {"freedb.txt", track_list}}},
    {"the sheet is a folder: never renamed",
     {{"a.cue", folder_mark}, {"a.cue/x", "inside"}, {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     lines({opened}),
     5,
     {{"a.cue", folder_mark}, {"a.cue/x", "inside"}, {"freedb.txt", track_list}}},
    {"the backup cannot be looked at after the rename: it is put back, nothing touched",
     {{"a.cue", sheet}, {"freedb.txt", track_list}},
     {"a.cue"},
     "facts_of_name:1:5",
     lines({opened}),
     5,
     {{"a.cue", sheet}, {"freedb.txt", track_list}}},
    {"the new sheet cannot be created",
     {{"a.cue", sheet}, {"freedb.txt", track_list}},
     {"a.cue"},
     "create_write:1:5",
     lines({opened, backed_up}),
     103,
     {{"a.cue.bak", sheet}, {"freedb.txt", track_list}}},
    {"the disk is full at the new sheet's first write",
     {{"a.cue", sheet}, {"freedb.txt", track_list}},
     {"a.cue"},
     "write:1:112",
     lines({opened, backed_up, created}),
     101,
     {{"a.cue", ""}, {"a.cue.bak", sheet}, {"freedb.txt", track_list}}},
    {"the new sheet fails to close",
     {{"a.cue", sheet}, {"freedb.txt", track_list}},
     {"a.cue"},
     "close:2:29",
     lines({opened, backed_up, created}),
     160,
     {{"a.cue", retitled}, {"a.cue.bak", sheet}, {"freedb.txt", track_list}}},
    // A sheet that fits in the buffer is read again from there: this one is longer.
    {"a read of the backup fails",
     {{"a.cue", long_sheet(20)}, {"freedb.txt", long_track_list(20)}},
     {"a.cue"},
     "read_at:15:30",
     lines({opened, backed_up, created}),
     161,
     {{"a.cue", ""}, {"a.cue.bak", long_sheet(20)}, {"freedb.txt", long_track_list(20)}}},
    {"an empty argument names no file: no path, as Windows says",
     {{"a.cue", sheet}, {"freedb.txt", track_list}},
     {""},
     "",
     lines({opened}),
     3,
     {{"a.cue", sheet}, {"freedb.txt", track_list}}},
    {"a 251 byte name gets its whole backup name of 255",
     {{name_of_length(251), sheet}, {"freedb.txt", track_list}},
     {name_of_length(251)},
     "",
     all_ok,
     0,
     {{name_of_length(251), retitled},
      {name_of_length(251) + ".bak", sheet},
      {"freedb.txt", track_list}}},
    // A longer name is refused before anything is touched, whether it names a file, or would
    // name another once cut (the 255-byte name that is its start).
    {"a 252 byte name would have no room for its backup name: refused with 206",
     {{name_of_length(252), sheet}, {"freedb.txt", track_list}},
     {name_of_length(252)},
     "",
     lines({opened}),
     206,
     {{name_of_length(252), sheet}, {"freedb.txt", track_list}}},
    {"a 253 byte name is refused with 206",
     {{name_of_length(253), sheet},
      {name_of_length(253) + ".b", "older"},
      {"freedb.txt", track_list}},
     {name_of_length(253)},
     "",
     lines({opened}),
     206,
     {{name_of_length(253), sheet},
      {name_of_length(253) + ".b", "older"},
      {"freedb.txt", track_list}}},
    {"a 255 byte name is refused with 206",
     {{name_of_length(255), sheet}, {"freedb.txt", track_list}},
     {name_of_length(255)},
     "",
     lines({opened}),
     206,
     {{name_of_length(255), sheet}, {"freedb.txt", track_list}}},
    {"a 300 byte argument is refused with 206, not cut to name another file",
     {{name_of_length(255), sheet}, {"freedb.txt", track_list}},
     {name_of_length(255) + std::string(45, 'z')},
     "",
     lines({opened}),
     206,
     {{name_of_length(255), sheet}, {"freedb.txt", track_list}}},
    {"a longer argument naming no file is refused with 206 all the same",
     {{"a.cue", sheet}, {"freedb.txt", track_list}},
     {name_of_length(255) + "-and-more.cue"},
     "",
     lines({opened}),
     206,
     {{"a.cue", sheet}, {"freedb.txt", track_list}}},
    {"a binary file as the sheet is read through and refused as the plain account says",
     {{"a.cue", binary_sheet}, {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     lines({opened}) + reference::retitle(binary_sheet, track_list).misfit + "\r\n",
     0,
     {{"a.cue", binary_sheet}, {"freedb.txt", track_list}},
     false,
     misfit_exit},
    {"a sheet of one line of a megabyte is read through, and has no track",
     {{"a.cue", megabyte_line}, {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     lines({opened}) + misfit_counts(2, "a.cue", 0) + "\r\n",
     0,
     {{"a.cue", megabyte_line}, {"freedb.txt", track_list}},
     false,
     misfit_exit},
    {"a megabyte line among the tracks is cut and the titles stay in step",
     {{"a.cue", "FILE \"a.wav\" WAVE\r\nTRACK 01\r\n  TITLE \"" + megabyte_line +
                    "\"\r\nTRACK 02\r\n  TITLE \"b\"\r\n"},
      {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     all_ok,
     0,
     {{"a.cue",
       "FILE \"a.wav\" WAVE\r\nTRACK 01\r\n  TITLE \"First Light\"\r\nTRACK 02\r\n"
       "  TITLE \"Second Wind\"\r\n"},
      {"a.cue.bak", "FILE \"a.wav\" WAVE\r\nTRACK 01\r\n  TITLE \"" + megabyte_line +
                        "\"\r\nTRACK 02\r\n  TITLE \"b\"\r\n"},
      {"freedb.txt", track_list}}},
    {"a UTF-16LE sheet is refused, nothing touched",
     {{"a.cue", utf16le_sheet}, {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     lines({opened}),
     13,
     {{"a.cue", utf16le_sheet}, {"freedb.txt", track_list}}},
    {"a UTF-16BE sheet is refused, nothing touched",
     {{"a.cue", utf16be_sheet}, {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     lines({opened}),
     13,
     {{"a.cue", utf16be_sheet}, {"freedb.txt", track_list}}},
    {"a UTF-16 track list is refused, nothing touched",
     {{"a.cue", sheet}, {"freedb.txt", utf16_list}},
     {"a.cue"},
     "",
     lines({opened}),
     13,
     {{"a.cue", sheet}, {"freedb.txt", utf16_list}}},
    {"a UTF-16BE track list of just its mark is refused",
     {{"a.cue", sheet}, {"freedb.txt", "\xFE\xFF"}},
     {"a.cue"},
     "",
     lines({opened}),
     13,
     {{"a.cue", sheet}, {"freedb.txt", "\xFE\xFF"}}},
    {"a UTF-16 track list is refused before the sheet is looked for",
     {{"freedb.txt", utf16_list}},
     {"a.cue"},
     "",
     lines({opened}),
     13,
     {{"freedb.txt", utf16_list}}},
    {"a UTF-16 sheet is refused before its backup name is tried",
     {{"a.cue", utf16le_sheet}, {"a.cue.bak", "older"}, {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     lines({opened}),
     13,
     {{"a.cue", utf16le_sheet}, {"a.cue.bak", "older"}, {"freedb.txt", track_list}}},
    {"a sheet of one byte FF is no UTF-16 mark: it is looked at, and has no track",
     {{"a.cue", "\xFF"}, {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     lines({opened}) + misfit_counts(2, "a.cue", 0) + "\r\n",
     0,
     {{"a.cue", "\xFF"}, {"freedb.txt", track_list}},
     false,
     misfit_exit},
    {"the look at the sheet cannot open it, yet it renames: it is put back unread",
     {{"a.cue", sheet}, {"freedb.txt", track_list}},
     {"a.cue"},
     "open_read:2:5",
     lines({opened}),
     5,
     {{"a.cue", sheet}, {"freedb.txt", track_list}}},
    {"the first read of the track list fails, nothing touched",
     {{"a.cue", sheet}, {"freedb.txt", track_list}},
     {"a.cue"},
     "read_at:1:30",
     lines({opened}),
     161,
     {{"a.cue", sheet}, {"freedb.txt", track_list}}},
    {"the read of the look at the sheet fails, nothing touched",
     {{"a.cue", sheet}, {"freedb.txt", track_list}},
     {"a.cue"},
     "read_at:2:30",
     lines({opened}),
     161,
     {{"a.cue", sheet}, {"freedb.txt", track_list}}},
    {"the backup fails to close after the rewrite",
     {{"a.cue", sheet}, {"freedb.txt", track_list}},
     {"a.cue"},
     "close:1:29",
     lines({opened, backed_up, created}),
     160,
     {{"a.cue", ""}, {"a.cue.bak", sheet}, {"freedb.txt", track_list}}},
    {"a UTF-8 mark and the FILE line first",
     {{"a.cue", marked_sheet}, {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     all_ok,
     0,
     {{"a.cue", marked_retitled}, {"a.cue.bak", marked_sheet}, {"freedb.txt", track_list}}},
    {"a sheet indented with tabs",
     {{"a.cue", tab_sheet}, {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     all_ok,
     0,
     {{"a.cue", tab_retitled}, {"a.cue.bak", tab_sheet}, {"freedb.txt", track_list}}},
    {"a sheet that names its file first keeps its album title",
     {{"a.cue", file_first_sheet}, {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     all_ok,
     0,
     {{"a.cue", file_first_retitled}, {"a.cue.bak", file_first_sheet}, {"freedb.txt", track_list}}},
    {"a track list in page order",
     {{"a.cue", sheet}, {"freedb.txt", page_order_list}},
     {"a.cue"},
     "",
     all_ok,
     0,
     {{"a.cue", retitled}, {"a.cue.bak", sheet}, {"freedb.txt", page_order_list}}},
    {"a track list with a UTF-8 mark and no tabs",
     {{"a.cue", sheet}, {"freedb.txt", utf8_mark + "First Light\r\nSecond Wind\r\n"}},
     {"a.cue"},
     "",
     all_ok,
     0,
     {{"a.cue", retitled},
      {"a.cue.bak", sheet},
      {"freedb.txt", utf8_mark + "First Light\r\nSecond Wind\r\n"}}},
    {"the disk fills in the middle of the new sheet",
     {{"a.cue", long_sheet(20)}, {"freedb.txt", long_track_list(20)}},
     {"a.cue"},
     "write:3:112:17",
     lines({opened, backed_up, created}),
     101,
     {{"a.cue", reference::new_sheet(long_sheet(20), long_track_list(20)).substr(0, 2 * 256 + 17)},
      {"a.cue.bak", long_sheet(20)},
      {"freedb.txt", long_track_list(20)}}},
};

// Lets gtest show a failing parameter by its description instead of dumping the struct's bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.what;
}

// Joins the EndToEnd fixture, which gives tool, faults_tool, windows_program and settings, to one
// Case per instance.
class FailureTable : public EndToEnd, public testing::WithParamInterface<Case> {};

// Runs one case from start to end: it builds the folder, runs the tool or the faults build, and
// checks the output, the exit code and the folder afterwards.
TEST_P(FailureTable, EndsAsItShould) {
  const Case& c = GetParam();
  // The fault string means something only to the faults build, so without --faults-tool these
  // cases are skipped rather than failed.
  if (!c.fault.empty() && faults_tool.empty()) GTEST_SKIP() << "no --faults-tool";
  // Named pipes are entries Windows does not have, so these cases are skipped there.
  if (c.posix_only && windows_program) GTEST_SKIP() << "no such file on Windows";
  Scratch scratch(c.before);
  // The fault is passed even when it is empty, and then the plain tool runs.
  ToolRun run = scratch.run(c.fault.empty() ? tool : faults_tool, c.arguments, c.fault);
  // Without a report, the output must match exactly and the exit code is the case's own, 0 unless
  // it is misfit_exit.
  if (c.report == 0) {
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.exit_code, c.exit_code);
  } else {
    // With a report, the output must be c.output followed by a run-time error report for that
    // code, and the exit code must equal the code.
    expect_runtime_error(run.output, c.output, c.report);
    EXPECT_EQ(run.exit_code, c.report);
  }
  // Compared for every case: for the refusals this proves nothing was renamed, created or removed.
  EXPECT_EQ(scratch.files(), c.after);
  // Every case, however it ends, also goes through expect_standard_error.
  expect_standard_error(run);
}

// The empty prefix leaves the names to CaseName, which builds each instance's name from its case.
INSTANTIATE_TEST_SUITE_P(, FailureTable, testing::ValuesIn(cases), CaseName());

// The first run leaves a.cue.bak behind, so the second finds its backup name taken, just like the
// table's "the backup name is taken" case.
TEST_F(EndToEnd, ASecondRunStopsAt5AndLeavesTheFirstRunsFiles) {
  Scratch scratch({{"a.cue", sheet}, {"freedb.txt", track_list}});
  // EXPECT rather than ASSERT: the second run still happens and is checked even if the first one
  // went wrong.
  EXPECT_EQ(scratch.run(tool, {"a.cue"}).output, all_ok);
  // A snapshot of the first run's result, the retitled sheet and its backup.
  Files first = scratch.files();
  ToolRun second = scratch.run(tool, {"a.cue"});
  expect_runtime_error(second.output, lines({opened}), 5);
  EXPECT_EQ(second.exit_code, 5);
  // The second run must neither overwrite the backup nor retitle the new sheet again.
  EXPECT_EQ(scratch.files(), first);
}

// The tab stays in the argument. Windows allows no control byte in a file name and refuses the
// whole name (123); elsewhere the sheet of that name is retitled. Were the name split at the tab,
// the files named by its pieces would be touched.
TEST_F(EndToEnd, ATabStaysInTheName) {
  // The tab sits inside one argument; splitting at it would give the names Side and A.cue.
  const std::string name = "Side\tA.cue";
  // Side and A.cue are decoys holding the same sheet. If either were retitled or backed up, the
  // folder comparison below would catch it.
  const Files before = {
      {name, sheet}, {"Side", sheet}, {"A.cue", sheet}, {"freedb.txt", track_list}};
  Scratch scratch(before);
  ToolRun run = scratch.run(tool, {name});
  if (windows_program) {
    // On Windows a control byte makes the whole name invalid: a report with code 123, and nothing
    // is touched.
    expect_runtime_error(run.output, lines({opened}), 123);
    EXPECT_EQ(run.exit_code, 123);
    EXPECT_EQ(scratch.files(), before);
  } else {
    EXPECT_EQ(run.output, all_ok);
    EXPECT_EQ(run.exit_code, 0);
    // Starts from the folder before the run, so the decoys and freedb.txt are expected unchanged.
    Files after = before;
    // Only the sheet whose name holds the tab is rewritten, and its backup gets that same name
    // with ".bak" added.
    after[name] = retitled;
    after[name + ".bak"] = sheet;
    EXPECT_EQ(scratch.files(), after);
  }
  // Checked on both branches, after either ending.
  expect_standard_error(run);
}

}  // namespace
}  // namespace end_to_end
