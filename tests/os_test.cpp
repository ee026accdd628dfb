// The real side of the seam against the real file system. Both sides answer with Windows error
// numbers, so the same cases hold natively and for the Windows build under Wine.

#include "textio/os.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <grp.h>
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
#include <string>

#include "testsupport/disk_files.h"

namespace {

namespace fs = std::filesystem;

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
    FileFacts facts;
    EXPECT_EQ(native_os().open_read(c.name.c_str(), &handle, &facts), c.error) << c.name;
  }
#ifdef _WIN32
  // The console: refused where the process has one (5); where it has none, it does not open.
  OsHandle console = 0;
  FileFacts facts;
  EXPECT_NE(native_os().open_read("CON", &console, &facts), os_ok);
#endif
}

TEST_F(RealOs, CreatedFilesHoldTheBytesWrittenAndReadBackToTheEnd) {
  OsHandle handle = 0;
  FileFacts created, opened;
  EXPECT_EQ(native_os().create_write(name("nowhere/new.cue").c_str(), &handle, &created),
            os_path_not_found);
  ASSERT_EQ(native_os().create_write(name("sub/new.cue").c_str(), &handle, &created), os_ok);
  EXPECT_FALSE(native_os().is_console(handle));
  EXPECT_EQ(created.size, 0u);
  const std::string bytes = "a\r\nb\x1a\r\r\n";
  uint32_t written = 0;
  EXPECT_EQ(native_os().write(handle, bytes.data(), bytes.size(), &written), os_ok);
  EXPECT_EQ(written, bytes.size());
  EXPECT_EQ(native_os().close(handle), os_ok);
  EXPECT_EQ(read_file(folder_ / "sub" / "new.cue"), bytes);

  ASSERT_EQ(native_os().open_read(name("sub/new.cue").c_str(), &handle, &opened), os_ok);
  EXPECT_EQ(opened.size, bytes.size());
  EXPECT_EQ(opened.volume, created.volume);
  EXPECT_EQ(opened.index, created.index);
  char buffer[64];
  uint32_t got = 0;
  EXPECT_EQ(native_os().read_at(handle, 0, buffer, sizeof buffer, &got), os_ok);
  EXPECT_EQ(std::string(buffer, got), bytes);
  EXPECT_EQ(native_os().read_at(handle, bytes.size(), buffer, sizeof buffer, &got), os_ok);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(native_os().close(handle), os_ok);
}

// Every read says where it starts: none moves another, and reading past the end is no failure.
TEST_F(RealOs, ReadsAtAnOffsetTakeTheBytesFromThere) {
  std::ofstream(folder_ / "sub" / "digits", std::ios::binary) << "0123456789";
  OsHandle handle = 0;
  FileFacts facts;
  ASSERT_EQ(native_os().open_read(name("sub/digits").c_str(), &handle, &facts), os_ok);
  EXPECT_EQ(facts.size, 10u);
  const struct {
    const char* what;
    uint64_t offset;
    uint32_t size;
    std::string bytes;
  } cases[] = {
      {"from the start", 0, 4, "0123"}, {"from the middle", 3, 4, "3456"},
      {"the start again", 0, 2, "01"},  {"up to the end", 7, 64, "789"},
      {"the last byte", 9, 1, "9"},     {"at the end", 10, 64, ""},
      {"past the end", 1000, 64, ""},   {"past 4 GiB", uint64_t{5} << 32, 64, ""},
      {"nothing asked", 2, 0, ""},
  };
  for (const auto& c : cases) {
    char buffer[64];
    uint32_t got = 99;
    EXPECT_EQ(native_os().read_at(handle, c.offset, buffer, c.size, &got), os_ok) << c.what;
    EXPECT_EQ(std::string(buffer, got), c.bytes) << c.what;
  }
  EXPECT_EQ(native_os().close(handle), os_ok);
}

// The same volume and index is the same file: two opens of one file agree, two files do not,
// and a name's facts are those of the file it stands for.
TEST_F(RealOs, FactsTellOneFileFromAnother) {
  OsHandle first = 0, second = 0, other = 0;
  FileFacts first_facts, second_facts, other_facts, named;
  ASSERT_EQ(native_os().open_read(name("sub/sheet.cue").c_str(), &first, &first_facts), os_ok);
  ASSERT_EQ(native_os().open_read(name("sub/sheet.cue").c_str(), &second, &second_facts), os_ok);
  ASSERT_EQ(native_os().open_read(name("sub/sheet.cue.bak").c_str(), &other, &other_facts), os_ok);
  EXPECT_EQ(first_facts.volume, second_facts.volume);
  EXPECT_EQ(first_facts.index, second_facts.index);
  EXPECT_EQ(first_facts.size, 6u);
  EXPECT_EQ(other_facts.size, 5u);
  EXPECT_EQ(first_facts.volume, other_facts.volume);  // one folder
  EXPECT_NE(first_facts.index, other_facts.index);
  ASSERT_EQ(native_os().facts_of_name(name("sub/sheet.cue").c_str(), &named), os_ok);
  EXPECT_EQ(named.volume, first_facts.volume);
  EXPECT_EQ(named.index, first_facts.index);
  EXPECT_EQ(named.size, 6u);
  for (OsHandle handle : {first, second, other})
    EXPECT_EQ(native_os().close(handle), os_ok);
}

