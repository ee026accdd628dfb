#pragma once
// The operating-system error numbers the tool knows, by name. They are Windows' own on every
// platform: the Windows side passes the system's numbers through, the POSIX side turns errno into
// them, and the I/O codes are made from them (io_code.cpp), so a missing file is 2 everywhere.

#include <cstdint>

using OsError = uint32_t;

inline constexpr OsError os_ok = 0;
inline constexpr OsError os_file_not_found = 2;
inline constexpr OsError os_path_not_found = 3;
inline constexpr OsError os_too_many_open_files = 4;
inline constexpr OsError os_access_denied = 5;
inline constexpr OsError os_invalid_handle = 6;
inline constexpr OsError os_not_enough_memory = 8;
inline constexpr OsError os_invalid_data = 13;
inline constexpr OsError os_not_same_device = 17;
// 19 to 31 are device errors, from a write-protected disk to a device that fails in general.
inline constexpr OsError os_write_protect = 19;
inline constexpr OsError os_gen_failure = 31;
inline constexpr OsError os_sharing_violation = 32;
inline constexpr OsError os_not_supported = 50;
inline constexpr OsError os_file_exists = 80;
inline constexpr OsError os_invalid_parameter = 87;
inline constexpr OsError os_broken_pipe = 109;
inline constexpr OsError os_disk_full = 112;
inline constexpr OsError os_dir_not_empty = 145;
inline constexpr OsError os_already_exists = 183;
inline constexpr OsError os_filename_too_long = 206;
