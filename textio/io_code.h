#pragma once
// The pending I/O code: one per process. A failing operation leaves its code here and every
// later file operation is inert until somebody takes it (take_io_code) or guards (guard_io, in
// runtime_error.h). Also the table that turns an operating-system error into an I/O code.

#include <cstdint>

#include "textio/windows_errors.h"

using IoCode = uint16_t;

inline constexpr IoCode io_ok = 0;
// Codes that are operating-system errors passed through (see io_code_from_os_error).
inline constexpr IoCode io_file_not_found = os_file_not_found;
inline constexpr IoCode io_path_not_found = os_path_not_found;
inline constexpr IoCode io_access_denied = os_access_denied;
inline constexpr IoCode io_invalid_data = os_invalid_data;
inline constexpr IoCode io_name_too_long = os_filename_too_long;
inline constexpr IoCode io_disk_write_error = 101;
inline constexpr IoCode io_file_not_open = 103;
inline constexpr IoCode io_not_open_for_input = 104;
inline constexpr IoCode io_not_open_for_output = 105;

// Leaves `code` pending unless one already is: the first failure is the one reported.
void set_io_code(IoCode code);
// Every file operation asks this first, so it is answered inline from the one pending slot.
namespace io_code_slot {
inline IoCode pending = 0;
}
inline bool io_code_pending() {
  return io_code_slot::pending != io_ok;
}
IoCode take_io_code();

// Turns an operating-system error number into an I/O code.
IoCode io_code_from_os_error(OsError error);
