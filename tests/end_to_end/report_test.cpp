// The run-time error report's trace, read back through the program's own symbol table: after
// the place of the failed guard come the places of every calling level of the program's own
// code, nearest first, up to main, and nothing beyond it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "testsupport/case_name.h"
#include "testsupport/sheets.h"

namespace end_to_end {
namespace {

// A program's functions by the address of their first byte, as the report prints addresses:
// offsets into the image, or for a 32-bit Windows program the addresses themselves.
class Functions {
 public:
  explicit Functions(const std::string& program) {
    std::string command = settings.nm + " -n -C --defined-only '" + program + "' 2>/dev/null";
    FILE* listing = popen(command.c_str(), "r");
    if (listing == nullptr) return;
    char line[4096];
    while (std::fgets(line, sizeof line, listing) != nullptr) {
      // "address type name", the name demangled and possibly with spaces of its own.
      std::istringstream fields(line);
      std::string address, type, name;
      fields >> address >> type;
      std::getline(fields >> std::ws, name);
      uint64_t value = std::stoull(address, nullptr, 16);
      if (name == "__ehdr_start") base_ = value;  // ELF: offsets from the image's start
      if (type == "T" || type == "t" || type == "W") by_address_[value] = name;
    }
    pclose(listing);
    // Windows: a 32-bit program prints the addresses themselves, a 64-bit one offsets from its
    // image base.
    base_ += base_of_64_bit_windows_program(program);
  }

  bool empty() const { return by_address_.empty(); }

  // The name of the function a printed return address returns into, without its namespace and
  // parameters. The byte before it is looked up: it belongs to the call, and a call the caller
  // never returns from can be its last instruction.
  std::string returned_into(uint64_t printed) const {
    auto after = by_address_.upper_bound(base_ + printed - 1);
    if (after == by_address_.begin()) return "?";
    std::string name = std::prev(after)->second;
    const std::string anonymous = "(anonymous namespace)::";
    if (name.compare(0, anonymous.size(), anonymous) == 0) name.erase(0, anonymous.size());
    return name.substr(0, name.find('('));
  }

 private:
  // The image base a 64-bit Windows program's header names; 0 for any other program.
  static uint64_t base_of_64_bit_windows_program(const std::string& program) {
    std::ifstream file(program, std::ios::binary);
    char header[4096] = {};
    file.read(header, sizeof header);
    if (header[0] != 'M' || header[1] != 'Z') return 0;
    uint32_t pe = 0;
    std::memcpy(&pe, header + 0x3C, sizeof pe);
    // "PE\0\0", then the file header (20 bytes, the machine first), then the optional header,
    // whose image base lies 24 bytes in for a 64-bit program.
    if (pe > sizeof header - 56) return 0;
    uint16_t machine = 0;
    std::memcpy(&machine, header + pe + 4, sizeof machine);
    if (machine != 0x8664) return 0;
    uint64_t image_base = 0;
    std::memcpy(&image_base, header + pe + 24 + 24, sizeof image_base);
    return image_base;
  }

  std::map<uint64_t, std::string> by_address_;
  uint64_t base_ = 0;
};

// The addresses of a report's trace, the failed guard's place first.
std::vector<uint64_t> trace_of(const std::string& report) {
  std::vector<uint64_t> levels;
  static const std::regex level("\r\n  \\$([0-9A-F]{8})");
  for (std::sregex_iterator at(report.begin(), report.end(), level), end; at != end; ++at)
    levels.push_back(std::stoull((*at)[1].str(), nullptr, 16));
  return levels;
}

// Small functions that only guard a call (guard_io, read_guarded and the like) are levels of
// their own where the compiler does not inline them: they are passed over in the comparison.
bool only_guards(const std::string& function) {
  auto ends_with = [&](const std::string& tail) {
    return function.size() >= tail.size() &&
           function.compare(function.size() - tail.size(), tail.size(), tail) == 0;
  };
  return ends_with("guard_io") || ends_with("_guarded");
}

struct TraceCase {
  const char* what;
  Files before;
  std::string fault;  // run the faults build with this BRENVIK_FAULT
  int code;
  std::vector<std::string> levels;  // the functions of the trace, nearest first
};

const TraceCase trace_cases[] = {
    {"the backup name is taken: the run stops in put_aside",
     {{"a.cue", sheet}, {"a.cue.bak", "older"}, {"freedb.txt", track_list}},
     "",
     5,
     {"put_aside", "retitle", "run_retitler", "start_process", "main"}},
    {"the first read of the backup fails in copy_header",
     {{"a.cue", long_sheet(20)}, {"freedb.txt", long_track_list(20)}},
     "read_at:15:30",
     161,
     {"copy_header", "rewrite_sheet", "retitle", "run_retitler", "start_process", "main"}},
    {"the disk fills in rewrite_tracks",
     {{"a.cue", long_sheet(20)}, {"freedb.txt", long_track_list(20)}},
     "write:3:112:17",
     101,
     {"rewrite_tracks", "rewrite_sheet", "retitle", "run_retitler", "start_process", "main"}},
};

void PrintTo(const TraceCase& c, std::ostream* out) {
  *out << c.what;
}

class Trace : public EndToEnd, public testing::WithParamInterface<TraceCase> {};

TEST_P(Trace, NamesEveryLevelOfTheProgramsOwnCodeUpToMain) {
  const TraceCase& c = GetParam();
  ASSERT_FALSE(settings.nm.empty()) << "--nm names the program that lists symbols";
  if (!c.fault.empty() && faults_tool.empty()) GTEST_SKIP() << "no --faults-tool";
  const std::string& program = c.fault.empty() ? tool : faults_tool;
  Functions functions(program);
  ASSERT_FALSE(functions.empty()) << "no symbols in " << program;

  Scratch scratch(c.before);
  ToolRun run = scratch.run(program, {"a.cue"}, c.fault);
  ASSERT_EQ(run.exit_code, c.code) << run.output;
  size_t report = run.output.find("Runtime error ");
  ASSERT_NE(report, std::string::npos) << run.output;
  std::vector<uint64_t> levels = trace_of(run.output.substr(report));
  ASSERT_FALSE(levels.empty()) << run.output;

  std::vector<std::string> named;
  std::string all;  // every level, for the message
  for (uint64_t address : levels) {
    std::string function = functions.returned_into(address);
    all += "\n  " + function;
    if (!only_guards(function)) named.push_back(function);
  }
  EXPECT_EQ(named, c.levels) << "the trace's levels:" << all;
}

INSTANTIATE_TEST_SUITE_P(, Trace, testing::ValuesIn(trace_cases), CaseName());

}  // namespace
}  // namespace end_to_end
