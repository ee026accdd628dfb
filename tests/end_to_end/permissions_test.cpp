// Other people's files: the new sheet takes the old one's mode under any umask, its owner and
// group where the user may give them, never a set-ID bit that would now name someone else, and
// its access list, where the file system keeps one. POSIX only: a new Windows file takes its
// folder's permissions, so each case is skipped for the Windows program.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "harness.h"

namespace end_to_end {
namespace {

struct Owner {
  uid_t user;
  gid_t group;
  bool operator==(const Owner&) const = default;
};

Owner owner_of(const std::string& path) {
  struct stat info;
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return {info.st_uid, info.st_gid};
}

std::string octal(unsigned mode) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04o", mode);
  return digits;
}

void PrintTo(const Owner& owner, std::ostream* out) {
  *out << owner.user << ":" << owner.group;
}

constexpr Owner nobody = {65534, 65534};
const Files retitled_files = {
    {"a.cue", retitled}, {"a.cue.bak", sheet}, {"freedb.txt", track_list}};

// A complete run: the four OK lines, exit code 0, the sheet retitled and the old one its backup.
void expect_retitled(const ToolRun& run, const Scratch& scratch) {
  EXPECT_EQ(run.output, all_ok);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(scratch.files(), retitled_files);
}

// The new sheet gets the old one's permission bits, whatever the umask: a private sheet stays
// private, a read-only one read-only.
TEST_F(EndToEnd, TheOldSheetsModeIsKeptUnderAnyUmask) {
  if (windows_program) GTEST_SKIP() << "a new Windows file takes its folder's permissions";
  const bool as_nobody_too = geteuid() == 0 && can_drop_privileges() && settings.launcher.empty();
  for (mode_t mode : {0600, 0640, 0444}) {
    for (int mask : {022, 000}) {
      for (bool as_nobody : {false, true}) {
        if (as_nobody && !as_nobody_too) continue;
        SCOPED_TRACE("mode " + octal(mode) + ", umask " + octal(mask) +
                     (as_nobody ? ", nobody's sheet run by nobody" : ""));
        Scratch scratch({{"a.cue", sheet}, {"freedb.txt", track_list}});
        const std::string sheet_path = scratch.path() + "/a.cue";
        chmod(sheet_path.c_str(), mode);
        RunOptions options;
        options.umask = mask;
        if (as_nobody) {
          chmod(scratch.path().c_str(), 0777);
          ASSERT_EQ(chown(sheet_path.c_str(), nobody.user, nobody.group), 0);
          options.unprivileged = true;
        }
        const Owner old_owner = owner_of(sheet_path);
        ToolRun run = scratch.run_with(tool, {"a.cue"}, options);
        expect_retitled(run, scratch);
        EXPECT_EQ(mode_of(sheet_path), mode);
        EXPECT_EQ(mode_of(sheet_path + ".bak"), mode);
        EXPECT_EQ(owner_of(sheet_path), old_owner);
      }
    }
  }
}

// Root may give the new sheet away: another user's sheet stays theirs, set-user-ID and all.
TEST_F(EndToEnd, AsRootAnotherUsersSheetKeepsItsOwnerAndGroup) {
  if (windows_program) GTEST_SKIP() << "a new Windows file takes its folder's permissions";
  if (geteuid() != 0) GTEST_SKIP() << "only root gives a file to another user";
  for (mode_t mode : {0640, 04750}) {
    SCOPED_TRACE("mode " + octal(mode));
    Scratch scratch({{"a.cue", sheet}, {"freedb.txt", track_list}});
    const std::string sheet_path = scratch.path() + "/a.cue";
    ASSERT_EQ(chown(sheet_path.c_str(), nobody.user, nobody.group), 0);
    chmod(sheet_path.c_str(), mode);
    ToolRun run = scratch.run(tool, {"a.cue"});
    expect_retitled(run, scratch);
    EXPECT_EQ(owner_of(sheet_path), nobody);
    EXPECT_EQ(mode_of(sheet_path), mode);
    EXPECT_EQ(owner_of(sheet_path + ".bak"), nobody);
  }
}

// A user who cannot give the sheet to its owner still gives it its group where they belong to
// it; the set-user-ID bit, which would now name them, goes.
TEST_F(EndToEnd, ASheetThatCannotBeGivenToItsOwnerKeepsTheGroupItMayAndNoSetId) {
  if (windows_program) GTEST_SKIP() << "a new Windows file takes its folder's permissions";
  if (geteuid() != 0 || !can_drop_privileges()) GTEST_SKIP() << "needs root, to run as another";
  const gid_t users = 100;
  const struct {
    const char* what;
    mode_t mode;
    Owner owner;
    int extra_group;  // of the user who runs the tool
    mode_t new_mode;
    Owner new_owner;
  } cases[] = {
      {"root's sheet, which others may write", 04646, {0, 0}, -1, 0646, nobody},
      {"root's sheet of a group the user is in", 04660, {0, users}, users, 0660, {65534, users}},
      // The user's own group must not gain what the sheet's group had.
      {"a sheet of a group the user is not in", 0674, {0, users}, -1, 0644, nobody},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch({{"a.cue", sheet}, {"freedb.txt", track_list}});
    chmod(scratch.path().c_str(), 0777);
    const std::string sheet_path = scratch.path() + "/a.cue";
    ASSERT_EQ(chown(sheet_path.c_str(), c.owner.user, c.owner.group), 0);
    chmod(sheet_path.c_str(), c.mode);
    RunOptions options;
    options.unprivileged = true;
    options.unprivileged_group = c.extra_group;
    ToolRun run = scratch.run_with(tool, {"a.cue"}, options);
    expect_retitled(run, scratch);
    EXPECT_EQ(owner_of(sheet_path), c.new_owner);
    EXPECT_EQ(mode_of(sheet_path), c.new_mode);
    EXPECT_EQ(owner_of(sheet_path + ".bak"), c.owner);
    EXPECT_EQ(mode_of(sheet_path + ".bak"), c.mode);
  }
}

// Even root may be refused the owner (a file system that keeps none, or one that maps it): the
// new sheet is then root's, and must not run as root what was to run as its owner.
TEST_F(EndToEnd, ARefusedOwnerTakesTheSetIdBitsWithIt) {
  if (faults_tool.empty()) GTEST_SKIP() << "no --faults-tool";
  if (windows_program) GTEST_SKIP() << "a new Windows file takes its folder's permissions";
  if (geteuid() != 0) GTEST_SKIP() << "only root gives a file to another user";
  Scratch scratch({{"a.cue", sheet}, {"freedb.txt", track_list}});
  const std::string sheet_path = scratch.path() + "/a.cue";
  ASSERT_EQ(chown(sheet_path.c_str(), nobody.user, nobody.group), 0);
  chmod(sheet_path.c_str(), 06750);
  ToolRun run = scratch.run(faults_tool, {"a.cue"}, "copy_owner:1:5");
  expect_retitled(run, scratch);
  EXPECT_EQ(owner_of(sheet_path), (Owner{0, 0}));
  // Nor may root's group do more than everybody else on the old sheet.
  EXPECT_EQ(mode_of(sheet_path), 0700u);
  EXPECT_EQ(mode_of(sheet_path + ".bak"), 06750u);
}

// The access control list as the file system keeps it; nullopt when the file has none.
std::optional<std::string> access_list_of(const std::string& path) {
  char bytes[65536];
  ssize_t size = getxattr(path.c_str(), "system.posix_acl_access", bytes, sizeof bytes);
  if (size < 0) {
    EXPECT_TRUE(errno == ENODATA || errno == ENOTSUP) << path << ": " << std::strerror(errno);
    return std::nullopt;
  }
  return std::string(bytes, size);
}

bool set_access_list(const std::string& path, const std::string& entries) {
  return std::system(("setfacl " + entries + " '" + path + "' 2>/dev/null").c_str()) == 0;
}

const char* const no_setfacl =
    "setfacl does not work here (not installed, or the file system keeps no access lists)";

TEST_F(EndToEnd, TheOldSheetsAccessListIsKept) {
  if (windows_program) GTEST_SKIP() << "a new Windows file takes its folder's permissions";
  Scratch scratch({{"a.cue", sheet}, {"freedb.txt", track_list}});
  const std::string sheet_path = scratch.path() + "/a.cue";
  chmod(sheet_path.c_str(), 0600);
  if (!set_access_list(sheet_path, "-m u:65534:r,g:65534:rw")) GTEST_SKIP() << no_setfacl;
  const std::optional<std::string> old_list = access_list_of(sheet_path);
  ASSERT_TRUE(old_list.has_value());
  const mode_t old_mode = mode_of(sheet_path);
  ToolRun run = scratch.run(tool, {"a.cue"});
  expect_retitled(run, scratch);
  EXPECT_EQ(access_list_of(sheet_path), old_list);
  EXPECT_EQ(access_list_of(sheet_path + ".bak"), old_list);
  EXPECT_EQ(mode_of(sheet_path), old_mode);
}

// The list's group entry is for the file's own group. A user who cannot give the new sheet the
// old group would hand that entry to their own group: the sheet keeps its mode alone, and its
// group may do no more than everybody else.
TEST_F(EndToEnd, AnAccessListIsNotHandedToAnotherGroup) {
  if (windows_program) GTEST_SKIP() << "a new Windows file takes its folder's permissions";
  if (geteuid() != 0 || !can_drop_privileges()) GTEST_SKIP() << "needs root, to run as another";
  Scratch scratch({{"a.cue", sheet}, {"freedb.txt", track_list}});
  chmod(scratch.path().c_str(), 0777);
  const std::string sheet_path = scratch.path() + "/a.cue";
  ASSERT_EQ(chown(sheet_path.c_str(), 0, 100), 0);
  chmod(sheet_path.c_str(), 0640);
  if (!set_access_list(sheet_path, "-m u:65534:r,g::rw")) GTEST_SKIP() << no_setfacl;
  RunOptions options;
  options.unprivileged = true;
  ToolRun run = scratch.run_with(tool, {"a.cue"}, options);
  expect_retitled(run, scratch);
  EXPECT_EQ(owner_of(sheet_path), nobody);
  EXPECT_FALSE(access_list_of(sheet_path).has_value());
  EXPECT_EQ(mode_of(sheet_path), 0600u);
}

// A folder's default list would give a new file entries the old sheet never had: they go.
TEST_F(EndToEnd, ASheetWithoutAnAccessListTakesNoneFromItsFolder) {
  if (windows_program) GTEST_SKIP() << "a new Windows file takes its folder's permissions";
  Scratch scratch({{"disc", folder_mark}, {"disc/a.cue", sheet}, {"freedb.txt", track_list}});
  const std::string sheet_path = scratch.path() + "/disc/a.cue";
  chmod(sheet_path.c_str(), 0640);
  if (!set_access_list(scratch.path() + "/disc", "-d -m u:65534:rw")) GTEST_SKIP() << no_setfacl;
  ASSERT_FALSE(access_list_of(sheet_path).has_value());
  ToolRun run = scratch.run(tool, {"disc/a.cue"});
  EXPECT_EQ(run.output, all_ok);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(scratch.files()["disc/a.cue"], retitled);
  EXPECT_FALSE(access_list_of(sheet_path).has_value());
  EXPECT_EQ(mode_of(sheet_path), 0640u);
}

}  // namespace
}  // namespace end_to_end
