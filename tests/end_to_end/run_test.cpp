// Runs the built tool in scratch folders and compares standard output, exit code and every file
// byte for byte. The command line names what to run:
//   --tool=PATH         the tool
//   --faults-tool=PATH  the tool with one operating-system call made to fail (BRENVIK_FAULT)
//   --launcher=WORDS    optional: words to put before the tool, such as "wine"
//   --corpus=PATH       the folder of real-world cue sheets
//   --examples=PATH     the folder of the bundled example
//   --peak-memory=PATH  optional: the helper that measures a command's peak memory
// A tool whose name ends in ".exe" is a Windows program: where the two platforms differ (which
// names a file may have), the cases expect what Windows does.

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testsupport/case_name.h"
#include "testsupport/reference_model.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Files = std::map<std::string, std::string>;  // path in the scratch folder -> bytes
const std::string folder_mark = "<folder>";
const std::string fifo_mark = "<named pipe>";
const std::string symlink_mark = "<symlink>";  // followed by where it points

std::string symlink_to(const std::string& target) {
  return symlink_mark + target;
}

bool is_symlink_mark(const std::string& bytes) {
  return bytes.compare(0, symlink_mark.size(), symlink_mark) == 0;
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

struct Settings {
  std::string tool, faults_tool, launcher, corpus, examples, peak_memory;
};
Settings settings;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The permission bits, set-ID bits included.
mode_t mode_of(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

void snapshot(const std::string& root, const std::string& relative, Files& files) {
  DIR* folder = opendir((root + "/" + relative).c_str());
  if (folder == nullptr) return;
  while (dirent* entry = readdir(folder)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::string path = relative.empty() ? name : relative + "/" + name;
    struct stat info;
    if (lstat((root + "/" + path).c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      files[path] = folder_mark;
      snapshot(root, path, files);
    } else if (S_ISLNK(info.st_mode)) {
      // The link itself: what it points to may be a device, or outside the folder.
      char target[4096];
      ssize_t length = readlink((root + "/" + path).c_str(), target, sizeof target);
      files[path] = symlink_to(std::string(target, length > 0 ? length : 0));
    } else if (S_ISFIFO(info.st_mode)) {
      files[path] = fifo_mark;  // reading it would wait for a writer
    } else {
      files[path] = read_file(root + "/" + path);
    }
  }
  closedir(folder);
}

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
};

std::string drain(int fd) {
  std::string bytes;
  char chunk[4096];
  ssize_t count;
  while ((count = read(fd, chunk, sizeof chunk)) > 0)
    bytes.append(chunk, count);
  close(fd);
  return bytes;
}

// A scratch folder with files in it, removed afterwards.
class Scratch {
 public:
  explicit Scratch(const Files& files) {
    std::string base = environment("TMPDIR").empty() ? "/tmp" : environment("TMPDIR");
    std::string pattern = base + "/brenvik-e2e-XXXXXX";
    path_ = mkdtemp(pattern.data());
    for (const auto& [name, bytes] : files) {
      if (bytes == folder_mark) {
        mkdir((path_ + "/" + name).c_str(), 0777);
      } else if (bytes == fifo_mark) {
        mkfifo((path_ + "/" + name).c_str(), 0666);
      } else if (is_symlink_mark(bytes)) {
        EXPECT_EQ(symlink(bytes.c_str() + symlink_mark.size(), (path_ + "/" + name).c_str()), 0);
      } else {
        write_file(path_ + "/" + name, bytes);
      }
    }
  }
  ~Scratch() { std::system(("rm -rf '" + path_ + "'").c_str()); }

  Files files() const {
    Files found;
    snapshot(path_, "", found);
    return found;
  }

  // Runs `tool` here with `arguments`; `fault` goes to BRENVIK_FAULT when not empty.
  ToolRun run(const std::string& tool, const std::vector<std::string>& arguments,
              const std::string& fault = "") const {
    RunOptions options;
    options.fault = fault;
    return run_with(tool, arguments, options);
  }

  ToolRun run_with(const std::string& tool, const std::vector<std::string>& arguments,
                   const RunOptions& options) const {
    std::vector<std::string> words;
    if (options.unprivileged && geteuid() == 0) {
      words = {"setpriv", "--reuid=65534", "--regid=65534",
               options.unprivileged_group < 0
                   ? "--clear-groups"
                   : "--groups=" + std::to_string(options.unprivileged_group)};
    }
    std::istringstream launcher(settings.launcher);
    for (std::string word; launcher >> word;)
      words.push_back(word);
    const std::string memory_report = path_ + ".memory";
    if (options.measure_memory) words.insert(words.end(), {settings.peak_memory, memory_report});
    words.push_back(tool);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words)
      argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string call_log = path_ + ".calls";

    int output_pipe[2], error_pipe[2];
    EXPECT_EQ(pipe(output_pipe), 0);
    EXPECT_EQ(pipe(error_pipe), 0);
    // A pipe nobody reads: the reading end is gone before the tool starts.
    if (options.output == StandardOutput::closed_pipe) close(output_pipe[0]);
    pid_t child = fork();
    if (child == 0) {
      if (options.output == StandardOutput::full) {
        int full = open("/dev/full", O_WRONLY);
        dup2(full, 1);
      } else {
        dup2(output_pipe[1], 1);
      }
      dup2(error_pipe[1], 2);
      int nothing = open("/dev/null", O_RDONLY);
      dup2(nothing, 0);
      if (options.output != StandardOutput::closed_pipe) close(output_pipe[0]);
      close(output_pipe[1]);
      close(error_pipe[0]);
      if (chdir(path_.c_str()) != 0) _exit(126);
      options.fault.empty() ? unsetenv("BRENVIK_FAULT")
                            : setenv("BRENVIK_FAULT", options.fault.c_str(), 1);
      if (options.read_chunks != 0) {
        setenv("BRENVIK_READ_CHUNKS", std::to_string(options.read_chunks).c_str(), 1);
      }
      if (options.log_calls) setenv("BRENVIK_CALL_LOG", call_log.c_str(), 1);
      options.plant.empty() ? unsetenv("BRENVIK_PLANT")
                            : setenv("BRENVIK_PLANT", options.plant.c_str(), 1);
      if (options.umask >= 0) umask(static_cast<mode_t>(options.umask));
      if (options.file_size_limit != 0) {
        const rlimit limit = {options.file_size_limit, options.file_size_limit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
      }
      // A tool that hangs is killed by the alarm, which outlives exec, and shows as signal 14.
      alarm(options.timeout_seconds);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    close(output_pipe[1]);
    close(error_pipe[1]);
    ToolRun run;
    // Standard error stays small (nothing, or a launcher's notes), so reading standard output
    // to its end first cannot block the child.
    if (options.output != StandardOutput::closed_pipe) run.output = drain(output_pipe[0]);
    run.errors = drain(error_pipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    if (options.measure_memory) {
      run.peak_memory_kb = std::atol(read_file(memory_report).c_str());
      unlink(memory_report.c_str());
    }
    if (options.log_calls) {
      run.calls = read_file(call_log);
      unlink(call_log.c_str());
    }
    return run;
  }

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string lines(std::initializer_list<const char*> texts) {
  std::string bytes;
  for (const char* text : texts)
    bytes += std::string(text) + "\r\n";
  return bytes;
}

const char* const opened = "Open \"freedb.txt\" - OK.";
const char* const backed_up = "Create backup file - OK.";
const char* const created = "Create new CUE file - OK.";
const char* const done = "All Done!";
const std::string all_ok = lines({opened, backed_up, created, done});

// Checks that `output` is `before` followed by one run-time error report for `code`, whose trace
// goes at least one level above the failed code (the run is always called from somewhere).
void expect_runtime_error(const std::string& output, const std::string& before, int code) {
  ASSERT_GE(output.size(), before.size()) << output;
  EXPECT_EQ(output.substr(0, before.size()), before);
  static const std::regex report(
      "Runtime error ([0-9]+) at \\$([0-9A-F]{8})\r\n  \\$\\2\r\n(  \\$[0-9A-F]{8}\r\n)+\r\n");
  std::smatch match;
  std::string rest = output.substr(before.size());
  ASSERT_TRUE(std::regex_match(rest, match, report)) << "not one report: " << rest;
  EXPECT_EQ(match[1].str(), std::to_string(code));
}

class EndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    tool = settings.tool;
    faults_tool = settings.faults_tool;
    corpus = settings.corpus;
    examples = settings.examples;
    windows_program = tool.size() > 4 && tool.compare(tool.size() - 4, 4, ".exe") == 0;
    ASSERT_FALSE(tool.empty()) << "--tool names the tool to run";
  }

  // Nothing goes to standard error, but a launcher may have its own say there.
  void expect_quiet(const ToolRun& run) {
    if (settings.launcher.empty()) {
      EXPECT_EQ(run.errors, "");
    }
  }

  std::string tool, faults_tool, corpus, examples;
  bool windows_program = false;
};

const std::string sheet =
    "REM DATE 1999\r\nPERFORMER \"Band\"\r\nTITLE \"Album\"\r\nFILE \"album.wav\" WAVE\r\n"
    "  TRACK 01 AUDIO\r\n    TITLE \"Track 01\"\r\n    INDEX 01 00:00:00\r\n"
    "  TRACK 02 AUDIO\r\n    TITLE \"Track 02\"\r\n    INDEX 01 03:00:00\r\n";
const std::string track_list = "1.\tFirst Light\t3:00\r\n2.\tSecond Wind\t4:00\r\n";
const std::string retitled =
    "REM DATE 1999\r\nPERFORMER \"Band\"\r\nTITLE \"Album\"\r\nFILE \"album.wav\" WAVE\r\n"
    "  TRACK 01 AUDIO\r\n    TITLE \"First Light\"\r\n    INDEX 01 00:00:00\r\n"
    "  TRACK 02 AUDIO\r\n    TITLE \"Second Wind\"\r\n    INDEX 01 03:00:00\r\n";

// One way a run can go: what the folder holds before and after, what the tool says.
struct Case {
  const char* what;
  Files before;
  std::vector<std::string> arguments;
  std::string fault;  // run the faults build with this BRENVIK_FAULT
  std::string output;
  int report = 0;  // after `output`, a run-time error report for this code, and it is the exit code
  Files after;
  bool posix_only = false;  // a case of POSIX files (named pipes) that Windows does not have
};

// A sheet of some kilobytes, so that reads and writes come in several buffer loads.
std::string long_sheet(int tracks) {
  std::string bytes = "REM GENRE Test\r\nPERFORMER \"Band\"\r\nTITLE \"Album\"\r\n";
  bytes += "FILE \"album.wav\" WAVE\r\n";
  for (int i = 1; i <= tracks; ++i) {
    std::string n = std::to_string(i);
    bytes += "  TRACK " + n + " AUDIO\r\n    TITLE \"Old title number " + n +
             "\"\r\n    PERFORMER \"Band\"\r\n    INDEX 01 0" + n + ":00:00\r\n";
  }
  return bytes;
}

std::string long_track_list(int tracks) {
  std::string bytes;
  for (int i = 1; i <= tracks; ++i) {
    std::string n = std::to_string(i);
    bytes += n + ".\tThe new title of track " + n + "\t" + n + ":00\r\n";
  }
  return bytes;
}

// Names of a given length in bytes, ending in ".cue".
std::string name_of_length(size_t length) {
  return std::string(length - 4, 'n') + ".cue";
}

// Bytes of every value but Ctrl-Z (which would end the sheet early), from a fixed seed.
std::string binary_bytes(size_t size) {
  std::string bytes;
  uint32_t state = 12345;
  while (bytes.size() < size) {
    state = state * 1103515245u + 12345u;
    char byte = static_cast<char>(state >> 23);
    if (byte != 26) bytes += byte;
  }
  return bytes;
}

const std::string binary_sheet = binary_bytes(20000);

// Text as UTF-16, each ASCII byte in two, with the byte order mark first.
std::string utf16le(const std::string& ascii) {
  std::string bytes = "\xFF\xFE";
  for (char byte : ascii)
    bytes += std::string{byte, 0};
  return bytes;
}
std::string utf16be(const std::string& ascii) {
  std::string bytes = "\xFE\xFF";
  for (char byte : ascii)
    bytes += std::string{0, byte};
  return bytes;
}

const std::string utf8_mark = "\xEF\xBB\xBF";
// The sheet as rippers and editors also write it: the FILE line first and the album's lines after
// it, a byte order mark, tabs for indentation.
const std::string file_first_sheet =
    "FILE \"album.wav\" WAVE\nPERFORMER \"Various\"\nTITLE \"Album\"\n"
    "  TRACK 01 AUDIO\n    TITLE \"Track 01\"\n    INDEX 01 00:00:00\n"
    "  TRACK 02 AUDIO\n    TITLE \"Track 02\"\n    INDEX 01 03:00:00\n";
const std::string file_first_retitled =
    "FILE \"album.wav\" WAVE\r\nPERFORMER \"Various\"\r\nTITLE \"Album\"\r\n"
    "  TRACK 01 AUDIO\r\n    TITLE \"First Light\"\r\n    INDEX 01 00:00:00\r\n"
    "  TRACK 02 AUDIO\r\n    TITLE \"Second Wind\"\r\n    INDEX 01 03:00:00\r\n";
const std::string marked_sheet = utf8_mark +
                                 "FILE \"album.wav\" WAVE\r\nTITLE \"Album\"\r\n"
                                 "  TRACK 01 AUDIO\r\n    TITLE \"Track 01\"\r\n"
                                 "  TRACK 02 AUDIO\r\n    TITLE \"Track 02\"\r\n";
const std::string marked_retitled = utf8_mark +
                                    "FILE \"album.wav\" WAVE\r\nTITLE \"Album\"\r\n"
                                    "  TRACK 01 AUDIO\r\n    TITLE \"First Light\"\r\n"
                                    "  TRACK 02 AUDIO\r\n    TITLE \"Second Wind\"\r\n";
const std::string tab_sheet =
    "PERFORMER \"Band\"\nTITLE \"Album\"\n\tFILE \"album.wav\" WAVE\n\tTRACK 01 AUDIO\n"
    "\t\tTITLE \"Track 01\"\n\tTRACK 02 AUDIO\n\t\tTITLE \"Track 02\"\n";
const std::string tab_retitled =
    "PERFORMER \"Band\"\r\nTITLE \"Album\"\r\n\tFILE \"album.wav\" WAVE\r\n\tTRACK 01 AUDIO\r\n"
    "\t\tTITLE \"First Light\"\r\n\tTRACK 02 AUDIO\r\n\t\tTITLE \"Second Wind\"\r\n";
// The track list as a disc page shows it: number, length, title.
const std::string page_order_list = "1.\t3:00\tFirst Light\r\n2.\t1:04:00\tSecond Wind\r\n";
const std::string utf16_list = utf16le("1.\tFirst Light\t3:00\r\n2.\tSecond Wind\t4:00\r\n");
const std::string utf16le_sheet = utf16le(sheet);
const std::string utf16be_sheet = utf16be(sheet);

const std::string megabyte_line(1 << 20, 'x');

const Case cases[] = {
    {"no argument prints the usage",
     {{"a.cue", sheet}, {"freedb.txt", track_list}},
     {},
     "",
     lines({"-=BRENVIK [v0.1]=-  Puts the track titles of a freedb track list into a CD cue sheet.",
            "Copy from gnudb.org tracklist to file \"freedb.txt\". Then use command line!",
            "Uses: brenvik.exe CUE_file"}),
     0,
     {{"a.cue", sheet}, {"freedb.txt", track_list}}},
    {"normal run",
     {{"a.cue", sheet}, {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     all_ok,
     0,
     {{"a.cue", retitled}, {"a.cue.bak", sheet}, {"freedb.txt", track_list}}},
    {"further arguments are ignored",
     {{"a.cue", sheet}, {"freedb.txt", track_list}},
     {"a.cue", "b.cue", "c"},
     "",
     all_ok,
     0,
     {{"a.cue", retitled}, {"a.cue.bak", sheet}, {"freedb.txt", track_list}}},
    {"a name with spaces",
     {{"My Album (1999).cue", sheet}, {"freedb.txt", track_list}},
     {"My Album (1999).cue"},
     "",
     all_ok,
     0,
     {{"My Album (1999).cue", retitled},
      {"My Album (1999).cue.bak", sheet},
      {"freedb.txt", track_list}}},
    {"runs of spaces and a leading space stay in the name",
     {{" My  Album .cue", sheet}, {"My", "decoy"}, {"freedb.txt", track_list}},
     {" My  Album .cue"},
     "",
     all_ok,
     0,
     {{" My  Album .cue", retitled},
      {" My  Album .cue.bak", sheet},
      {"My", "decoy"},
      {"freedb.txt", track_list}}},
    {"an empty argument counts: it is the sheet's name",
     {{"a.cue", sheet}, {"freedb.txt", track_list}},
     {"", "a.cue"},
     "",
     lines({opened}),
     3,
     {{"a.cue", sheet}, {"freedb.txt", track_list}}},
    {"a name with a path: backup beside the sheet, track list from here",
     {{"disc", folder_mark}, {"disc/a.cue", sheet}, {"freedb.txt", track_list}},
     {"disc/a.cue"},
     "",
     all_ok,
     0,
     {{"disc", folder_mark},
      {"disc/a.cue", retitled},
      {"disc/a.cue.bak", sheet},
      {"freedb.txt", track_list}}},
    {"an empty sheet",
     {{"a.cue", ""}, {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     all_ok,
     0,
     {{"a.cue", ""}, {"a.cue.bak", ""}, {"freedb.txt", track_list}}},
    {"no track list",
     {{"a.cue", sheet}},
     {"a.cue"},
     "",
     lines({"Error open \"freedb.txt\" !"}),
     0,
     {{"a.cue", sheet}}},
    {"the track list is a folder",
     {{"a.cue", sheet}, {"freedb.txt", folder_mark}},
     {"a.cue"},
     "",
     lines({"Error open \"freedb.txt\" !"}),
     0,
     {{"a.cue", sheet}, {"freedb.txt", folder_mark}}},
    {"the track list is a named pipe: refused, never waited on",
     {{"a.cue", sheet}, {"freedb.txt", fifo_mark}},
     {"a.cue"},
     "",
     lines({"Error open \"freedb.txt\" !"}),
     0,
     {{"a.cue", sheet}, {"freedb.txt", fifo_mark}},
     true},
    {"the sheet is a named pipe: never renamed",
     {{"a.cue", fifo_mark}, {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     lines({opened}),
     5,
     {{"a.cue", fifo_mark}, {"freedb.txt", track_list}},
     true},
    // A device is not a file: reading /dev/zero would never end, /dev/null would give nothing.
    {"the track list is /dev/zero: refused, never read",
     {{"a.cue", sheet}, {"freedb.txt", symlink_to("/dev/zero")}},
     {"a.cue"},
     "",
     lines({"Error open \"freedb.txt\" !"}),
     0,
     {{"a.cue", sheet}, {"freedb.txt", symlink_to("/dev/zero")}}},
    {"the track list is /dev/null: refused",
     {{"a.cue", sheet}, {"freedb.txt", symlink_to("/dev/null")}},
     {"a.cue"},
     "",
     lines({"Error open \"freedb.txt\" !"}),
     0,
     {{"a.cue", sheet}, {"freedb.txt", symlink_to("/dev/null")}}},
    {"the sheet is /dev/null: never renamed",
     {{"a.cue", symlink_to("/dev/null")}, {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     lines({opened}),
     5,
     {{"a.cue", symlink_to("/dev/null")}, {"freedb.txt", track_list}}},
    {"the sheet is /dev/zero: never renamed",
     {{"a.cue", symlink_to("/dev/zero")}, {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     lines({opened}),
     5,
     {{"a.cue", symlink_to("/dev/zero")}, {"freedb.txt", track_list}}},
    {"the sheet is missing",
     {{"freedb.txt", track_list}},
     {"a.cue"},
     "",
     lines({opened}),
     2,
     {{"freedb.txt", track_list}}},
    {"the sheet's folder is missing",
     {{"freedb.txt", track_list}},
     {"nowhere/a.cue"},
     "",
     lines({opened}),
     3,
     {{"freedb.txt", track_list}}},
    {"the backup name is taken",
     {{"a.cue", sheet}, {"a.cue.bak", "older"}, {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     lines({opened}),
     5,
     {{"a.cue", sheet}, {"a.cue.bak", "older"}, {"freedb.txt", track_list}}},
    {"the sheet is a folder: never renamed",
     {{"a.cue", folder_mark}, {"a.cue/x", "inside"}, {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     lines({opened}),
     5,
     {{"a.cue", folder_mark}, {"a.cue/x", "inside"}, {"freedb.txt", track_list}}},
    {"the backup does not open after the rename",
     {{"a.cue", sheet}, {"freedb.txt", track_list}},
     {"a.cue"},
     "open_read:3:5",
     lines({opened, created}),
     103,
     {{"a.cue", ""}, {"a.cue.bak", sheet}, {"freedb.txt", track_list}}},
    {"the new sheet cannot be created",
     {{"a.cue", sheet}, {"freedb.txt", track_list}},
     {"a.cue"},
     "create_write:1:5",
     lines({opened, backed_up}),
     103,
     {{"a.cue.bak", sheet}, {"freedb.txt", track_list}}},
    {"the disk is full at the new sheet's first write",
     {{"a.cue", sheet}, {"freedb.txt", track_list}},
     {"a.cue"},
     "write:1:112",
     lines({opened, backed_up, created}),
     101,
     {{"a.cue", ""}, {"a.cue.bak", sheet}, {"freedb.txt", track_list}}},
    {"the new sheet fails to close",
     {{"a.cue", sheet}, {"freedb.txt", track_list}},
     {"a.cue"},
     "close:3:29",
     lines({opened, backed_up, created}),
     160,
     {{"a.cue", retitled}, {"a.cue.bak", sheet}, {"freedb.txt", track_list}}},
    {"a read of the backup fails",
     {{"a.cue", sheet}, {"freedb.txt", track_list}},
     {"a.cue"},
     "read:3:30",
     lines({opened, backed_up, created}),
     161,
     {{"a.cue", ""}, {"a.cue.bak", sheet}, {"freedb.txt", track_list}}},
    {"an empty argument names no file: no path, as Windows says",
     {{"a.cue", sheet}, {"freedb.txt", track_list}},
     {""},
     "",
     lines({opened}),
     3,
     {{"a.cue", sheet}, {"freedb.txt", track_list}}},
    {"a 251 byte name gets its whole backup name of 255",
     {{name_of_length(251), sheet}, {"freedb.txt", track_list}},
     {name_of_length(251)},
     "",
     all_ok,
     0,
     {{name_of_length(251), retitled},
      {name_of_length(251) + ".bak", sheet},
      {"freedb.txt", track_list}}},
    // A longer name is refused before anything is touched, whether it names a file, or would
    // name another once cut (the 255-byte name that is its start).
    {"a 252 byte name would have no room for its backup name: refused with 206",
     {{name_of_length(252), sheet}, {"freedb.txt", track_list}},
     {name_of_length(252)},
     "",
     lines({opened}),
     206,
     {{name_of_length(252), sheet}, {"freedb.txt", track_list}}},
    {"a 253 byte name is refused with 206",
     {{name_of_length(253), sheet},
      {name_of_length(253) + ".b", "older"},
      {"freedb.txt", track_list}},
     {name_of_length(253)},
     "",
     lines({opened}),
     206,
     {{name_of_length(253), sheet},
      {name_of_length(253) + ".b", "older"},
      {"freedb.txt", track_list}}},
    {"a 255 byte name is refused with 206",
     {{name_of_length(255), sheet}, {"freedb.txt", track_list}},
     {name_of_length(255)},
     "",
     lines({opened}),
     206,
     {{name_of_length(255), sheet}, {"freedb.txt", track_list}}},
    {"a 300 byte argument is refused with 206, not cut to name another file",
     {{name_of_length(255), sheet}, {"freedb.txt", track_list}},
     {name_of_length(255) + std::string(45, 'z')},
     "",
     lines({opened}),
     206,
     {{name_of_length(255), sheet}, {"freedb.txt", track_list}}},
    {"a longer argument naming no file is refused with 206 all the same",
     {{"a.cue", sheet}, {"freedb.txt", track_list}},
     {name_of_length(255) + "-and-more.cue"},
     "",
     lines({opened}),
     206,
     {{"a.cue", sheet}, {"freedb.txt", track_list}}},
    {"a binary file as the sheet",
     {{"a.cue", binary_sheet}, {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     all_ok,
     0,
     {{"a.cue", reference::new_sheet(binary_sheet, track_list)},
      {"a.cue.bak", binary_sheet},
      {"freedb.txt", track_list}}},
    {"a sheet of one line of a megabyte",
     {{"a.cue", megabyte_line}, {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     all_ok,
     0,
     {{"a.cue", std::string(255, 'x') + "\r\n"},
      {"a.cue.bak", megabyte_line},
      {"freedb.txt", track_list}}},
    {"a megabyte line among the tracks is cut and the titles stay in step",
     {{"a.cue",
       "FILE \"a.wav\" WAVE\r\nTRACK 01\r\n  TITLE \"" + megabyte_line + "\"\r\n  TITLE \"b\"\r\n"},
      {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     all_ok,
     0,
     {{"a.cue",
       "FILE \"a.wav\" WAVE\r\nTRACK 01\r\n  TITLE \"First Light\"\r\n  TITLE \"Second Wind\"\r\n"},
      {"a.cue.bak",
       "FILE \"a.wav\" WAVE\r\nTRACK 01\r\n  TITLE \"" + megabyte_line + "\"\r\n  TITLE \"b\"\r\n"},
      {"freedb.txt", track_list}}},
    {"a UTF-16LE sheet is refused, nothing touched",
     {{"a.cue", utf16le_sheet}, {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     lines({opened}),
     13,
     {{"a.cue", utf16le_sheet}, {"freedb.txt", track_list}}},
    {"a UTF-16BE sheet is refused, nothing touched",
     {{"a.cue", utf16be_sheet}, {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     lines({opened}),
     13,
     {{"a.cue", utf16be_sheet}, {"freedb.txt", track_list}}},
    {"a UTF-16 track list is refused, nothing touched",
     {{"a.cue", sheet}, {"freedb.txt", utf16_list}},
     {"a.cue"},
     "",
     lines({opened}),
     13,
     {{"a.cue", sheet}, {"freedb.txt", utf16_list}}},
    {"a UTF-16BE track list of just its mark is refused",
     {{"a.cue", sheet}, {"freedb.txt", "\xFE\xFF"}},
     {"a.cue"},
     "",
     lines({opened}),
     13,
     {{"a.cue", sheet}, {"freedb.txt", "\xFE\xFF"}}},
    {"a UTF-16 track list is refused before the sheet is looked for",
     {{"freedb.txt", utf16_list}},
     {"a.cue"},
     "",
     lines({opened}),
     13,
     {{"freedb.txt", utf16_list}}},
    {"a UTF-16 sheet is refused before its backup name is tried",
     {{"a.cue", utf16le_sheet}, {"a.cue.bak", "older"}, {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     lines({opened}),
     13,
     {{"a.cue", utf16le_sheet}, {"a.cue.bak", "older"}, {"freedb.txt", track_list}}},
    {"a sheet of one byte FF is no UTF-16 mark",
     {{"a.cue", "\xFF"}, {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     all_ok,
     0,
     {{"a.cue", "\xFF\r\n"}, {"a.cue.bak", "\xFF"}, {"freedb.txt", track_list}}},
    {"the look at the sheet cannot open it: the run goes on",
     {{"a.cue", sheet}, {"freedb.txt", track_list}},
     {"a.cue"},
     "open_read:2:5",
     all_ok,
     0,
     {{"a.cue", retitled}, {"a.cue.bak", sheet}, {"freedb.txt", track_list}}},
    {"the first read of the track list fails, nothing touched",
     {{"a.cue", sheet}, {"freedb.txt", track_list}},
     {"a.cue"},
     "read:1:30",
     lines({opened}),
     161,
     {{"a.cue", sheet}, {"freedb.txt", track_list}}},
    {"the read of the look at the sheet fails, nothing touched",
     {{"a.cue", sheet}, {"freedb.txt", track_list}},
     {"a.cue"},
     "read:2:30",
     lines({opened}),
     161,
     {{"a.cue", sheet}, {"freedb.txt", track_list}}},
    {"the sheet fails to close after the look, nothing touched",
     {{"a.cue", sheet}, {"freedb.txt", track_list}},
     {"a.cue"},
     "close:1:29",
     lines({opened}),
     160,
     {{"a.cue", sheet}, {"freedb.txt", track_list}}},
    {"a UTF-8 mark and the FILE line first",
     {{"a.cue", marked_sheet}, {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     all_ok,
     0,
     {{"a.cue", marked_retitled}, {"a.cue.bak", marked_sheet}, {"freedb.txt", track_list}}},
    {"a sheet indented with tabs",
     {{"a.cue", tab_sheet}, {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     all_ok,
     0,
     {{"a.cue", tab_retitled}, {"a.cue.bak", tab_sheet}, {"freedb.txt", track_list}}},
    {"a sheet that names its file first keeps its album title",
     {{"a.cue", file_first_sheet}, {"freedb.txt", track_list}},
     {"a.cue"},
     "",
     all_ok,
     0,
     {{"a.cue", file_first_retitled}, {"a.cue.bak", file_first_sheet}, {"freedb.txt", track_list}}},
    {"a track list in page order",
     {{"a.cue", sheet}, {"freedb.txt", page_order_list}},
     {"a.cue"},
     "",
     all_ok,
     0,
     {{"a.cue", retitled}, {"a.cue.bak", sheet}, {"freedb.txt", page_order_list}}},
    {"a track list with a UTF-8 mark and no tabs",
     {{"a.cue", sheet}, {"freedb.txt", utf8_mark + "First Light\r\nSecond Wind\r\n"}},
     {"a.cue"},
     "",
     all_ok,
     0,
     {{"a.cue", retitled},
      {"a.cue.bak", sheet},
      {"freedb.txt", utf8_mark + "First Light\r\nSecond Wind\r\n"}}},
    {"the disk fills in the middle of the new sheet",
     {{"a.cue", long_sheet(20)}, {"freedb.txt", long_track_list(20)}},
     {"a.cue"},
     "write:3:112:17",
     lines({opened, backed_up, created}),
     101,
     {{"a.cue", reference::new_sheet(long_sheet(20), long_track_list(20)).substr(0, 2 * 256 + 17)},
      {"a.cue.bak", long_sheet(20)},
      {"freedb.txt", long_track_list(20)}}},
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.what;
}

class FailureTable : public EndToEnd, public testing::WithParamInterface<Case> {};

TEST_P(FailureTable, EndsAsItShould) {
  const Case& c = GetParam();
  if (!c.fault.empty() && faults_tool.empty()) GTEST_SKIP() << "no --faults-tool";
  if (c.posix_only && windows_program) GTEST_SKIP() << "no such file on Windows";
  Scratch scratch(c.before);
  ToolRun run = scratch.run(c.fault.empty() ? tool : faults_tool, c.arguments, c.fault);
  if (c.report == 0) {
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.exit_code, 0);
  } else {
    expect_runtime_error(run.output, c.output, c.report);
    EXPECT_EQ(run.exit_code, c.report);
  }
  EXPECT_EQ(scratch.files(), c.after);
  expect_quiet(run);
}

INSTANTIATE_TEST_SUITE_P(, FailureTable, testing::ValuesIn(cases), CaseName());

TEST_F(EndToEnd, ASecondRunStopsAt5AndLeavesTheFirstRunsFiles) {
  Scratch scratch({{"a.cue", sheet}, {"freedb.txt", track_list}});
  EXPECT_EQ(scratch.run(tool, {"a.cue"}).output, all_ok);
  Files first = scratch.files();
  ToolRun second = scratch.run(tool, {"a.cue"});
  expect_runtime_error(second.output, lines({opened}), 5);
  EXPECT_EQ(second.exit_code, 5);
  EXPECT_EQ(scratch.files(), first);
}

// The tab stays in the argument. Windows allows no control byte in a file name and refuses the
// whole name (123); elsewhere the sheet of that name is retitled. Were the name split at the tab,
// the files named by its pieces would be touched.
TEST_F(EndToEnd, ATabStaysInTheName) {
  const std::string name = "Side\tA.cue";
  const Files before = {
      {name, sheet}, {"Side", sheet}, {"A.cue", sheet}, {"freedb.txt", track_list}};
  Scratch scratch(before);
  ToolRun run = scratch.run(tool, {name});
  if (windows_program) {
    expect_runtime_error(run.output, lines({opened}), 123);
    EXPECT_EQ(run.exit_code, 123);
    EXPECT_EQ(scratch.files(), before);
  } else {
    EXPECT_EQ(run.output, all_ok);
    EXPECT_EQ(run.exit_code, 0);
    Files after = before;
    after[name] = retitled;
    after[name + ".bak"] = sheet;
    EXPECT_EQ(scratch.files(), after);
  }
  expect_quiet(run);
}

TEST_F(EndToEnd, TheBundledExampleGivesItsRetitledSheet) {
  ASSERT_FALSE(examples.empty());
  std::string album = read_file(examples + "/album.cue");
  std::string list = read_file(examples + "/freedb.txt");
  std::string expected = read_file(examples + "/album.retitled.cue");
  ASSERT_FALSE(album.empty());
  Scratch scratch({{"album.cue", album}, {"freedb.txt", list}});
  ToolRun run = scratch.run(tool, {"album.cue"});
  EXPECT_EQ(run.output, all_ok);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(scratch.files(),
            (Files{{"album.cue", expected}, {"album.cue.bak", album}, {"freedb.txt", list}}));
}

// Splits on LF, CR LF and lone CR, as a cue sheet's reader does.
std::vector<std::string> split_lines(const std::string& bytes) {
  std::vector<std::string> found;
  std::string current;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' || bytes[i] == '\r') {
      found.push_back(current);
      current.clear();
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      current += bytes[i];
    }
  }
  if (!current.empty()) found.push_back(current);
  return found;
}

// Whether the first bytes that are not blank (space, tab) are `start`.
bool starts_with_text(const std::string& line, const std::string& start) {
  size_t first = line.find_first_not_of(" \t");
  return first != std::string::npos && line.compare(first, start.size(), start) == 0;
}

// The fields of a track-list line, split at its tabs.
std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');)
    fields.push_back(field);
  return fields;
}

// A track list for `titles` in both column orders: as the freedb site showed a track (number,
// title, length) and as a gnudb.org disc page shows it (number, length, title).
struct TrackLists {
  std::string old_order, page_order;
};

TrackLists track_lists_for(const std::vector<std::string>& titles,
                           const std::vector<std::string>& lengths) {
  TrackLists lists;
  for (size_t i = 0; i < titles.size(); ++i) {
    std::string number = std::to_string(i + 1) + ".";
    lists.old_order += number + "\t" + titles[i] + "\t" + lengths[i] + "\r\n";
    lists.page_order += number + "\t" + lengths[i] + "\t" + titles[i] + "\r\n";
  }
  return lists;
}

// Each corpus sheet with a track list that has a title for each of its tracks, in both column
// orders: the new sheet differs from the old only in the tracks' TITLE lines, and in line ends,
// which become CR LF. A TITLE line before the first TRACK line is the album's and stays, wherever
// the FILE line stands. A UTF-16 sheet is refused untouched.
TEST_F(EndToEnd, CorpusSheetsAreRetitledAndNothingElseChanges) {
  ASSERT_FALSE(corpus.empty());
  DIR* folder = opendir(corpus.c_str());
  ASSERT_NE(folder, nullptr) << corpus;
  std::vector<std::string> sheets;
  while (dirent* entry = readdir(folder)) {
    std::string name = entry->d_name;
    if (name.size() > 4 && name.substr(name.size() - 4) == ".cue") sheets.push_back(name);
  }
  closedir(folder);
  std::sort(sheets.begin(), sheets.end());
  ASSERT_GE(sheets.size(), 9u);

  int refused = 0;
  for (const std::string& name : sheets) {
    SCOPED_TRACE(name);
    std::string old_sheet = read_file(corpus + "/" + name);
    if (old_sheet.compare(0, 2, "\xFF\xFE") == 0 || old_sheet.compare(0, 2, "\xFE\xFF") == 0) {
      const std::string list = "1.\tRetitled 1\t3:01\r\n";
      const Files before = {{name, old_sheet}, {"freedb.txt", list}};
      Scratch scratch(before);
      ToolRun run = scratch.run(tool, {name});
      expect_runtime_error(run.output, lines({opened}), 13);
      EXPECT_EQ(run.exit_code, 13);
      EXPECT_EQ(scratch.files(), before);
      ++refused;
      continue;
    }
    std::vector<std::string> old_lines = split_lines(old_sheet);
    // The tracks' TITLE lines: after the FILE line (a byte order mark passed over) and a TRACK
    // line after it. Every corpus sheet gives each of its tracks one.
    std::vector<size_t> track_titles;
    size_t tracks = 0;
    bool after_file = false, in_tracks = false;
    for (size_t i = 0; i < old_lines.size(); ++i) {
      std::string line = old_lines[i];
      if (i == 0 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
      if (starts_with_text(line, "TRACK")) ++tracks;
      if (!after_file) {
        after_file = starts_with_text(line, "F");
      } else if (!in_tracks) {
        in_tracks = starts_with_text(line, "TR");
      } else if (starts_with_text(line, "TITLE")) {
        track_titles.push_back(i);
      }
    }
    ASSERT_GT(tracks, 0u);
    EXPECT_EQ(track_titles.size(), tracks) << "one TITLE line a track, the album's not counted";

    std::vector<std::string> titles, lengths;
    std::string given = read_file(corpus + "/" + name.substr(0, name.size() - 4) + ".freedb.txt");
    for (const std::string& line : split_lines(given)) {
      std::vector<std::string> fields = fields_of(line);
      ASSERT_EQ(fields.size(), 3u) << line;
      titles.push_back(fields[1]);
      lengths.push_back(fields[2]);
    }
    if (given.empty()) {
      for (size_t i = 1; i <= track_titles.size(); ++i) {
        titles.push_back("Retitled " + std::to_string(i));
        char length[16];
        std::snprintf(length, sizeof length, i % 5 == 0 ? "1:%02zu:07" : "%zu:%02zu", i % 12,
                      i * 7 % 60);
        lengths.push_back(length);
      }
    }
    ASSERT_EQ(titles.size(), track_titles.size());
    std::string expected;
    for (size_t i = 0, next_title = 0; i < old_lines.size(); ++i) {
      std::string line = old_lines[i];
      if (next_title < track_titles.size() && track_titles[next_title] == i) {
        line = line.substr(0, line.find('"') + 1) + titles[next_title++] + "\"";
      }
      expected += line + "\r\n";
    }

    const TrackLists lists = track_lists_for(titles, lengths);
    for (const std::string& list : {lists.old_order, lists.page_order}) {
      SCOPED_TRACE(list == lists.old_order ? "old order" : "page order");
      Scratch scratch({{name, old_sheet}, {"freedb.txt", list}});
      ToolRun run = scratch.run(tool, {name});
      EXPECT_EQ(run.output, all_ok);
      EXPECT_EQ(run.exit_code, 0);
      EXPECT_EQ(scratch.files(),
                (Files{{name, expected}, {name + ".bak", old_sheet}, {"freedb.txt", list}}));
    }
  }
  EXPECT_EQ(refused, 1) << "the corpus has one UTF-16 sheet";
}

// ---- Every call of a run made to fail --------------------------------------------------------

// One call the tool made, as the faults build's log names it: "read a.cue.bak".
struct Call {
  std::string kind, target;
};

std::vector<Call> calls_of(const std::string& log) {
  std::vector<Call> calls;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    size_t space = line.find(' ');
    calls.push_back(
        {line.substr(0, space), space == std::string::npos ? "" : line.substr(space + 1)});
  }
  return calls;
}

// An error a call can meet, and the I/O code the tool must stop with.
struct PlantedError {
  unsigned error;
  int code;
};

std::vector<PlantedError> errors_for(const std::string& kind) {
  if (kind == "open_read" || kind == "create_write") return {{2, 2}, {3, 3}, {5, 5}};
  if (kind == "move") return {{2, 2}, {3, 3}, {5, 5}, {183, 5}};
  if (kind == "read") return {{30, 161}};    // a read fault, translated as 19 to 31 are
  if (kind == "write") return {{112, 101}};  // a short write (the disk is full) is 101
  if (kind == "close") return {{29, 160}};
  // The new sheet's owner, mode and access list: a refusal is no failure of the run.
  if (kind == "copy_owner" || kind == "copy_mode" || kind == "copy_acl") return {{5, 0}, {50, 0}};
  return {};
}

bool starts_with(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

// What must hold after any run, failed or not: the old sheet's bytes are there, whole, under
// the sheet's name or the backup name; a new sheet under the sheet's name is the start of the
// right result, never anything else; the track list is untouched; nothing else appears.
void expect_nothing_lost(const Files& after, const Files& before, const std::string& sheet_bytes,
                         const std::string& retitled_bytes) {
  for (const auto& [name, bytes] : after) {
    EXPECT_TRUE(name == "a.cue" || name == "a.cue.bak" || name == "freedb.txt") << name;
  }
  EXPECT_EQ(after.count("freedb.txt") ? after.at("freedb.txt") : "", before.at("freedb.txt"));
  bool has_sheet = after.count("a.cue") != 0, has_backup = after.count("a.cue.bak") != 0;
  if (has_backup) {
    EXPECT_EQ(after.at("a.cue.bak"), sheet_bytes) << "the backup is the old sheet, whole";
    if (has_sheet) {
      EXPECT_TRUE(starts_with(retitled_bytes, after.at("a.cue")))
          << "the new sheet is the start of the right one: " << after.at("a.cue");
    }
  } else {
    ASSERT_TRUE(has_sheet) << "the old sheet is gone";
    EXPECT_EQ(after.at("a.cue"), sheet_bytes) << "without a backup the sheet is untouched";
  }
}

class EveryCallFails : public EndToEnd, public testing::WithParamInterface<uint32_t> {};

TEST_P(EveryCallFails, AndTheRunEndsSoundly) {
  if (faults_tool.empty()) GTEST_SKIP() << "no --faults-tool";
  const std::string old_sheet = long_sheet(40), list = long_track_list(40);
  const std::string new_sheet = reference::new_sheet(old_sheet, list);
  const Files before = {{"a.cue", old_sheet}, {"freedb.txt", list}};
  const Files done_files = {{"a.cue", new_sheet}, {"a.cue.bak", old_sheet}, {"freedb.txt", list}};
  RunOptions options;
  options.read_chunks = GetParam();
  options.log_calls = true;
  // A private sheet: whatever fails, the new sheet is never more open than the old one.
  const mode_t old_mode = 0640;
  auto scratch_with_sheet = [&] {
    auto scratch = std::make_unique<Scratch>(before);
    chmod((scratch->path() + "/a.cue").c_str(), old_mode);
    return scratch;
  };

  // The run as it goes when nothing fails, and every call it makes.
  auto normal_scratch = scratch_with_sheet();
  ToolRun normal = normal_scratch->run_with(faults_tool, {"a.cue"}, options);
  ASSERT_EQ(normal.output, all_ok);
  ASSERT_EQ(normal.exit_code, 0);
  if (!windows_program) {
    ASSERT_EQ(mode_of(normal_scratch->path() + "/a.cue"), old_mode);
  }
  const std::vector<Call> calls = calls_of(normal.calls);
  std::set<std::string> kinds;
  for (const Call& call : calls)
    kinds.insert(call.kind);
  ASSERT_EQ(kinds.size(), 9u) << normal.calls;  // every kind of call is met
  size_t sheet_closed = calls.size();           // the index of the new sheet's close
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].kind == "close" && calls[i].target == "a.cue") sheet_closed = i;
  }
  ASSERT_LT(sheet_closed, calls.size());
  // Before the move the sheet is looked at: opened, read and closed, after the track list's
  // first read. A failure up to the move leaves everything untouched.
  auto index_of = [&](const std::string& kind, const std::string& target) {
    size_t at = 0;
    while (at < calls.size() && (calls[at].kind != kind || calls[at].target != target))
      ++at;
    return at;
  };
  const size_t moved = index_of("move", "a.cue a.cue.bak");
  ASSERT_LT(moved, calls.size());
  EXPECT_LT(index_of("read", "freedb.txt"), index_of("open_read", "a.cue"));
  EXPECT_LT(index_of("open_read", "a.cue"), index_of("read", "a.cue"));
  EXPECT_LT(index_of("read", "a.cue"), index_of("close", "a.cue"));
  EXPECT_LT(index_of("close", "a.cue"), moved);
  // The calls whose success the OK lines report.
  const std::pair<Call, const char*> reported[] = {{{"open_read", "freedb.txt"}, opened},
                                                   {{"open_read", "a.cue.bak"}, backed_up},
                                                   {{"create_write", "a.cue"}, created}};

  int runs = 0;
  for (size_t k = 1; k <= calls.size(); ++k) {
    const Call& failing = calls[k - 1];
    for (const PlantedError& planted : errors_for(failing.kind)) {
      SCOPED_TRACE("call " + std::to_string(k) + " of " + std::to_string(calls.size()) + ": " +
                   failing.kind + " " + failing.target + " fails with " +
                   std::to_string(planted.error));
      options.fault = "any:" + std::to_string(k) + ":" + std::to_string(planted.error) + ":100";
      options.log_calls = false;
      auto scratch_in_use = scratch_with_sheet();
      const Scratch& scratch = *scratch_in_use;
      ToolRun run = scratch.run_with(faults_tool, {"a.cue"}, options);
      ++runs;
      Files after = scratch.files();
      ASSERT_LT(run.exit_code, 1000) << "ended by a signal (14: it hung)";
      expect_quiet(run);
      expect_nothing_lost(after, before, old_sheet, new_sheet);

      // The OK lines of the calls before the failing one, and of those after it while the run
      // goes on: only a failed open of the backup or the new sheet lets it go on.
      bool goes_on = failing.kind == "create_write" ||
                     (failing.kind == "open_read" && failing.target == "a.cue.bak");
      std::string ok_lines;
      for (const auto& [call, message] : reported) {
        size_t at = 0;
        while (at < calls.size() &&
               (calls[at].kind != call.kind || calls[at].target != call.target)) {
          ++at;
        }
        ASSERT_LT(at, calls.size());
        if (at + 1 < k || (at + 1 > k && goes_on)) ok_lines += lines({message});
      }

      const bool permission_call = failing.kind.rfind("copy_", 0) == 0;
      if (!windows_program && after.count("a.cue") != 0 && after.count("a.cue.bak") != 0) {
        // The new sheet: its own owner's alone until it has the old sheet's mode, and then that.
        const mode_t mode = mode_of(scratch.path() + "/a.cue");
        EXPECT_EQ(mode & ~old_mode, 0u) << "the new sheet is more open than the old: " << mode;
        if (run.exit_code == 0) {
          EXPECT_EQ(mode, failing.kind == "copy_mode" ? 0600u : old_mode);
        }
      }

      if (failing.kind == "open_read" && failing.target == "freedb.txt") {
        EXPECT_EQ(run.output, lines({"Error open \"freedb.txt\" !"}));
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(after, before);
      } else if (failing.kind == "open_read" && failing.target == "a.cue") {
        // The sheet could not be opened for the look: the move is left to tell, and here it works.
        EXPECT_EQ(run.output, all_ok);
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(after, done_files);
      } else if (permission_call) {
        // The sheet keeps fewer permissions than it might; the run is done all the same.
        EXPECT_EQ(run.output, all_ok);
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(after, done_files);
      } else if (failing.kind == "write" && failing.target == "<stdout>") {
        // The messages could not be written in full: the run's work is done, its exit says not.
        EXPECT_TRUE(starts_with(all_ok, run.output) && run.output.size() < all_ok.size())
            << run.output;
        EXPECT_EQ(run.exit_code, 101);
        EXPECT_EQ(after, done_files);
      } else {
        int code = goes_on ? 103 : failing.kind == "write" ? 101 : planted.code;
        expect_runtime_error(run.output, ok_lines, code);
        EXPECT_EQ(run.exit_code, code);
        if (k - 1 <= moved) {
          EXPECT_EQ(after, before) << "nothing is touched up to the move";
        }
        if (k - 1 > sheet_closed) {
          EXPECT_EQ(after, done_files) << "the new sheet was complete";
        }
      }
    }
  }
  std::printf("[ figures  ] %zu calls, %d runs with a failed call (read chunks: seed %u)\n",
              calls.size(), runs, GetParam());
}

// Reads handed back whole (seed 0) and in random chunks.
INSTANTIATE_TEST_SUITE_P(, EveryCallFails, testing::Values(0u, 7u), [](const auto& info) {
  return info.param == 0 ? std::string("WholeReads")
                         : "ReadChunksSeed" + std::to_string(info.param);
});

// Whatever sizes the reads come in, the files and the messages come out the same.
TEST_F(EndToEnd, EveryReadChunkingGivesTheSameResult) {
  if (faults_tool.empty()) GTEST_SKIP() << "no --faults-tool";
  // Line ends of every kind, a line longer than 255 bytes, and a track list with LF and CR.
  const std::string old_sheet = "TITLE \"Album\"\rFILE \"a.wav\" WAVE\n" + long_sheet(8) +
                                "  TRACK 99 AUDIO\n    TITLE \"" + std::string(400, 'x') +
                                "\"\r    TITLE \"last\"";
  // A track list in both orders, and album lines after the sheet's first FILE line.
  const std::string list = "1.\tOne\t1:00\n2.\t2:00\tTwo\r3.\tThree\t3:00\r\n" + long_track_list(8);
  const Files before = {{"a.cue", old_sheet}, {"freedb.txt", list}};
  const Files expected = {{"a.cue", reference::new_sheet(old_sheet, list)},
                          {"a.cue.bak", old_sheet},
                          {"freedb.txt", list}};
  for (uint32_t seed = 0; seed <= 40; ++seed) {
    SCOPED_TRACE("read chunks seed " + std::to_string(seed));
    RunOptions options;
    options.read_chunks = seed;
    Scratch scratch(before);
    ToolRun run = scratch.run_with(faults_tool, {"a.cue"}, options);
    EXPECT_EQ(run.output, all_ok);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(scratch.files(), expected);
  }
}

// ---- Bad input at the user level -------------------------------------------------------------

bool can_drop_privileges() {
  return geteuid() != 0 || access("/usr/bin/setpriv", X_OK) == 0 ||
         access("/bin/setpriv", X_OK) == 0;
}

// Runs without the privileges that read any file whatever (root's, in CI); the scratch folder is
// opened to everybody so that the unprivileged run can work in it.
ToolRun run_unprivileged(const Scratch& scratch, const std::string& tool,
                         const std::vector<std::string>& arguments) {
  chmod(scratch.path().c_str(), 0777);
  RunOptions options;
  options.unprivileged = true;
  return scratch.run_with(tool, arguments, options);
}

TEST_F(EndToEnd, AnUnreadableTrackListIsReportedAndNothingTouched) {
  if (!can_drop_privileges()) GTEST_SKIP() << "running as root without setpriv";
  if (!settings.launcher.empty()) GTEST_SKIP() << "a launcher's own files belong to this user";
  Files before = {{"a.cue", sheet}, {"freedb.txt", track_list}};
  Scratch scratch(before);
  chmod((scratch.path() + "/freedb.txt").c_str(), 0);
  ToolRun run = run_unprivileged(scratch, tool, {"a.cue"});
  EXPECT_EQ(run.output, lines({"Error open \"freedb.txt\" !"}));
  EXPECT_EQ(run.exit_code, 0);
  chmod((scratch.path() + "/freedb.txt").c_str(), 0644);
  EXPECT_EQ(scratch.files(), before);
  expect_quiet(run);
}

TEST_F(EndToEnd, ASheetInAFolderThatCannotBeWrittenStopsAt5AndNothingTouched) {
  if (!can_drop_privileges()) GTEST_SKIP() << "running as root without setpriv";
  if (!settings.launcher.empty()) GTEST_SKIP() << "a launcher's own files belong to this user";
  Files before = {{"disc", folder_mark}, {"disc/a.cue", sheet}, {"freedb.txt", track_list}};
  Scratch scratch(before);
  chmod((scratch.path() + "/disc").c_str(), 0555);
  ToolRun run = run_unprivileged(scratch, tool, {"disc/a.cue"});
  chmod((scratch.path() + "/disc").c_str(), 0755);
  expect_runtime_error(run.output, lines({opened}), 5);
  EXPECT_EQ(run.exit_code, 5);
  EXPECT_EQ(scratch.files(), before);
}

// ---- Other people's files --------------------------------------------------------------------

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

// Just after the rename, another user who may write the folder takes the sheet's name again: the
// faults build plays that racer. Whatever now stands there is not written through, not emptied
// and not given the sheet's permissions; the run stops at its first write, and the old sheet is
// whole as the backup.
TEST_F(EndToEnd, ANameTakenAgainAfterTheRenameIsNeverWrittenThrough) {
  if (faults_tool.empty()) GTEST_SKIP() << "no --faults-tool";
  const Files far_files = {{"victim", "precious, and not the tool's"}};
  Scratch elsewhere(far_files);
  const std::string far_victim = elsewhere.path() + "/victim";
  const struct {
    const char* what;
    std::string plant;     // BRENVIK_PLANT
    std::string standing;  // what then stands at the sheet's name
    bool posix_only;
  } cases[] = {
      {"a file", "file:planted by another user\n", "planted by another user\n", false},
      {"a link to a file beside it", "symlink:victim", symlink_to("victim"), true},
      {"a link to a file elsewhere", "symlink:" + far_victim, symlink_to(far_victim), true},
      {"a link to nothing yet", "symlink:made-through-the-link",
       symlink_to("made-through-the-link"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.posix_only && windows_program) {
      std::printf(
          "[ skipped  ] %s: the Windows build's racer plants files only (a Windows link "
          "needs a privilege)\n",
          c.what);
      continue;
    }
    Files before = {{"a.cue", sheet}, {"freedb.txt", track_list}, {"victim", "precious"}};
    Scratch scratch(before);
    chmod((scratch.path() + "/a.cue").c_str(), 0640);
    chmod((scratch.path() + "/victim").c_str(), 0600);
    chmod(far_victim.c_str(), 0600);
    RunOptions options;
    options.plant = c.plant;
    ToolRun run = scratch.run_with(faults_tool, {"a.cue"}, options);
    expect_runtime_error(run.output, lines({opened, backed_up}), 103);
    EXPECT_EQ(run.exit_code, 103);
    Files after = before;
    after["a.cue.bak"] = sheet;
    after["a.cue"] = c.standing;
    EXPECT_EQ(scratch.files(), after);
    EXPECT_EQ(elsewhere.files(), far_files);
    if (!windows_program) {
      EXPECT_EQ(mode_of(scratch.path() + "/victim"), 0600u);
      EXPECT_EQ(mode_of(far_victim), 0600u);
      EXPECT_EQ(mode_of(scratch.path() + "/a.cue.bak"), 0640u);
    }
    expect_quiet(run);
  }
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
        EXPECT_EQ(run.output, all_ok);
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(scratch.files(), retitled_files);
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
    EXPECT_EQ(run.output, all_ok);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(scratch.files(), retitled_files);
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
    EXPECT_EQ(run.output, all_ok);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(scratch.files(), retitled_files);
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
  EXPECT_EQ(run.output, all_ok);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(scratch.files(), retitled_files);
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
  EXPECT_EQ(run.output, all_ok);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(scratch.files(), retitled_files);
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
  EXPECT_EQ(run.output, all_ok);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(scratch.files(), retitled_files);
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

// Past the limit a write fails instead of killing the run silently: it ends with the report for
// a full disk, and the backup is whole.
TEST_F(EndToEnd, PastTheFileSizeLimitTheRunStopsWith101AndTheBackupIsWhole) {
  if (windows_program) {
    GTEST_SKIP() << "a POSIX process limit, which Windows has not; under Wine it binds Wine's own "
                    "files before the tool starts";
  }
  const std::string old_sheet = long_sheet(120), list = long_track_list(120);
  const std::string new_sheet = reference::new_sheet(old_sheet, list);
  const rlim_t limit = 4096;  // sixteen buffers
  ASSERT_GT(new_sheet.size(), limit);
  Scratch scratch({{"a.cue", old_sheet}, {"freedb.txt", list}});
  RunOptions options;
  options.file_size_limit = limit;
  ToolRun run = scratch.run_with(tool, {"a.cue"}, options);
  expect_runtime_error(run.output, lines({opened, backed_up, created}), 101);
  EXPECT_EQ(run.exit_code, 101);
  EXPECT_EQ(scratch.files(), (Files{{"a.cue", new_sheet.substr(0, limit)},
                                    {"a.cue.bak", old_sheet},
                                    {"freedb.txt", list}}));
  expect_quiet(run);
}

// Writes a sheet of a header and `blocks` tracks into `path`, without holding it in memory.
const std::string big_header = "TITLE \"Album\"\r\nFILE \"album.wav\" WAVE\r\n";
const std::string track_block =
    "  TRACK 01 AUDIO\r\n    TITLE \"Old\"\r\n    PERFORMER \"Band\"\r\n    INDEX 01 00:00:00\r\n";

void write_big_sheet(const std::string& path, size_t blocks) {
  std::ofstream out(path, std::ios::binary);
  out << big_header;
  std::string chunk;
  for (int i = 0; i < 1024; ++i)
    chunk += track_block;
  for (size_t done = 0; done < blocks; done += 1024)
    out.write(chunk.data(), static_cast<std::streamsize>(std::min<size_t>(1024, blocks - done) *
                                                         track_block.size()));
}

// Whether `path` holds, byte for byte, the retitled big sheet: the first two TITLE lines get the
// track list's titles, the others stay as they are, since the track list has run out.
bool holds_retitled_big_sheet(const std::string& path, size_t blocks) {
  std::ifstream in(path, std::ios::binary);
  std::string expected_start = big_header;
  for (const char* title : {"First Light", "Second Wind"}) {
    std::string block = track_block;
    block.replace(block.find("Old"), 3, title);
    expected_start += block;
  }
  std::string start(expected_start.size(), 0);
  if (!in.read(start.data(), static_cast<std::streamsize>(start.size())) || start != expected_start)
    return false;
  std::string block(track_block.size(), 0);
  for (size_t i = 2; i < blocks; ++i) {
    if (!in.read(block.data(), static_cast<std::streamsize>(block.size())) || block != track_block)
      return false;
  }
  return in.peek() == std::char_traits<char>::eof();
}

TEST_F(EndToEnd, AHundredMegabyteSheetCompletesInConstantMemory) {
  if (settings.peak_memory.empty()) GTEST_SKIP() << "no --peak-memory";
  if (!settings.launcher.empty()) GTEST_SKIP() << "the launcher's memory would be measured";
  const size_t big_blocks = 100 * 1000 * 1000 / track_block.size() + 1;
  long peak_kb[2] = {0, 0};
  const size_t blocks[2] = {2, big_blocks};
  for (int i = 0; i < 2; ++i) {
    Scratch scratch({{"freedb.txt", track_list}});
    write_big_sheet(scratch.path() + "/a.cue", blocks[i]);
    RunOptions options;
    options.timeout_seconds = 600;
    options.measure_memory = true;
    ToolRun run = scratch.run_with(tool, {"a.cue"}, options);
    EXPECT_EQ(run.output, all_ok);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(holds_retitled_big_sheet(scratch.path() + "/a.cue", blocks[i]));
    struct stat backup;
    ASSERT_EQ(stat((scratch.path() + "/a.cue.bak").c_str(), &backup), 0);
    EXPECT_EQ(static_cast<size_t>(backup.st_size),
              big_header.size() + blocks[i] * track_block.size());
    peak_kb[i] = run.peak_memory_kb;
  }
  EXPECT_GE(big_blocks * track_block.size(), 100u * 1000 * 1000);
  ASSERT_GT(peak_kb[0], 0) << "no measure";
  // The tool holds a few fixed buffers whatever the size; a megabyte covers the noise of the
  // loader and the sanitizers' own books, and is a hundredth of the sheet.
  EXPECT_LE(peak_kb[1], peak_kb[0] + 1024) << "small sheet: " << peak_kb[0] << " kB";
  std::printf("[ figures  ] peak memory %ld kB for a small sheet, %ld kB for %zu bytes\n",
              peak_kb[0], peak_kb[1], big_header.size() + big_blocks * track_block.size());
}

// A full disk for real: a small tmpfs that holds the old sheet but not the old and the new one.
TEST_F(EndToEnd, TheDiskFillsWhileTheNewSheetIsWritten) {
  const std::string old_sheet = long_sheet(120), list = long_track_list(120);
  const std::string new_sheet = reference::new_sheet(old_sheet, list);
  ASSERT_GT(old_sheet.size(), 9000u);
  Scratch scratch({{"freedb.txt", list}, {"disc", folder_mark}});
  const std::string disc = scratch.path() + "/disc";
  // 16 kB of room: the old sheet fits, a second copy does not.
  if (geteuid() != 0 ||
      std::system(("mount -t tmpfs -o size=16k tmpfs '" + disc + "' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "no tmpfs can be mounted here; the seam covers a full disk (FailureTable)";
  }
  write_file(disc + "/a.cue", old_sheet);
  if (read_file(disc + "/a.cue") != old_sheet) std::system(("umount '" + disc + "'").c_str());
  ASSERT_EQ(read_file(disc + "/a.cue"), old_sheet) << "the old sheet must fit";
  ToolRun run = scratch.run(tool, {"disc/a.cue"});
  Files after = scratch.files();
  std::system(("umount '" + disc + "'").c_str());
  expect_runtime_error(run.output, lines({opened, backed_up, created}), 101);
  EXPECT_EQ(run.exit_code, 101);
  EXPECT_EQ(after["disc/a.cue.bak"], old_sheet);
  EXPECT_LT(after["disc/a.cue"].size(), new_sheet.size());
  EXPECT_TRUE(starts_with(new_sheet, after["disc/a.cue"]));
}

// Standard output that cannot be written: the exit code says so, and the files agree with each
// other: either untouched, or the backup holds the old sheet and the new sheet is complete.
struct UnwritableOutputCase {
  const char* what;
  std::vector<std::string> arguments;
  Files before;
  int exit_code;
  Files after;
};

const UnwritableOutputCase unwritable_output_cases[] = {
    {"a normal run",
     {"a.cue"},
     {{"a.cue", sheet}, {"freedb.txt", track_list}},
     101,
     {{"a.cue", retitled}, {"a.cue.bak", sheet}, {"freedb.txt", track_list}}},
    {"the usage", {}, {{"freedb.txt", track_list}}, 101, {{"freedb.txt", track_list}}},
    {"no track list", {"a.cue"}, {{"a.cue", sheet}}, 101, {{"a.cue", sheet}}},
    {"a run-time error keeps its own code",
     {"a.cue"},
     {{"a.cue", sheet}, {"a.cue.bak", "older"}, {"freedb.txt", track_list}},
     5,
     {{"a.cue", sheet}, {"a.cue.bak", "older"}, {"freedb.txt", track_list}}},
    {"a refused UTF-16 sheet keeps its code",
     {"a.cue"},
     {{"a.cue", utf16le_sheet}, {"freedb.txt", track_list}},
     13,
     {{"a.cue", utf16le_sheet}, {"freedb.txt", track_list}}},
};

TEST_F(EndToEnd, StandardOutputThatCannotBeWrittenEndsWithAFailingCode) {
  for (StandardOutput output : {StandardOutput::full, StandardOutput::closed_pipe}) {
    for (const UnwritableOutputCase& c : unwritable_output_cases) {
      SCOPED_TRACE(std::string(c.what) +
                   (output == StandardOutput::full ? ", to /dev/full" : ", to a closed pipe"));
      Scratch scratch(c.before);
      RunOptions options;
      options.output = output;
      ToolRun run = scratch.run_with(tool, c.arguments, options);
      if (windows_program && output == StandardOutput::full) {
        // Windows takes /dev/full for a character device, where each line is written out as
        // it is said: the first one fails and the run stops before it touches a file.
        EXPECT_EQ(run.exit_code, 101);
        EXPECT_EQ(scratch.files(), c.before);
      } else {
        EXPECT_EQ(run.exit_code, c.exit_code);
        EXPECT_EQ(scratch.files(), c.after);
      }
      expect_quiet(run);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const struct {
    const char* flag;
    std::string* value;
  } flags[] = {{"--tool=", &settings.tool},         {"--faults-tool=", &settings.faults_tool},
               {"--launcher=", &settings.launcher}, {"--corpus=", &settings.corpus},
               {"--examples=", &settings.examples}, {"--peak-memory=", &settings.peak_memory}};
  for (int i = 1; i < argc; ++i) {
    bool known = false;
    for (const auto& f : flags) {
      if (std::string(argv[i]).rfind(f.flag, 0) == 0) {
        *f.value = argv[i] + std::strlen(f.flag);
        known = true;
      }
    }
    if (!known) {
      std::fprintf(stderr, "unknown argument: %s\n", argv[i]);
      return 2;
    }
  }
  return RUN_ALL_TESTS();
}
