// The real side of the seam against the real file system. Both sides answer with Windows error
// numbers, so the same cases hold natively and for the Windows build under Wine.

#include "textio/os.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cstddef>
#endif

#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class RealOs : public testing::Test {
 protected:
  void SetUp() override {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    // Unique: other builds may run the same tests at the same time.
    folder_ = fs::temp_directory_path() / ("brenvik-os-" + std::string(test->name()) + "-" +
                                           std::to_string(std::random_device{}()));
    fs::remove_all(folder_);
    ASSERT_TRUE(fs::create_directories(folder_ / "sub"));
    std::ofstream(folder_ / "sub" / "sheet.cue", std::ios::binary) << "line\r\n";
    std::ofstream(folder_ / "sub" / "sheet.cue.bak", std::ios::binary) << "older";
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A name below the scratch folder, written with "/" as the user would.
  std::string name(const char* relative) const { return folder_.string() + "/" + relative; }

  fs::path folder_;
};

TEST_F(RealOs, OpeningForReadingFailsWithTheWindowsNumbers) {
  const struct {
    std::string name;
    OsError error;
  } cases[] = {
      {name("sub/missing.cue"), os_file_not_found},
      {name("nowhere/sheet.cue"), os_path_not_found},
      {name("sub"), os_access_denied},  // a folder is not a file
      {"", os_path_not_found},
  // Nor is a device: reading it could wait, or run, for ever.
#ifdef _WIN32
      {"NUL", os_access_denied},
#else
      {"/dev/null", os_access_denied},
      {"/dev/zero", os_access_denied},
#endif
  };
  for (const auto& c : cases) {
    OsHandle handle = 0;
    EXPECT_EQ(native_os().open_read(c.name.c_str(), &handle), c.error) << c.name;
  }
#ifdef _WIN32
  // The console: refused where the process has one (5); where it has none, it does not open.
  OsHandle console = 0;
  EXPECT_NE(native_os().open_read("CON", &console), os_ok);
#endif
}

TEST_F(RealOs, CreatedFilesHoldTheBytesWrittenAndReadBackToTheEnd) {
  OsHandle handle = 0;
  EXPECT_EQ(native_os().create_write(name("nowhere/new.cue").c_str(), &handle), os_path_not_found);
  ASSERT_EQ(native_os().create_write(name("sub/new.cue").c_str(), &handle), os_ok);
  EXPECT_FALSE(native_os().is_console(handle));
  const std::string bytes = "a\r\nb\x1a\r\r\n";
  uint32_t written = 0;
  EXPECT_EQ(native_os().write(handle, bytes.data(), bytes.size(), &written), os_ok);
  EXPECT_EQ(written, bytes.size());
  EXPECT_EQ(native_os().close(handle), os_ok);
  EXPECT_EQ(contents(folder_ / "sub" / "new.cue"), bytes);

  ASSERT_EQ(native_os().open_read(name("sub/new.cue").c_str(), &handle), os_ok);
  char buffer[64];
  uint32_t got = 0;
  EXPECT_EQ(native_os().read(handle, buffer, sizeof buffer, &got), os_ok);
  EXPECT_EQ(std::string(buffer, got), bytes);
  EXPECT_EQ(native_os().read(handle, buffer, sizeof buffer, &got), os_ok);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(native_os().close(handle), os_ok);
}

// Whatever stands at the name (another user may have put it there) is left as it is: a file is
// not emptied, a link is not followed, not even to a name where nothing stands yet.
TEST_F(RealOs, CreatingRefusesANameThatIsTaken) {
  std::vector<std::string> taken = {"sub/sheet.cue"};
#ifndef _WIN32
  fs::create_symlink("sheet.cue", folder_ / "sub" / "link.cue");
  fs::create_symlink("made-through-the-link", folder_ / "sub" / "dangling.cue");
  taken.push_back("sub/link.cue");
  taken.push_back("sub/dangling.cue");
#endif
  for (const std::string& relative : taken) {
    OsHandle handle = 0;
    EXPECT_EQ(native_os().create_write(name(relative.c_str()).c_str(), &handle), os_file_exists)
        << relative;
  }
  EXPECT_EQ(contents(folder_ / "sub" / "sheet.cue"), "line\r\n");
  EXPECT_FALSE(fs::exists(folder_ / "sub" / "made-through-the-link"));
}

