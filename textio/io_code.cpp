/*
 * Holds the one pending I/O code, where the first failure stays until taken, and turns
 * operating-system errors into I/O codes.
 */
#include "textio/io_code.h"

namespace {

// Device errors come as I/O codes 150 to 162.
constexpr IoCode device_error_offset = 131;

}  // namespace

void set_io_code(IoCode code) {
  if (io_code_slot::pending == io_ok) io_code_slot::pending = code;
}

IoCode take_io_code() {
  IoCode code = io_code_slot::pending;
  // Clearing the slot lets later file operations act again.
  io_code_slot::pending = io_ok;
  return code;
}

IoCode io_code_from_os_error(OsError error) {
  if (error >= os_write_protect && error <= os_gen_failure) {
    return static_cast<IoCode>(error + device_error_offset);
  }
  switch (error) {
    case os_sharing_violation:
    case os_dir_not_empty:
    case os_already_exists:
      return io_access_denied;
    // Any other error passes through as its own number.
    default:
      return static_cast<IoCode>(error);
  }
}
