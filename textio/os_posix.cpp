// The POSIX side of the seam. Errors come back as the Windows error numbers the tool was made
// with, so that a missing file is 2, a missing folder 3 and a refused rename 5 here as well.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "textio/os.h"

extern "C" const char __ehdr_start[];  // the first byte of the program's image (GNU ld, lld)
extern "C" const char _etext[];        // the end of its code

namespace {

// Linux says ENOENT both for a missing file and for a missing folder on its path; Windows tells
// them apart, and so do we, by looking at the folder the name lies in.
OsError missing_name_error(const char* name) {
  if (*name == 0) return os_path_not_found;  // Windows' answer for an empty name
  const char* last_slash = std::strrchr(name, '/');
  if (last_slash == nullptr) return os_file_not_found;
  char folder[4096];
  size_t length = static_cast<size_t>(last_slash - name);
  if (length == 0) return os_file_not_found;  // in the root folder, which exists
  if (length >= sizeof folder) return os_path_not_found;
  std::memcpy(folder, name, length);
  folder[length] = 0;
  struct stat info;
  if (stat(folder, &info) != 0 || !S_ISDIR(info.st_mode)) return os_path_not_found;
  return os_file_not_found;
}

OsError error_from_errno(int number, const char* name = nullptr) {
  switch (number) {
    case 0:
      return os_gen_failure;  // a call that failed without saying why
    case ENOENT:
      return name != nullptr ? missing_name_error(name) : os_file_not_found;
    case ENOTDIR:
    case ELOOP:
      return os_path_not_found;
    case EACCES:
    case EPERM:
    case EISDIR:
      return os_access_denied;
    case EMFILE:
    case ENFILE:
      return os_too_many_open_files;
    case EBADF:
      return os_invalid_handle;
    case ENOMEM:
      return os_not_enough_memory;
    case EXDEV:
      return os_not_same_device;
    case EROFS:
      return os_write_protect;
    case EBUSY:
    case ETXTBSY:
      return os_sharing_violation;  // in use by another process
    case EINVAL:
      return os_invalid_parameter;
    case EPIPE:
      return os_broken_pipe;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // past the process's file size limit: no more room, as far as the run can tell
      return os_disk_full;
    case ENOTEMPTY:
      return os_dir_not_empty;
    case EEXIST:
      return os_already_exists;
    case ENAMETOOLONG:
      return os_filename_too_long;
    case ENOTSUP:
      return os_not_supported;
    default:
      return os_gen_failure;
  }
}

constexpr unsigned rename_noreplace = 1;  // RENAME_NOREPLACE of <linux/fs.h>

bool is_regular_file(const struct stat& info) {
  return S_ISREG(info.st_mode);
}

void fill_facts(const struct stat& info, FileFacts* facts) {
  facts->volume = static_cast<uint64_t>(info.st_dev);
  facts->index = static_cast<uint64_t>(info.st_ino);
  facts->size = info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0;
  facts->owner = static_cast<uint32_t>(info.st_uid);
  facts->group = static_cast<uint32_t>(info.st_gid);
  facts->mode = static_cast<uint32_t>(info.st_mode & 07777);
}

// No handle is opened close-on-exec: the process runs no other program, and the flag would cost
// a call per open where the C library sets it after the open (musl).
OsError open_read(const char* name, OsHandle* handle, FileFacts* facts) {
  // Without O_NONBLOCK, opening a named pipe waits for a writer, possibly for ever; O_NOCTTY keeps
  // a terminal from becoming the process's own. On the regular file that alone is kept they
  // change nothing: reads of it wait as reads do. What was opened is decided by the handle's own
  // status, which is also the file's facts: the name is not asked first, as it may change
  // between that question and the open.
  int fd = open(name, O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return error_from_errno(errno, name);
  // Windows will not open a folder as a file; neither do we, nor a named pipe, a socket or a
  // device, whose reads could wait or run for ever.
  struct stat info;
  if (fstat(fd, &info) != 0 || !is_regular_file(info)) {
    close(fd);
    return os_access_denied;
  }
  fill_facts(info, facts);
  *handle = fd;
  return os_ok;
}

OsError create_write(const char* name, OsHandle* handle, FileFacts* facts) {
  // Only where nothing stands: whatever took the name meanwhile (a file, or a symbolic link to
  // one) is neither followed nor emptied. Nobody else may read the file until it has the old
  // sheet's permissions.
  int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY, 0600);
  if (fd < 0) return errno == EEXIST ? os_file_exists : error_from_errno(errno, name);
  // Its owner and group: the folder's group may be given to it rather than this process's.
  struct stat info;
  if (fstat(fd, &info) != 0) {
    // Not removed: by now the name may stand for somebody else's file.
    OsError error = error_from_errno(errno);
    close(fd);
    return error;
  }
  fill_facts(info, facts);
  *handle = fd;
  return os_ok;
}

OsError read_at(OsHandle handle, uint64_t offset, char* buffer, uint32_t size, uint32_t* got) {
  ssize_t count;
  do {
    count = pread(static_cast<int>(handle), buffer, size, static_cast<off_t>(offset));
  } while (count < 0 && errno == EINTR);
  *got = count > 0 ? static_cast<uint32_t>(count) : 0;
  return count < 0 ? error_from_errno(errno) : os_ok;
}

OsError write_bytes(OsHandle handle, const char* bytes, uint32_t size, uint32_t* written) {
  uint32_t done = 0;
  while (done < size) {
    ssize_t count = write(static_cast<int>(handle), bytes + done, size - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      *written = done;
      return error_from_errno(count < 0 ? errno : ENOSPC);
    }
    done += static_cast<uint32_t>(count);
  }
  *written = done;
  return os_ok;
}

OsError close_handle(OsHandle handle) {
  return close(static_cast<int>(handle)) == 0 ? os_ok : error_from_errno(errno);
}

OsError move(const char* from, const char* to) {
  // Only a regular file is moved: renaming a folder to a backup name would leave an empty file
  // where the folder was.
  struct stat info;
  if (lstat(from, &info) != 0) return error_from_errno(errno, from);
  if (S_ISLNK(info.st_mode) && stat(from, &info) != 0) return error_from_errno(errno, from);
  if (!S_ISREG(info.st_mode)) return os_access_denied;
  // The target must not be overwritten, not even by a file that appears meanwhile: the kernel
  // refuses an existing name in the same step. A file system without that flag gets a hard
  // link, which refuses an existing name as well, and the old name is then removed.
  // Through syscall(), as not every C library has a renameat2() of its own (musl before 1.2.5).
  if (syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, rename_noreplace) == 0) return os_ok;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return error_from_errno(errno, to);
  if (link(from, to) != 0) return error_from_errno(errno, to);
  if (unlink(from) != 0) {
    int number = errno;
    unlink(to);
    return error_from_errno(number, from);
  }
  return os_ok;
}

