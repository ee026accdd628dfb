// The Windows side of the seam, over the ANSI file and console services of kernel32. The error
// numbers the system gives are the ones the tool's I/O codes are made from, so they pass through
// unchanged. The few declarations needed are written out here rather than taken from the big
// system header, which keeps this file's dependencies in plain view.

#include <cstdint>
#include <cstring>

#include "textio/os.h"

namespace {

using Bool = int;
using Dword = uint32_t;
using Handle = void*;

constexpr Dword generic_read = 0x80000000;
constexpr Dword generic_write = 0x40000000;
constexpr Dword no_sharing = 0;
// Others may read too, and rename the file (this process as well, as the run renames the sheet it
// holds open); nobody may write it meanwhile.
constexpr Dword share_read_and_delete = 1 | 4;
constexpr Dword full_sharing = 7;  // read, write and delete
constexpr Dword query_only = 0;    // no access: asks what the file is
constexpr Dword create_new = 1;
constexpr Dword open_existing = 3;
constexpr Dword normal_attributes = 0x80;
constexpr Dword backup_semantics = 0x02000000;  // lets a folder be opened, to be asked about
constexpr Dword directory_attribute = 0x10;
constexpr Dword invalid_attributes = 0xFFFFFFFF;
constexpr Dword file_type_disk = 1;
constexpr Dword file_type_char = 2;
constexpr Dword std_output_handle = static_cast<Dword>(-11);
constexpr Dword std_error_handle = static_cast<Dword>(-12);
constexpr Dword fail_critical_errors = 0x0001;
constexpr Dword no_open_file_error_box = 0x8000;
constexpr Dword error_handle_eof = 38;
const Handle invalid_handle = reinterpret_cast<Handle>(static_cast<intptr_t>(-1));

// OVERLAPPED: on a handle opened for synchronous reads, only the offset is used.
struct Overlapped {
  uintptr_t internal = 0;
  uintptr_t internal_high = 0;
  Dword offset = 0;
  Dword offset_high = 0;
  Handle event = nullptr;
};

struct FileTime {
  Dword low, high;
};

// BY_HANDLE_FILE_INFORMATION.
struct FileInformation {
  Dword attributes;
  FileTime created, accessed, written;
  Dword volume_serial_number;
  Dword size_high, size_low;
  Dword links;
  Dword index_high, index_low;
};

}  // namespace

extern "C" {
#if defined(__i386__)
#define BRENVIK_WINAPI __attribute__((dllimport, stdcall))
#else
#define BRENVIK_WINAPI __attribute__((dllimport))  // 64-bit Windows has one calling convention
#endif
BRENVIK_WINAPI Handle CreateFileA(const char* name, Dword access, Dword share, void* security,
                                  Dword disposition, Dword attributes, Handle template_file);
BRENVIK_WINAPI Bool ReadFile(Handle file, void* buffer, Dword size, Dword* got, void* overlapped);
BRENVIK_WINAPI Bool WriteFile(Handle file, const void* bytes, Dword size, Dword* written,
                              void* overlapped);
BRENVIK_WINAPI Bool CloseHandle(Handle object);
BRENVIK_WINAPI Bool MoveFileA(const char* from, const char* to);
BRENVIK_WINAPI Dword GetFileAttributesA(const char* name);
BRENVIK_WINAPI Handle GetStdHandle(Dword which);
BRENVIK_WINAPI Dword GetFileType(Handle file);
BRENVIK_WINAPI Bool GetFileInformationByHandle(Handle file, FileInformation* information);
BRENVIK_WINAPI char* GetCommandLineA();
BRENVIK_WINAPI Dword GetLastError();
BRENVIK_WINAPI unsigned SetErrorMode(unsigned mode);
[[noreturn]] BRENVIK_WINAPI void ExitProcess(unsigned code);
#undef BRENVIK_WINAPI

// The linker's name for the first byte of the program's image (its DOS header).
extern const char __ImageBase[];
}

