#pragma once
// What every end-to-end test stands on: scratch folders with files in them, a run of the built
// tool there (standard output, standard error, exit code, and what the folder holds afterwards,
// byte for byte), and the suite's settings, which name what to run (see main.cpp).
//
// A tool whose name ends in ".exe" is a Windows program, run under a launcher such as Wine. No
// case is run for it alone: where the two platforms differ (which names a file may have, what
// standard output on /dev/full is), a case expects what each does, and a case that needs what
// Windows has not (named pipes, symbolic links, POSIX permissions and process limits) is skipped
// for it where it stands, saying why.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "testsupport/disk_files.h"  // read_file
#include "testsupport/expected_messages.h"

namespace end_to_end {

// The messages the tool says, as the tests expect them.
using namespace expected_messages;

struct Settings {
  std::string tool, faults_tool, launcher, corpus, examples, peak_memory, nm;
};
extern Settings settings;

// Fills `settings` from the command line's "--name=value" arguments; false, having said which,
// at an argument it does not know.
bool parse_settings(int argc, char** argv);

using Files = std::map<std::string, std::string>;  // path in the scratch folder -> bytes
inline const std::string folder_mark = "<folder>";
inline const std::string fifo_mark = "<named pipe>";
inline const std::string symlink_mark = "<symlink>";  // followed by where it points

std::string symlink_to(const std::string& target);

void write_file(const std::string& path, const std::string& bytes);
// The permission bits, set-ID bits included.
mode_t mode_of(const std::string& path);

struct ToolRun {
  std::string output;
  std::string errors;
  int exit_code = -1;       // 1000 + the signal when a signal ended it
  long peak_memory_kb = 0;  // with RunOptions::measure_memory: the tool's largest resident set
  std::string calls;        // the faults build's call log, one call a line
};

enum class StandardOutput { pipe, full, closed_pipe };

struct RunOptions {
  std::string fault;                             // BRENVIK_FAULT for the faults build
  uint32_t read_chunks = 0;                      // BRENVIK_READ_CHUNKS for the faults build
  bool log_calls = false;                        // fill ToolRun::calls (faults build)
  StandardOutput output = StandardOutput::pipe;  // what standard output is (pipe: read back)
  bool unprivileged = false;                     // run as nobody when the tests run as root
  int unprivileged_group = -1;  // a group nobody then belongs to besides its own, when not -1
  bool measure_memory = false;  // fill ToolRun::peak_memory_kb (needs --peak-memory)
  unsigned timeout_seconds = 120;
  int umask = -1;              // the tool's umask, when not -1
  rlim_t file_size_limit = 0;  // the tool's limit on the size of a file it writes, when not 0
  std::string plant;           // BRENVIK_PLANT for the faults build: a racer at the sheet's name
  // BRENVIK_SWAP for the faults build: a racer that puts this file or link at the sheet's name
  // just before the rename, the file it replaces kept as NAME.swapped-away.
  std::string swap;
  std::string swap_name;  // BRENVIK_SWAP_NAME: the name the swap replaces instead of the sheet's
};

// A scratch folder with files in it, removed afterwards; kept, and named on standard output,
// when the running test failed a check while the folder was there, for a look at what the case
// left behind.
class Scratch {
 public:
  explicit Scratch(const Files& files);
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  // What the folder holds now, folders and links included.
  Files files() const;

  // Runs `tool` here with `arguments`; `fault` goes to BRENVIK_FAULT when not empty.
  ToolRun run(const std::string& tool, const std::vector<std::string>& arguments,
              const std::string& fault = "") const;
  ToolRun run_with(const std::string& tool, const std::vector<std::string>& arguments,
                   const RunOptions& options) const;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int failures_before_;  // the running test's failed checks when the folder was made
};

// Whether a run ended as it should: "All Done!", the usage or the version, and exit code 0.
bool ended_as_it_should(const ToolRun& run);

// Checks that `output` is `before` followed by one run-time error report for `code`, whose trace
// goes at least one level above the failed code (the run is always called from somewhere).
void expect_runtime_error(const std::string& output, const std::string& before, int code);

// Whether a run without root's privileges can be had: always when the tests do not run as root,
// and as root through setpriv.
bool can_drop_privileges();
// Runs without the privileges that read any file whatever (root's, in CI); the scratch folder is
// opened to everybody so that the unprivileged run can work in it.
ToolRun run_unprivileged(const Scratch& scratch, const std::string& tool,
                         const std::vector<std::string>& arguments);

// Text as UTF-16, each ASCII byte in two, with the byte order mark first.
std::string utf16le(const std::string& ascii);
std::string utf16be(const std::string& ascii);

// Registers the one case a test of the harness itself runs in a child process of this program
// (harness_test.cpp); main() calls it when BRENVIK_HARNESS_CHILD_CASE names that case.
void register_harness_child_case(const std::string& which);

class EndToEnd : public testing::Test {
 protected:
  void SetUp() override;

  // A run that ends with "All Done!", the usage or the version says nothing on standard error;
  // every other run ends with one line of words there, "brenvik: ...". A launcher may have its
  // own say there, and is not checked.
  void expect_standard_error(const ToolRun& run);

  std::string tool, faults_tool, corpus, examples;
  bool windows_program = false;
};

// The sheet most cases start from, its track list, and the new sheet they give.
inline const std::string sheet =
    "REM DATE 1999\r\nPERFORMER \"Band\"\r\nTITLE \"Album\"\r\nFILE \"album.wav\" WAVE\r\n"
    "  TRACK 01 AUDIO\r\n    TITLE \"Track 01\"\r\n    INDEX 01 00:00:00\r\n"
    "  TRACK 02 AUDIO\r\n    TITLE \"Track 02\"\r\n    INDEX 01 03:00:00\r\n";
inline const std::string track_list = "1.\tFirst Light\t3:00\r\n2.\tSecond Wind\t4:00\r\n";
inline const std::string retitled =
    "REM DATE 1999\r\nPERFORMER \"Band\"\r\nTITLE \"Album\"\r\nFILE \"album.wav\" WAVE\r\n"
    "  TRACK 01 AUDIO\r\n    TITLE \"First Light\"\r\n    INDEX 01 00:00:00\r\n"
    "  TRACK 02 AUDIO\r\n    TITLE \"Second Wind\"\r\n    INDEX 01 03:00:00\r\n";

}  // namespace end_to_end