TEST_F(RealOs, MovingRefusesATakenNameAndAFolder) {
  const struct {
    const char* from;
    const char* to;
    OsError error;
  } cases[] = {
      {"sub/sheet.cue", "sub/sheet.cue.bak", os_already_exists},
      {"sub", "sub.bak", os_access_denied},
      {"sub/missing.cue", "sub/missing.cue.bak", os_file_not_found},
      {"nowhere/sheet.cue", "nowhere/sheet.cue.bak", os_path_not_found},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(native_os().move(name(c.from).c_str(), name(c.to).c_str()), c.error) << c.from;
  }
  // A device is not a sheet: it is never renamed.
#ifdef _WIN32
  EXPECT_EQ(native_os().move("NUL", name("sub/nul.bak").c_str()), os_access_denied);
#else
  fs::create_symlink("/dev/null", folder_ / "sub" / "device.cue");
  EXPECT_EQ(native_os().move(name("sub/device.cue").c_str(), name("sub/device.cue.bak").c_str()),
            os_access_denied);
  EXPECT_TRUE(fs::is_symlink(folder_ / "sub" / "device.cue"));
#endif
  // Nothing moved.
  EXPECT_EQ(contents(folder_ / "sub" / "sheet.cue"), "line\r\n");
  EXPECT_EQ(contents(folder_ / "sub" / "sheet.cue.bak"), "older");
  EXPECT_FALSE(fs::exists(folder_ / "sub.bak"));
}

TEST_F(RealOs, MovingAFileTakesItToTheNewName) {
  ASSERT_EQ(native_os().move(name("sub/sheet.cue").c_str(), name("sub/sheet.cue.old").c_str()),
            os_ok);
  EXPECT_FALSE(fs::exists(folder_ / "sub" / "sheet.cue"));
  EXPECT_EQ(contents(folder_ / "sub" / "sheet.cue.old"), "line\r\n");
}

#ifdef __linux__

// The architecture the seccomp filter below expects its system call numbers in.
#if defined(__x86_64__)
constexpr uint32_t this_audit_arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr uint32_t this_audit_arch = AUDIT_ARCH_AARCH64;
#elif defined(__i386__)
constexpr uint32_t this_audit_arch = AUDIT_ARCH_I386;
#else
constexpr uint32_t this_audit_arch = 0;  // unknown here: the tests that need it skip
#endif

// What a child process reports when it could not refuse renameat2 (no seccomp here).
constexpr int no_seccomp = 255;