namespace {

// A name as the system wants it: "\" between folders, whichever slash the user typed.
struct SystemName {
  char text[260];  // the classic path limit, terminating zero included
};

bool to_system_name(const char* name, SystemName* converted) {
  size_t length = std::strlen(name);
  if (length >= sizeof converted->text) return false;
  for (size_t i = 0; i <= length; ++i)
    converted->text[i] = name[i] == '/' ? '\\' : name[i];
  return true;
}

Handle handle_of(OsHandle handle) {
  return reinterpret_cast<Handle>(handle);
}

// The reason the last call failed; never 0, so a failure is never taken for success.
OsError last_error() {
  Dword error = GetLastError();
  return error != 0 ? error : os_gen_failure;
}

OsError open_file(const char* name, Dword access, Dword sharing, Dword disposition,
                  Dword attributes, OsHandle* handle) {
  SystemName system_name;
  if (!to_system_name(name, &system_name)) return os_filename_too_long;
  Handle opened =
      CreateFileA(system_name.text, access, sharing, nullptr, disposition, attributes, nullptr);
  if (opened == invalid_handle) return last_error();
  *handle = reinterpret_cast<OsHandle>(opened);
  return os_ok;
}

uint64_t joined(Dword high, Dword low) {
  return static_cast<uint64_t>(high) << 32 | low;
}

// The facts of an open file, in one call.
OsError facts_of_handle(Handle file, FileFacts* facts) {
  FileInformation information;
  if (!GetFileInformationByHandle(file, &information)) return last_error();
  *facts = {};
  facts->volume = information.volume_serial_number;
  facts->index = joined(information.index_high, information.index_low);
  facts->size = joined(information.size_high, information.size_low);
  return os_ok;
}

// Closes a handle that is not handed out, and says why.
OsError refuse(OsHandle handle, OsError error) {
  CloseHandle(handle_of(handle));
  return error;
}

OsError open_read(const char* name, OsHandle* handle, FileFacts* facts) {
  // The run reads a file while it holds it open, and renames the sheet it holds: reads and
  // renames are shared, writes are not. A folder does not open without the backup flag, so it
  // is refused with 5 here, as wanted.
  OsError error = open_file(name, generic_read, share_read_and_delete, open_existing,
                            normal_attributes, handle);
  if (error != os_ok) return error;
  // Only files on a disk are read: names such as CON or NUL open devices, and a console would
  // be waited on for ever.
  if (GetFileType(handle_of(*handle)) != file_type_disk) return refuse(*handle, os_access_denied);
  error = facts_of_handle(handle_of(*handle), facts);
  return error == os_ok ? os_ok : refuse(*handle, error);
}

OsError create_write(const char* name, OsHandle* handle, FileFacts* facts) {
  // Only where nothing stands: whatever took the name meanwhile is left as it is (80). The new
  // file takes its folder's permissions, as every new file does here.
  OsError error = open_file(name, generic_write, no_sharing, create_new, normal_attributes, handle);
  if (error != os_ok) return error;
  error = facts_of_handle(handle_of(*handle), facts);
  return error == os_ok ? os_ok : refuse(*handle, error);
}

OsError read_at(OsHandle handle, uint64_t offset, char* buffer, uint32_t size, uint32_t* got) {
  // On a handle opened for synchronous reads the offset is taken from here, and the read is
  // done when the call returns.
  Overlapped at;
  at.offset = static_cast<Dword>(offset);
  at.offset_high = static_cast<Dword>(offset >> 32);
  Dword count = 0;
  Bool done = ReadFile(handle_of(handle), buffer, size, &count, &at);
  *got = done ? count : 0;
  if (done) return os_ok;
  Dword error = GetLastError();
  if (error == error_handle_eof) return os_ok;  // at or past the end: nothing more to read
  return error != 0 ? error : os_gen_failure;
}

OsError write_bytes(OsHandle handle, const char* bytes, uint32_t size, uint32_t* written) {
  uint32_t done = 0;
  while (done < size) {
    Dword count = 0;
    if (!WriteFile(handle_of(handle), bytes + done, size - done, &count, nullptr)) {
      *written = done + count;
      return last_error();
    }
    if (count == 0) break;  // taken nothing and said nothing: no room left
    done += count;
  }
  *written = done;
  return done == size ? os_ok : os_disk_full;
}

OsError close_handle(OsHandle handle) {
  return CloseHandle(handle_of(handle)) ? os_ok : last_error();
}

// 0 when the name is a file on a disk, asked through a handle that neither reads nor writes it
// and shares it with everybody; 5 for a device; the error of a name that gives no such handle.
OsError check_disk_file(const char* system_name) {
  Handle looked_at = CreateFileA(system_name, query_only, full_sharing, nullptr, open_existing,
                                 normal_attributes, nullptr);
  if (looked_at == invalid_handle) return last_error();
  bool on_disk = GetFileType(looked_at) == file_type_disk;
  CloseHandle(looked_at);
  return on_disk ? os_ok : os_access_denied;
}

OsError move(const char* from, const char* to) {
  SystemName system_from, system_to;
  if (!to_system_name(from, &system_from) || !to_system_name(to, &system_to)) {
    return os_filename_too_long;
  }
  // The system would move a folder as well; renaming one to a backup name would leave an empty
  // file where the folder was, so only files are moved.
  Dword attributes = GetFileAttributesA(system_from.text);
  if (attributes != invalid_attributes && (attributes & directory_attribute)) {
    return os_access_denied;
  }
  // Nor a device (CON, NUL, a port): it is not a sheet, and it is never renamed.
  if (OsError error = check_disk_file(system_from.text); error != os_ok) return error;
  // A backup name cut at 255 bytes can be the name itself: that name is taken, by the file. The
  // system calls such a move done, and the new sheet would then be created over the only copy.
  if (std::strcmp(system_from.text, system_to.text) == 0) return os_already_exists;
  // Without the replace flag the move refuses an existing target (183).
  return MoveFileA(system_from.text, system_to.text) ? os_ok : last_error();
}

OsError facts_of_name(const char* name, FileFacts* facts) {
  // A handle that neither reads nor writes and shares the file with everybody, so that asking
  // disturbs nobody; the backup flag opens a folder as well. A link is followed, as open_read
  // follows it.
  OsHandle handle = 0;
  OsError error =
      open_file(name, query_only, full_sharing, open_existing, backup_semantics, &handle);
  if (error != os_ok) return error;
  error = facts_of_handle(handle_of(handle), facts);
  CloseHandle(handle_of(handle));
  return error;
}

bool is_console(OsHandle handle) {
  return GetFileType(handle_of(handle)) == file_type_char;
}

// A new file takes its folder's permissions; the old sheet's owner and access list are not
// carried over, so these do nothing.
OsError keep_folder_owner(PermissionCopy*) {
  return os_ok;
}

OsError keep_folder_permissions(const PermissionCopy&) {
  return os_ok;
}

// The size of the program's image in memory, from its PE header.
uint32_t image_size() {
  auto read32 = [](const char* at) {
    uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
  };
  const char* pe_header = __ImageBase + read32(__ImageBase + 0x3C);
  // The signature "PE\0\0" (4 bytes) and the file header (20 bytes) come first; SizeOfImage
  // lies 56 bytes into the optional header.
  return read32(pe_header + 4 + 20 + 56);
}

}  // namespace

