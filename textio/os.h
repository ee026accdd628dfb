#pragma once
// The seam between the text files and the operating system. File calls go through a table of
// plain functions, so tests can put a side of their own in front of the real one (failing a
// chosen call, handing reads back in odd chunks, keeping files in memory). Every call answers
// with an operating-system error number (windows_errors.h), 0 for success.

#include <cstdint>

#include "textio/windows_errors.h"

using OsHandle = intptr_t;

// What a handle's (or a name's) file is: the same volume and index is the same file.
struct FileFacts {
  uint64_t volume = 0;  // POSIX st_dev; Windows the volume serial number
  uint64_t index = 0;   // POSIX st_ino; Windows the file index
  uint64_t size = 0;    // bytes
  // Who may use it: POSIX st_uid, st_gid and st_mode's permission bits (07777). 0 on Windows,
  // where a new file takes its folder's permissions.
  uint32_t owner = 0;
  uint32_t group = 0;
  uint32_t mode = 0;
};

// The old sheet and the new one as the permission steps see them: the handles, the old file's
// facts as open_read gave them, and the new file's as create_write gave them, which copy_owner
// brings up to date. No step asks the system what a file is again.
struct PermissionCopy {
  OsHandle from = 0;
  OsHandle to = 0;
  FileFacts old_file;
  FileFacts new_file;
};

struct OsCalls {
  // Opens an existing regular file for reading only; anything else (a folder, a device, a
  // named pipe) is refused with 5, and a named pipe is never waited on. `facts` gets what the
  // file is. Windows: the file may still be renamed (by this process too) while it is open.
  OsError (*open_read)(const char* name, OsHandle* handle, FileFacts* facts);
  // Creates a new file for writing only, readable by its owner alone. Only where nothing stands:
  // an existing name (a file, a symbolic link, anything) is left as it is and refused with 80.
  // `facts` gets what the new file is.
  OsError (*create_write)(const char* name, OsHandle* handle, FileFacts* facts);
  // Reads up to `size` bytes from `offset` of a file open_read opened, without moving anything
  // another read starts from; `*got` is 0 at or past the end of the file.
  OsError (*read_at)(OsHandle handle, uint64_t offset, char* buffer, uint32_t size, uint32_t* got);
  // Writes `size` bytes; `*written` says how many were taken, also on failure.
  OsError (*write)(OsHandle handle, const char* bytes, uint32_t size, uint32_t* written);
  OsError (*close)(OsHandle handle);
  // Moves a regular file to a new name; refuses, atomically, when the new name exists.
  OsError (*move)(const char* from, const char* to);
  // What the file a name stands for now is, following a symbolic link as open_read does; the
  // errors are open_read's (2 a missing file, 3 a missing folder). Folders and devices have
  // facts too.
  OsError (*facts_of_name)(const char* name, FileFacts* facts);
  // True for a character device, where output is written out line by line.
  bool (*is_console)(OsHandle handle);
  // Give the file open as `to` what the file open as `from` has, where the system lets this
  // process, in this order: its owner and group (copy_owner, which then notes in
  // `copy.new_file` what the new file has); its permission bits (without set-user-ID and
  // set-group-ID while the two files' owners differ); its access control list. Where files have
  // none of these (Windows: a new file takes its folder's permissions) they do nothing.
  OsError (*copy_owner)(PermissionCopy* copy);
  OsError (*copy_mode)(const PermissionCopy& copy);
  OsError (*copy_acl)(const PermissionCopy& copy);
};

// The side in use: the real one unless a test put another in front.
const OsCalls& os();
// The platform's own side, defined by os_posix.cpp or os_win32.cpp.
const OsCalls& native_os();
// Tests only; nullptr puts the real side back.
void use_os(const OsCalls* calls);

// Process services, never replaced.
OsHandle standard_output_handle();
OsHandle standard_error_handle();
// Once at process start (the POSIX side stops a closed pipe and the file size limit from killing
// the process, so that a failed write is reported like any other).
void prepare_process();
[[noreturn]] void exit_process(uint32_t code);
// The command line as the one string the system hands a process (Windows), program name first;
// nullptr where the process gets an argument vector already split (POSIX).
const char* command_line_string();
// Code addresses for the run-time error report: whether a return address lies in the program's
// own code, and the 32-bit number printed for it.
bool is_program_address(uintptr_t address);
uint32_t printed_address(uintptr_t address);
