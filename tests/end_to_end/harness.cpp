/*
 * Sets up throwaway folders for end-to-end runs, starts the tool under test inside them and reads
 * back what it did. parse_settings fills the global settings from flags, and EndToEnd::SetUp
 * copies them into each test. Scratch writes a Files map into a new temporary folder, where marker
 * values mean a folder, a FIFO or a symbolic link, and files() reads the folder back into that
 * same form so before and after compare directly. run_with forks the tool with piped output and
 * per-run environment variables, then gathers output, errors, exit status and optional reports.
 * The folder is removed at destruction unless the test failed while it existed.
 */
#include "harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

namespace end_to_end {

// Filled by parse_settings and read by EndToEnd::SetUp, run_with and expect_standard_error.
Settings settings;

// Every argument after argv[0] must start with one of these flags, and the value is whatever
// follows "=". For example, "--corpus=/data" sets corpus to "/data". A repeated flag keeps its
// last value. The first unknown argument returns false, with earlier flags already stored.
bool parse_settings(int argc, char** argv) {
  const struct {
    const char* flag;
    std::string* value;
  } flags[] = {{"--tool=", &settings.tool},
               {"--faults-tool=", &settings.faults_tool},
               {"--launcher=", &settings.launcher},
               {"--corpus=", &settings.corpus},
               {"--examples=", &settings.examples},
               {"--peak-memory=", &settings.peak_memory},
               {"--nm=", &settings.nm}};
  for (int i = 1; i < argc; ++i) {
    bool known = false;
    for (const auto& f : flags) {
      // rfind with position 0 can only match at the start, so this is a starts-with test.
      if (std::string(argv[i]).rfind(f.flag, 0) == 0) {
        *f.value = argv[i] + std::strlen(f.flag);
        known = true;
      }
    }
    if (!known) {
      std::fprintf(stderr, "unknown argument: %s\n", argv[i]);
      return false;
    }
  }
  return true;
}

// Prefixing the target with symlink_mark lets a Files value describe a link, and Scratch strips
// the mark again when it creates the link.
std::string symlink_to(const std::string& target) {
  return symlink_mark + target;
}

namespace {

// Compares only the first symlink_mark.size() bytes; a shorter string compares unequal.
bool is_symlink_mark(const std::string& bytes) {
  return bytes.compare(0, symlink_mark.size(), symlink_mark) == 0;
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Walks the folder recursively, keyed by paths relative to root and joined with "/". lstat keeps
// links from being followed. An entry that vanishes between readdir and lstat is skipped.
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
      // readlink does not add a terminating zero, so its length is used. A failure (-1) records an
      // empty target, and targets longer than 4096 bytes are cut.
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

// The failed checks of the running test so far; none outside a test.
int failures_so_far() {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  if (test == nullptr) return 0;
  int failed = 0;
  for (int i = 0; i < test->result()->total_part_count(); ++i)
    failed += test->result()->GetTestPartResult(i).failed() ? 1 : 0;
  return failed;
}

// Reads until end of file or an error, then closes fd, so callers must not close it again.
std::string drain(int fd) {
  std::string bytes;
  char chunk[4096];
  ssize_t count;
  while ((count = read(fd, chunk, sizeof chunk)) > 0)
    bytes.append(chunk, count);
  close(fd);
  return bytes;
}

}  // namespace

// Binary mode writes the bytes unchanged; a failure is not reported.
void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Keeps the permission, setuid, setgid and sticky bits of the entry itself without following
// links, and gives 0 if lstat fails.
mode_t mode_of(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The failure count taken here lets the destructor tell whether this test failed while the folder
// existed. Entries are created in the map's order, so a folder must come before anything inside
// it. mkdir's 0777 is reduced by the harness's umask.
Scratch::Scratch(const Files& files) : failures_before_(failures_so_far()) {
  std::string base = environment("TMPDIR").empty() ? "/tmp" : environment("TMPDIR");
  std::string pattern = base + "/brenvik-e2e-XXXXXX";
  path_ = mkdtemp(pattern.data());
  for (const auto& [name, bytes] : files) {
    if (bytes == folder_mark) {
      mkdir((path_ + "/" + name).c_str(), 0777);
    } else if (bytes == fifo_mark) {
      mkfifo((path_ + "/" + name).c_str(), 0666);
    } else if (is_symlink_mark(bytes)) {
      // A link that cannot be made counts as a failure, which also keeps the folder for
      // inspection.
      EXPECT_EQ(symlink(bytes.c_str() + symlink_mark.size(), (path_ + "/" + name).c_str()), 0);
    } else {
      write_file(path_ + "/" + name, bytes);
    }
  }
}

Scratch::~Scratch() {
  if (failures_so_far() > failures_before_) {
    // On standard output, where it falls among GoogleTest's lines on the failure.
    std::printf("kept the scratch folder of this failed case: %s\n", path_.c_str());
    std::fflush(stdout);
    return;
  }
  // The path is single-quoted for the shell.
  std::system(("rm -rf '" + path_ + "'").c_str());
}

Files Scratch::files() const {
  Files found;
  snapshot(path_, "", found);
  return found;
}

// Shorthand for run_with with only the fault variable set.
ToolRun Scratch::run(const std::string& tool, const std::vector<std::string>& arguments,
                     const std::string& fault) const {
  RunOptions options;
  options.fault = fault;
  return run_with(tool, arguments, options);
}

// The argument list is built in this order: setpriv words when running as root, the launcher split
// on whitespace, the memory tool with its report path, then the tool and its arguments.
ToolRun Scratch::run_with(const std::string& tool, const std::vector<std::string>& arguments,
                          const RunOptions& options) const {
  std::vector<std::string> words;
  // A process that is not root already runs unprivileged, so no setpriv is added. A negative group
  // clears supplementary groups instead of setting one.
  if (options.unprivileged && geteuid() == 0) {
    words = {"setpriv", "--reuid=65534", "--regid=65534",
             options.unprivileged_group < 0
                 ? "--clear-groups"
                 : "--groups=" + std::to_string(options.unprivileged_group)};
  }
  std::istringstream launcher(settings.launcher);
  for (std::string word; launcher >> word;)
    words.push_back(word);
  // The report and log sit beside the scratch folder, not inside it, so they never show up in
  // files().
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
    // Every write to /dev/full fails with ENOSPC, which tests a tool whose output cannot be
    // written.
    if (options.output == StandardOutput::full) {
      int full = open("/dev/full", O_WRONLY);
      dup2(full, 1);
    } else {
      dup2(output_pipe[1], 1);
    }
    dup2(error_pipe[1], 2);
    // Standard input comes from /dev/null, so the tool can never wait on a terminal.
    int nothing = open("/dev/null", O_RDONLY);
    dup2(nothing, 0);
    if (options.output != StandardOutput::closed_pipe) close(output_pipe[0]);
    close(output_pipe[1]);
    close(error_pipe[0]);
    // 126 and 127 follow the shell's convention for a failed setup and a failed exec, keeping them
    // apart from the tool's own codes.
    if (chdir(path_.c_str()) != 0) _exit(126);
    // Each variable is either set or removed, so values from the harness's own environment cannot
    // reach the tool.
    options.fault.empty() ? unsetenv("BRENVIK_FAULT")
                          : setenv("BRENVIK_FAULT", options.fault.c_str(), 1);
    if (options.read_chunks != 0) {
      setenv("BRENVIK_READ_CHUNKS", std::to_string(options.read_chunks).c_str(), 1);
    }
    if (options.log_calls) setenv("BRENVIK_CALL_LOG", call_log.c_str(), 1);
    options.plant.empty() ? unsetenv("BRENVIK_PLANT")
                          : setenv("BRENVIK_PLANT", options.plant.c_str(), 1);
    options.swap.empty() ? unsetenv("BRENVIK_SWAP")
                         : setenv("BRENVIK_SWAP", options.swap.c_str(), 1);
    options.swap_name.empty() ? unsetenv("BRENVIK_SWAP_NAME")
                              : setenv("BRENVIK_SWAP_NAME", options.swap_name.c_str(), 1);
    // A negative umask leaves the inherited one in place.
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
  // The parent must close its write ends, or drain would never see end of file.
  close(output_pipe[1]);
  close(error_pipe[1]);
  ToolRun run;
  // Standard error stays small (nothing, or a launcher's notes), so reading standard output
  // to its end first cannot block the child.
  if (options.output != StandardOutput::closed_pipe) run.output = drain(output_pipe[0]);
  run.errors = drain(error_pipe[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A death by signal becomes 1000 plus the signal number (SIGALRM gives 1014), which cannot clash
  // with an exit status of 0 to 255.
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  if (options.measure_memory) {
    // A missing report reads as empty, which atol turns into 0.
    run.peak_memory_kb = std::atol(read_file(memory_report).c_str());
    unlink(memory_report.c_str());
  }
  if (options.log_calls) {
    run.calls = read_file(call_log);
    unlink(call_log.c_str());
  }
  return run;
}

// The output must begin with before, and the rest must be exactly one match of
// runtime_error_report whose first group is code. A failed ASSERT returns only from this function.
void expect_runtime_error(const std::string& output, const std::string& before, int code) {
  ASSERT_GE(output.size(), before.size()) << output;
  EXPECT_EQ(output.substr(0, before.size()), before);
  static const std::regex report(runtime_error_report);
  std::smatch match;
  std::string rest = output.substr(before.size());
  ASSERT_TRUE(std::regex_match(rest, match, report)) << "not one report: " << rest;
  EXPECT_EQ(match[1].str(), std::to_string(code));
}

// Without root there is nothing to drop. With root, setpriv must be executable in /usr/bin or
// /bin.
bool can_drop_privileges() {
  return geteuid() != 0 || access("/usr/bin/setpriv", X_OK) == 0 ||
         access("/bin/setpriv", X_OK) == 0;
}

// The folder is opened to everyone so the tool, running as user 65534, can create files in it.
ToolRun run_unprivileged(const Scratch& scratch, const std::string& tool,
                         const std::vector<std::string>& arguments) {
  chmod(scratch.path().c_str(), 0777);
  RunOptions options;
  options.unprivileged = true;
  return scratch.run_with(tool, arguments, options);
}

// Writes the little-endian byte-order mark, then each byte followed by a zero byte, which is
// correct only for ASCII input: "A" gives FF FE 41 00.
std::string utf16le(const std::string& ascii) {
  std::string bytes = "\xFF\xFE";
  for (char byte : ascii)
    bytes += std::string{byte, 0};
  return bytes;
}

// The big-endian form puts the zero byte first: "A" gives FE FF 00 41.
std::string utf16be(const std::string& ascii) {
  std::string bytes = "\xFE\xFF";
  for (char byte : ascii)
    bytes += std::string{0, byte};
  return bytes;
}

// The length check above 4 means a tool named just ".exe" does not count as a Windows program. The
// fields are copied before the ASSERT, so they are set even when it fails.
void EndToEnd::SetUp() {
  tool = settings.tool;
  faults_tool = settings.faults_tool;
  corpus = settings.corpus;
  examples = settings.examples;
  windows_program = tool.size() > 4 && tool.compare(tool.size() - 4, 4, ".exe") == 0;
  ASSERT_FALSE(tool.empty()) << "--tool names the tool to run";
}

// A clean run exits with 0 and its output ends with the done line or a usage line, or its whole
// output is the version line.
bool ended_as_it_should(const ToolRun& run) {
  auto ends_with = [&](const std::string& tail) {
    return run.output.size() >= tail.size() &&
           run.output.compare(run.output.size() - tail.size(), tail.size(), tail) == 0;
  };
  return run.exit_code == 0 &&
         (ends_with(lines({done})) || ends_with(lines({usage_command})) ||
          ends_with(lines({usage_ignore_lengths})) || run.output == version_line + "\r\n");
}

// With a launcher the check is skipped entirely. Otherwise a clean run must leave standard error
// empty, and any other run exactly one prefixed line.
void EndToEnd::expect_standard_error(const ToolRun& run) {
  if (!settings.launcher.empty()) return;  // a launcher may have its own say there
  if (ended_as_it_should(run)) {
    EXPECT_EQ(run.errors, "") << "a run that ends as it should says nothing more";
    return;
  }
  // regex_match must cover the whole string, so a second line or a missing CRLF fails the check.
  static const std::regex one_line("brenvik: [^\r\n]+\r\n");
  EXPECT_TRUE(std::regex_match(run.errors, one_line))
      << "not one line of words on standard error: " << run.errors;
}

}  // namespace end_to_end