// Makes every later renameat2 of this process fail with `error`, as a kernel or a file system
// without RENAME_NOREPLACE does. Any other system call goes through.
bool refuse_renameat2(int error) {
  if (this_audit_arch == 0) return false;
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, this_audit_arch, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<uint32_t>(error) & 0xFFFF)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog filter = {static_cast<unsigned short>(std::size(program)), program};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// Moves `from` to `to` in a child process whose renameat2 fails with `error`; the move's answer,
// or no_seccomp.
int move_where_renameat2_fails(const std::string& from, const std::string& to, int error) {
  pid_t child = fork();
  if (child == 0) {
    if (!refuse_renameat2(error)) _exit(no_seccomp);
    _exit(static_cast<int>(native_os().move(from.c_str(), to.c_str())));
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Where the kernel or the file system has no RENAME_NOREPLACE, the move is a hard link and the
// removal of the old name: the file ends under the new name alone, and a taken name is still
// refused. Any other refusal of the rename is the answer itself, with nothing moved.
TEST_F(RealOs, WithoutRenameNoReplaceMovingLinksAndRemovesTheOldName) {
  const struct {
    const char* what;
    int rename_error;
    const char* to;
    int answer;
    bool moved;
  } cases[] = {
      {"no such flag", EINVAL, "sub/sheet.cue.old", os_ok, true},
      {"no renameat2", ENOSYS, "sub/sheet.cue.old", os_ok, true},
      {"not on this file system", ENOTSUP, "sub/sheet.cue.old", os_ok, true},
      {"no such flag, the name taken", EINVAL, "sub/sheet.cue.bak", os_already_exists, false},
      {"refused outright", EACCES, "sub/sheet.cue.old", os_access_denied, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int answer =
        move_where_renameat2_fails(name("sub/sheet.cue"), name(c.to), c.rename_error);
    if (answer == no_seccomp) GTEST_SKIP() << "no seccomp filter can refuse renameat2 here";
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(fs::exists(folder_ / "sub" / "sheet.cue"), !c.moved);
    if (c.moved) {
      EXPECT_EQ(contents(name(c.to)), "line\r\n");
      EXPECT_EQ(fs::hard_link_count(name(c.to)), 1u);
      // As it was, for the next case (the old name is gone unless the move failed to remove it).
      fs::remove(folder_ / "sub" / "sheet.cue");
      fs::rename(name(c.to), folder_ / "sub" / "sheet.cue");
    } else {
      EXPECT_EQ(contents(folder_ / "sub" / "sheet.cue"), "line\r\n");
      EXPECT_EQ(fs::hard_link_count(folder_ / "sub" / "sheet.cue"), 1u);
    }
    EXPECT_EQ(contents(folder_ / "sub" / "sheet.cue.bak"), "older");
  }
}

#endif

#ifndef _WIN32

// The new file, open for writing, and the old one, open for reading, as the run holds them.
class Permissions : public RealOs {
 protected:
  void SetUp() override {
    RealOs::SetUp();
    old_path_ = name("sub/sheet.cue.bak");
    new_path_ = name("sub/sheet.cue.new");
  }
  void TearDown() override {
    if (old_ != -1) native_os().close(old_);
    if (new_ != -1) native_os().close(new_);
    RealOs::TearDown();
  }
  void open_both() {
    ASSERT_EQ(native_os().open_read(old_path_.c_str(), &old_), os_ok);
    ASSERT_EQ(native_os().create_write(new_path_.c_str(), &new_), os_ok);
  }
  mode_t mode_of(const std::string& path) {
    struct stat info;
    EXPECT_EQ(stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
  }

  std::string old_path_, new_path_;
  OsHandle old_ = -1, new_ = -1;
};

TEST_F(Permissions, ANewFileIsItsOwnersAloneWhateverTheUmask) {
  mode_t before = umask(0);
  OsHandle handle = -1;
  EXPECT_EQ(native_os().create_write(new_path_.c_str(), &handle), os_ok);
  umask(before);
  EXPECT_EQ(mode_of(new_path_), 0600u);
  EXPECT_EQ(native_os().close(handle), os_ok);
}

TEST_F(Permissions, TheModeIsCopiedWithItsSetIdBitsWhileTheOwnerIsTheSame) {
  for (mode_t mode : {0644, 0400, 0777, 04755, 02750}) {
    SCOPED_TRACE(mode);
    chmod(old_path_.c_str(), mode);
    fs::remove(new_path_);
    open_both();
    EXPECT_EQ(native_os().copy_mode(old_, new_), os_ok);
    EXPECT_EQ(mode_of(new_path_), mode);
    native_os().close(old_);
    native_os().close(new_);
    old_ = new_ = -1;
  }
}

TEST_F(Permissions, TheOwnerIsGivenWhereThisProcessMayAndTheSetIdBitsGoWhereItIsNot) {
  if (geteuid() != 0) GTEST_SKIP() << "only root gives a file to another user";
  ASSERT_EQ(chown(old_path_.c_str(), 65534, 65534), 0);
  chmod(old_path_.c_str(), 06750);
  open_both();
  // The owner not given yet: the mode comes without set-user-ID and set-group-ID, and the group
  // it has may do no more than everybody else.
  EXPECT_EQ(native_os().copy_mode(old_, new_), os_ok);
  EXPECT_EQ(mode_of(new_path_), 0700u);
  chmod(old_path_.c_str(), 06754);
  EXPECT_EQ(native_os().copy_mode(old_, new_), os_ok);
  EXPECT_EQ(mode_of(new_path_), 0744u);
  chmod(old_path_.c_str(), 06750);
  EXPECT_EQ(native_os().copy_owner(old_, new_), os_ok);
  struct stat info;
  ASSERT_EQ(stat(new_path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
  EXPECT_EQ(native_os().copy_mode(old_, new_), os_ok);
  EXPECT_EQ(mode_of(new_path_), 06750u);
}

// An access list as the kernel keeps it: version 2, then (tag, permissions, id) for each entry.
std::string access_list(std::initializer_list<std::array<uint32_t, 3>> entries) {
  std::string bytes;
  auto put = [&bytes](uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
      bytes += static_cast<char>(value >> (8 * i));
  };
  put(2, 4);
  for (const auto& [tag, permissions, id] : entries) {
    put(tag, 2);
    put(permissions, 2);
    put(id, 4);
  }
  return bytes;
}

constexpr uint32_t user_obj = 1, user = 2, group_obj = 4, mask = 0x10, other = 0x20,
                   no_id = 0xFFFFFFFF;
constexpr const char* acl_name = "system.posix_acl_access";

std::string acl_of(const std::string& path) {
  char bytes[4096];
  ssize_t size = getxattr(path.c_str(), acl_name, bytes, sizeof bytes);
  return size < 0 ? "" : std::string(bytes, size);
}

TEST_F(Permissions, TheAccessListIsCopiedAsItIsAndNoneStaysNone) {
  const std::string list = access_list({{user_obj, 6, no_id},
                                        {user, 4, 65534},
                                        {group_obj, 4, no_id},
                                        {mask, 4, no_id},
                                        {other, 0, no_id}});
  if (setxattr(old_path_.c_str(), acl_name, list.data(), list.size(), 0) != 0) {
    GTEST_SKIP() << "this file system keeps no access lists";
  }
  open_both();
  EXPECT_EQ(native_os().copy_mode(old_, new_), os_ok);
  EXPECT_EQ(native_os().copy_acl(old_, new_), os_ok);
  EXPECT_EQ(acl_of(new_path_), list);
  EXPECT_EQ(mode_of(new_path_), 0640u);

  // Without a list the new file has none either, whatever it had taken from its folder.
  ASSERT_EQ(removexattr(old_path_.c_str(), acl_name), 0);
  EXPECT_EQ(native_os().copy_acl(old_, new_), os_ok);
  EXPECT_EQ(acl_of(new_path_), "");
  EXPECT_EQ(errno, ENODATA);
}

#endif

}  // namespace