TEST_F(RealOs, FactsOfANameFailWithTheNumbersOfAnOpen) {
  const struct {
    const char* what;
    std::string name;
    OsError error;
  } cases[] = {
      {"a missing file", name("sub/missing.cue"), os_file_not_found},
      {"a missing folder", name("nowhere/sheet.cue"), os_path_not_found},
      {"an empty name", "", os_path_not_found},
  };
  for (const auto& c : cases) {
    FileFacts facts;
    EXPECT_EQ(native_os().facts_of_name(c.name.c_str(), &facts), c.error) << c.what;
  }
  // A folder is something: it has facts, though it is never opened for reading.
  FileFacts folder, sheet;
  EXPECT_EQ(native_os().facts_of_name(name("sub").c_str(), &folder), os_ok);
  EXPECT_EQ(native_os().facts_of_name(name("sub/sheet.cue").c_str(), &sheet), os_ok);
  EXPECT_NE(folder.index, sheet.index);
}

// The run renames the sheet it holds open: the rename works, the handle still reads the file
// under its new name, and the new name's facts are the handle's.
TEST_F(RealOs, AFileHeldOpenCanBeMovedAndIsStillReadThroughItsHandle) {
  OsHandle handle = 0;
  FileFacts held, moved;
  ASSERT_EQ(native_os().open_read(name("sub/sheet.cue").c_str(), &handle, &held), os_ok);
  ASSERT_EQ(native_os().move(name("sub/sheet.cue").c_str(), name("sub/sheet.cue.old").c_str()),
            os_ok);
  EXPECT_FALSE(fs::exists(folder_ / "sub" / "sheet.cue"));
  char buffer[16];
  uint32_t got = 0;
  EXPECT_EQ(native_os().read_at(handle, 0, buffer, sizeof buffer, &got), os_ok);
  EXPECT_EQ(std::string(buffer, got), "line\r\n");
  ASSERT_EQ(native_os().facts_of_name(name("sub/sheet.cue.old").c_str(), &moved), os_ok);
  EXPECT_EQ(moved.volume, held.volume);
  EXPECT_EQ(moved.index, held.index);
  FileFacts gone;
  EXPECT_EQ(native_os().facts_of_name(name("sub/sheet.cue").c_str(), &gone), os_file_not_found);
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
    FileFacts facts;
    EXPECT_EQ(native_os().create_write(name(relative.c_str()).c_str(), &handle, &facts),
              os_file_exists)
        << relative;
  }
  EXPECT_EQ(read_file(folder_ / "sub" / "sheet.cue"), "line\r\n");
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
  EXPECT_EQ(read_file(folder_ / "sub" / "sheet.cue"), "line\r\n");
  EXPECT_EQ(read_file(folder_ / "sub" / "sheet.cue.bak"), "older");
  EXPECT_FALSE(fs::exists(folder_ / "sub.bak"));
}

TEST_F(RealOs, MovingAFileTakesItToTheNewName) {
  ASSERT_EQ(native_os().move(name("sub/sheet.cue").c_str(), name("sub/sheet.cue.old").c_str()),
            os_ok);
  EXPECT_FALSE(fs::exists(folder_ / "sub" / "sheet.cue"));
  EXPECT_EQ(read_file(folder_ / "sub" / "sheet.cue.old"), "line\r\n");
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
      EXPECT_EQ(read_file(name(c.to)), "line\r\n");
      EXPECT_EQ(fs::hard_link_count(name(c.to)), 1u);
      // As it was, for the next case (the old name is gone unless the move failed to remove it).
      fs::remove(folder_ / "sub" / "sheet.cue");
      fs::rename(name(c.to), folder_ / "sub" / "sheet.cue");
    } else {
      EXPECT_EQ(read_file(folder_ / "sub" / "sheet.cue"), "line\r\n");
      EXPECT_EQ(fs::hard_link_count(folder_ / "sub" / "sheet.cue"), 1u);
    }
    EXPECT_EQ(read_file(folder_ / "sub" / "sheet.cue.bak"), "older");
  }
}

#endif

#ifndef _WIN32