OsError facts_of_name(const char* name, FileFacts* facts) {
  struct stat info;
  if (stat(name, &info) != 0) return error_from_errno(errno, name);
  fill_facts(info, facts);
  return os_ok;
}

bool is_console(OsHandle handle) {
  return isatty(static_cast<int>(handle)) == 1;
}

bool same_owner(const FileFacts& old_file, const FileFacts& new_file) {
  return old_file.owner == new_file.owner && old_file.group == new_file.group;
}

OsError copy_owner(PermissionCopy* copy) {
  const FileFacts& old_file = copy->old_file;
  FileFacts& new_file = copy->new_file;
  if (same_owner(old_file, new_file)) return os_ok;
  int fd = static_cast<int>(copy->to);
  uid_t owner = static_cast<uid_t>(old_file.owner);
  gid_t group = static_cast<gid_t>(old_file.group);
  if (fchown(fd, owner, group) == 0) {
    new_file.owner = old_file.owner;
    new_file.group = old_file.group;
    return os_ok;
  }
  // Only root gives a file away; a user may still give it a group of their own.
  int number = errno;
  if (old_file.group != new_file.group && fchown(fd, static_cast<uid_t>(-1), group) == 0) {
    new_file.group = old_file.group;
  }
  return error_from_errno(number);
}

OsError copy_mode(const PermissionCopy& copy) {
  const FileFacts& old_file = copy.old_file;
  const FileFacts& new_file = copy.new_file;
  mode_t bits = static_cast<mode_t>(old_file.mode & 07777);
  // Set-user-ID and set-group-ID would run the sheet as somebody it was never given to.
  if (!same_owner(old_file, new_file)) bits &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
  // A group the sheet could not be given would gain what the old group had: here it may do no
  // more than everybody else may.
  if (old_file.group != new_file.group) {
    mode_t group = bits & S_IRWXG & ((bits & S_IRWXO) << 3);
    bits = (bits & ~static_cast<mode_t>(S_IRWXG)) | group;
  }
  return fchmod(static_cast<int>(copy.to), bits) == 0 ? os_ok : error_from_errno(errno);
}

constexpr const char* access_acl = "system.posix_acl_access";
char acl_bytes[65536];  // the most an extended attribute holds on Linux

// Takes away an access list the new file may have taken from its folder's default list, so that
// its mode alone says who may use it.
OsError remove_acl(int fd) {
  if (fremovexattr(fd, access_acl) == 0 || errno == ENODATA || errno == ENOTSUP) return os_ok;
  return error_from_errno(errno);
}

OsError copy_acl(const PermissionCopy& copy) {
  int fd = static_cast<int>(copy.to);
  // The list's group entry is for the file's own group: under another group it would give that
  // group what the old one had. Such a sheet keeps its mode alone.
  if (copy.old_file.group != copy.new_file.group) return remove_acl(fd);
  ssize_t size = fgetxattr(static_cast<int>(copy.from), access_acl, acl_bytes, sizeof acl_bytes);
  if (size >= 0) {
    return fsetxattr(fd, access_acl, acl_bytes, static_cast<size_t>(size), 0) == 0
               ? os_ok
               : error_from_errno(errno);
  }
  if (errno == ENOTSUP) return os_ok;  // a file system without access control lists
  if (errno != ENODATA) return error_from_errno(errno);
  // The old sheet has none: the new one grants what the old one did and no more.
  return remove_acl(fd);
}

}  // namespace

const OsCalls& native_os() {
  static constexpr OsCalls calls = {open_read,    create_write, read_at,       write_bytes,
                                    close_handle, move,         facts_of_name, is_console,
                                    copy_owner,   copy_mode,    copy_acl};
  return calls;
}

OsHandle standard_output_handle() {
  return STDOUT_FILENO;
}

OsHandle standard_error_handle() {
  return STDERR_FILENO;
}

void prepare_process() {
  signal(SIGPIPE, SIG_IGN);
  // Past the file size limit a write then fails (EFBIG) and is reported like a full disk.
  signal(SIGXFSZ, SIG_IGN);
}

void exit_process(uint32_t code) {
  _exit(static_cast<int>(code));
}

const char* command_line_string() {
  return nullptr;  // the shell has split the command line already: main's vector is it
}

bool is_program_address(uintptr_t address) {
  return address > reinterpret_cast<uintptr_t>(__ehdr_start) &&
         address <= reinterpret_cast<uintptr_t>(_etext);
}

uint32_t printed_address(uintptr_t address) {
  return static_cast<uint32_t>(address - reinterpret_cast<uintptr_t>(__ehdr_start));
}