const OsCalls& native_os() {
  static constexpr OsCalls calls = {open_read,
                                    create_write,
                                    read_at,
                                    write_bytes,
                                    close_handle,
                                    move,
                                    facts_of_name,
                                    is_console,
                                    keep_folder_owner,
                                    keep_folder_permissions,
                                    keep_folder_permissions};
  return calls;
}

OsHandle standard_output_handle() {
  return reinterpret_cast<OsHandle>(GetStdHandle(std_output_handle));
}

OsHandle standard_error_handle() {
  return reinterpret_cast<OsHandle>(GetStdHandle(std_error_handle));
}

void prepare_process() {
  // A drive with no disk in it, or a broken network name, is reported as an error number like
  // any other failure instead of stopping the run with a message box.
  SetErrorMode(fail_critical_errors | no_open_file_error_box);
}

void exit_process(uint32_t code) {
  ExitProcess(code);
}

const char* command_line_string() {
  return GetCommandLineA();
}

bool is_program_address(uintptr_t address) {
  uintptr_t base = reinterpret_cast<uintptr_t>(__ImageBase);
  return address > base && address - base < image_size();
}

uint32_t printed_address(uintptr_t address) {
  if constexpr (sizeof address > 4) {
    // A 64-bit image lies above 4 GiB: its addresses are given from the image start, as on POSIX.
    return static_cast<uint32_t>(address - reinterpret_cast<uintptr_t>(__ImageBase));
  }
  return static_cast<uint32_t>(address);
}