TEST_F(RealOs, FactsOfANameFollowASymbolicLinkAsAnOpenDoes) {
  fs::create_symlink("sheet.cue", folder_ / "sub" / "link.cue");
  fs::create_symlink("missing.cue", folder_ / "sub" / "dangling.cue");
  OsHandle handle = 0;
  FileFacts opened, named, target;
  ASSERT_EQ(native_os().open_read(name("sub/link.cue").c_str(), &handle, &opened), os_ok);
  EXPECT_EQ(native_os().close(handle), os_ok);
  ASSERT_EQ(native_os().facts_of_name(name("sub/link.cue").c_str(), &named), os_ok);
  ASSERT_EQ(native_os().facts_of_name(name("sub/sheet.cue").c_str(), &target), os_ok);
  EXPECT_EQ(named.index, target.index);
  EXPECT_EQ(opened.index, target.index);
  EXPECT_EQ(named.size, 6u);  // the file's, not the link's
  EXPECT_EQ(native_os().facts_of_name(name("sub/dangling.cue").c_str(), &named), os_file_not_found);
}

// Answers open_read's verdict on `path` from a child process, which a pipe's wait for a writer
// would hold; -1 when it did not end by itself in time (it waited).
int open_read_in_child(const std::string& path) {
  pid_t child = fork();
  if (child == 0) {
    alarm(20);  // a guard against waiting for ever, not a measure of time
    OsHandle handle = 0;
    FileFacts facts;
    _exit(static_cast<int>(native_os().open_read(path.c_str(), &handle, &facts)));
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// What is not a regular file is refused by the handle's own status, and is never waited on: a
// named pipe without a writer, directly or through a link, a folder, a device.
TEST_F(RealOs, WhatIsNotARegularFileIsRefusedWithoutWaiting) {
  ASSERT_EQ(mkfifo(name("sub/pipe").c_str(), 0600), 0);
  fs::create_symlink("pipe", folder_ / "sub" / "pipe-link.cue");
  fs::create_symlink("/dev/zero", folder_ / "sub" / "device-link.cue");
  const struct {
    const char* what;
    std::string path;
  } cases[] = {
      {"a named pipe", name("sub/pipe")},
      {"a link to a named pipe", name("sub/pipe-link.cue")},
      {"a folder", name("sub")},
      {"a link to a device", name("sub/device-link.cue")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(open_read_in_child(c.path), static_cast<int>(os_access_denied)) << c.what;
}

// The new file, open for writing, and the old one, open for reading, as the run holds them, with
// the facts their opens gave.
class Permissions : public RealOs {
 protected:
  void SetUp() override {
    RealOs::SetUp();
    old_path_ = name("sub/sheet.cue.bak");
    new_path_ = name("sub/sheet.cue.new");
  }
  void TearDown() override {
    if (copy_.from != -1) native_os().close(copy_.from);
    if (copy_.to != -1) native_os().close(copy_.to);
    RealOs::TearDown();
  }
  void open_both() {
    ASSERT_EQ(native_os().open_read(old_path_.c_str(), &copy_.from, &copy_.old_file), os_ok);
    ASSERT_EQ(native_os().create_write(new_path_.c_str(), &copy_.to, &copy_.new_file), os_ok);
  }
  void close_both() {
    native_os().close(copy_.from);
    native_os().close(copy_.to);
    copy_ = {-1, -1, {}, {}};
  }
  mode_t mode_of(const std::string& path) {
    struct stat info;
    EXPECT_EQ(stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
  }

  std::string old_path_, new_path_;
  PermissionCopy copy_ = {-1, -1, {}, {}};
};

TEST_F(Permissions, ANewFileIsItsOwnersAloneWhateverTheUmask) {
  mode_t before = umask(0);
  OsHandle handle = -1;
  FileFacts facts;
  EXPECT_EQ(native_os().create_write(new_path_.c_str(), &handle, &facts), os_ok);
  umask(before);
  EXPECT_EQ(mode_of(new_path_), 0600u);
  EXPECT_EQ(facts.mode, 0600u);
  EXPECT_EQ(facts.owner, geteuid());
  EXPECT_EQ(native_os().close(handle), os_ok);
}

TEST_F(Permissions, TheFactsOfAnOpenHoldTheOwnerGroupAndMode) {
  chmod(old_path_.c_str(), 02751);
  open_both();
  struct stat info;
  ASSERT_EQ(stat(old_path_.c_str(), &info), 0);
  EXPECT_EQ(copy_.old_file.owner, info.st_uid);
  EXPECT_EQ(copy_.old_file.group, info.st_gid);
  EXPECT_EQ(copy_.old_file.mode, 02751u);
  ASSERT_EQ(stat(new_path_.c_str(), &info), 0);
  EXPECT_EQ(copy_.new_file.owner, info.st_uid);
  EXPECT_EQ(copy_.new_file.group, info.st_gid);
}

TEST_F(Permissions, TheModeIsCopiedWithItsSetIdBitsWhileTheOwnerIsTheSame) {
  for (mode_t mode : {0644, 0400, 0777, 04755, 02750}) {
    SCOPED_TRACE(mode);
    chmod(old_path_.c_str(), mode);
    fs::remove(new_path_);
    open_both();
    EXPECT_EQ(native_os().copy_owner(&copy_), os_ok);
    EXPECT_EQ(native_os().copy_mode(copy_), os_ok);
    EXPECT_EQ(mode_of(new_path_), mode);
    close_both();
  }
}

TEST_F(Permissions, TheOwnerIsGivenWhereThisProcessMayAndTheSetIdBitsGoWhereItIsNot) {
  if (geteuid() != 0) GTEST_SKIP() << "only root gives a file to another user";
  ASSERT_EQ(chown(old_path_.c_str(), 65534, 65534), 0);
  chmod(old_path_.c_str(), 06750);
  open_both();
  // The owner not given yet: the mode comes without set-user-ID and set-group-ID, and the group
  // it has may do no more than everybody else.
  EXPECT_EQ(native_os().copy_mode(copy_), os_ok);
  EXPECT_EQ(mode_of(new_path_), 0700u);
  copy_.old_file.mode = 06754;  // as an open of the old file would find it after a chmod
  EXPECT_EQ(native_os().copy_mode(copy_), os_ok);
  EXPECT_EQ(mode_of(new_path_), 0744u);
  copy_.old_file.mode = 06750;
  EXPECT_EQ(native_os().copy_owner(&copy_), os_ok);
  struct stat info;
  ASSERT_EQ(stat(new_path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
  // What the new file now has is noted for the steps after it: they do not ask again.
  EXPECT_EQ(copy_.new_file.owner, 65534u);
  EXPECT_EQ(copy_.new_file.group, 65534u);
  EXPECT_EQ(native_os().copy_mode(copy_), os_ok);
  EXPECT_EQ(mode_of(new_path_), 06750u);
}

// What the steps do for a user who may not give the new file the old one's owner, nor its group
// where they do not belong to it: 0 when all is as it should be, else the number of the check
// that failed. Where the old file is this user's own, it is taken for somebody else's.
int steps_where_the_owner_is_refused(const std::string& old_path, const std::string& new_path,
                                     bool own_old_file) {
  PermissionCopy copy;
  if (native_os().open_read(old_path.c_str(), &copy.from, &copy.old_file) != os_ok) return 1;
  if (native_os().create_write(new_path.c_str(), &copy.to, &copy.new_file) != os_ok) return 2;
  if (own_old_file) copy.old_file.owner = copy.new_file.owner + 1;
  const FileFacts before = copy.new_file;
  if (native_os().copy_owner(&copy) == os_ok) return 3;
  // The facts stay those of the file as it is.
  if (copy.new_file.owner != before.owner || copy.new_file.group != before.group) return 4;
  struct stat info;
  if (fstat(static_cast<int>(copy.to), &info) != 0) return 5;
  if (info.st_uid != before.owner || info.st_gid != before.group) return 6;
  if (native_os().copy_mode(copy) != os_ok) return 7;
  if (fstat(static_cast<int>(copy.to), &info) != 0) return 8;
  // No set-user-ID under another owner; under another group, the group may do no more than
  // everybody else.
  const mode_t expected = copy.old_file.group == before.group ? 0754 : 0744;
  if ((info.st_mode & 07777) != expected) return 9;
  return 0;
}

TEST_F(Permissions, ARefusedOwnerLeavesTheNewFilesFactsAsTheFileIs) {
  chmod(old_path_.c_str(), 04754);
  // Root is given every owner: the steps then run as nobody, on root's file.
  const bool as_nobody = geteuid() == 0;
  if (as_nobody) fs::permissions(folder_ / "sub", fs::perms::all);
  constexpr int no_nobody = 90;
  pid_t child = fork();
  if (child == 0) {
    if (as_nobody && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(no_nobody);
    }
    _exit(steps_where_the_owner_is_refused(old_path_, new_path_, !as_nobody));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == no_nobody) GTEST_SKIP() << "this process cannot become nobody";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the check that failed";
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
  EXPECT_EQ(native_os().copy_mode(copy_), os_ok);
  EXPECT_EQ(native_os().copy_acl(copy_), os_ok);
  EXPECT_EQ(acl_of(new_path_), list);
  EXPECT_EQ(mode_of(new_path_), 0640u);

  // Without a list the new file has none either, whatever it had taken from its folder.
  ASSERT_EQ(removexattr(old_path_.c_str(), acl_name), 0);
  EXPECT_EQ(native_os().copy_acl(copy_), os_ok);
  EXPECT_EQ(acl_of(new_path_), "");
  EXPECT_EQ(errno, ENODATA);
}

#endif

}  // namespace
