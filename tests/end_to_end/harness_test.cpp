// The harness itself: the scratch folder of a case that fails stays, named, for a look at what the
// case left behind; every other one is removed. A case that must fail cannot fail this suite, so
// it runs in a child process of this program, registered only there (main.cpp).

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "harness.h"

namespace end_to_end {
namespace {

const char* const child_case_variable = "BRENVIK_HARNESS_CHILD_CASE";
const char* const scratch_mark = "scratch folder: ";
const char* const kept_mark = "kept the scratch folder of this failed case: ";
const Files scratch_files = {{"left-behind.txt", "what the case left\n"}};

// A child case: makes a scratch folder, says where, and fails a check before or while the folder
// is there, or not at all.
class HarnessChildCase : public testing::Test {
 public:
  explicit HarnessChildCase(std::string which) : which_(std::move(which)) {}
  void TestBody() override {
    if (which_ == "fails-before") ADD_FAILURE() << "a failure before the folder, on purpose";
    Scratch scratch(scratch_files);
    std::printf("%s%s\n", scratch_mark, scratch.path().c_str());
    std::fflush(stdout);
    if (which_ == "fails") ADD_FAILURE() << "a failure while the folder is there, on purpose";
  }

 private:
  std::string which_;
};

// The line of `output` that starts with `mark`, without the mark; empty when there is none.
std::string line_after(const std::string& output, const std::string& mark) {
  size_t start = output.find(mark);
  if (start == std::string::npos) return "";
  start += mark.size();
  return output.substr(start, output.find('\n', start) - start);
}

// This program's own file, which a shell's /proc/self/exe would not be.
std::string this_program() {
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  return std::string(path, length > 0 ? length : 0);
}

bool exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

TEST(Harness, KeepsTheScratchFolderOfAFailedCaseAndNamesIt) {
  const struct {
    const char* which;
    bool fails;
    bool kept;
  } cases[] = {
      {"fails", true, true},
      {"passes", false, false},
      // Only a failure while the folder is there keeps it: an earlier one is no case of its.
      {"fails-before", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.which);
    const std::string command = std::string(child_case_variable) + "=" + c.which + " '" +
                                this_program() + "' --gtest_filter='HarnessChild.*' 2>&1";
    FILE* child = popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    std::string output;
    char chunk[4096];
    for (size_t count; (count = std::fread(chunk, 1, sizeof chunk, child)) > 0;)
      output.append(chunk, count);
    const int status = pclose(child);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status) != 0, c.fails) << output;

    const std::string path = line_after(output, scratch_mark);
    ASSERT_FALSE(path.empty()) << "the child case names no scratch folder:\n" << output;
    EXPECT_EQ(line_after(output, kept_mark), c.kept ? path : "") << output;
    EXPECT_EQ(exists(path), c.kept) << path;
    if (c.kept) {
      EXPECT_EQ(read_file(path + "/left-behind.txt"), scratch_files.at("left-behind.txt"));
    }
    std::system(("rm -rf '" + path + "'").c_str());
  }
}

}  // namespace

void register_harness_child_case(const std::string& which) {
  testing::RegisterTest("HarnessChild", which.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                        [which]() -> testing::Test* { return new HarnessChildCase(which); });
}

}  // namespace end_to_end
