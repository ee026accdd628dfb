// The faulty side is what the fault-injection tests stand on: it must fail exactly the call it
// is told to, take the bytes it is told to, and chunk reads as promised.

#include "testsupport/faulty_os.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>

#include "testsupport/disk_files.h"
#include "testsupport/memory_os.h"
#include "textio/line_file.h"

namespace {

TEST(FaultPlanText, ParsesEveryFormAndRefusesOthers) {
  struct Case {
    const char* text;
    bool parses;
    // These defaults are never compared: the loop skips refused texts right after the parse check.
    OsCallKind kind = OsCallKind::count;
    int nth = 0;
    OsError error = 0;
    uint32_t taken = 0;
  };
  // The refused texts are a trailing colon, a missing or extra field, trailing junk, an nth of 0,
  // the kind name "count", and names that are only close to a real one.
  const Case cases[] = {
      {"create_write:1:5", true, OsCallKind::create_write, 1, 5, 0},
      {"any:17:3", true, OsCallKind::any, 17, 3, 0},
      {"write:3:112:100", true, OsCallKind::write, 3, 112, 100},
      {"move:2:183", true, OsCallKind::move, 2, 183, 0},
      {"copy_owner:1:5", true, OsCallKind::copy_owner, 1, 5, 0},
      {"copy_mode:1:50", true, OsCallKind::copy_mode, 1, 50, 0},
      {"copy_acl:2:87", true, OsCallKind::copy_acl, 2, 87, 0},
      {"read_at:6:30", true, OsCallKind::read_at, 6, 30, 0},
      {"read:6:30", true, OsCallKind::read_at, 6, 30, 0},  // the older name of the same call
      {"facts_of_name:1:2", true, OsCallKind::facts_of_name, 1, 2, 0},
      {"facts:1:2", false},
      {"read_at_:1:5", false},
      {"copy:1:5", false},
      {"any:0:5", false},
      {"any:1", false},
      {"any:1:", false},
      {"any:1:5:", false},
      {"any:1:5x", false},
      {"count:1:5", false},
      {"rea:1:5", false},
      {"", false},
  };
  // Only the parse result is checked for every text; the fields are compared only where it parsed.
  for (const Case& c : cases) {
    FaultPlan plan;
    ASSERT_EQ(parse_fault_plan(c.text, &plan), c.parses) << c.text;
    if (!c.parses) continue;
    EXPECT_EQ(plan.kind, c.kind) << c.text;
    EXPECT_EQ(plan.nth, c.nth) << c.text;
    EXPECT_EQ(plan.error, c.error) << c.text;
    EXPECT_EQ(plan.bytes_taken, c.taken) << c.text;
  }
}

// One call of each kind, in a fixed order, through the faulty side over memory.
struct CallResults {
  OsError open, create, read, write, owner, mode, acl, close, facts, move;
  uint32_t written;
};
// This must equal the number of calls one_of_each makes. Its final check and the loop in
// FailsTheKthCallCountingEveryKind both rest on it.
constexpr int kinds_called = 10;

// The memory side is made current first, and the faulty side is then put over whatever os()
// returns. The ten calls follow in a fixed order, so a plan of any:k fails the k-th of them.
CallResults one_of_each(FaultPlan plan) {
  MemoryOs memory;
  memory.files["in"] = "bytes";
  MemoryOsInUse in_use(memory);
  use_faulty_os(os(), plan);
  CallResults results;
  PermissionCopy copy;
  char buffer[16];
  uint32_t got = 0;
  FileFacts facts;
  // "in" holds five bytes; the read below starts at offset 1.
  results.open = os().open_read("in", &copy.from, &copy.old_file);
  results.create = os().create_write("out", &copy.to, &copy.new_file);
  results.read = os().read_at(copy.from, 1, buffer, sizeof buffer, &got);
  // Ten bytes are asked for here; the count written is what
  // AFailingWriteTakesTheBytesItIsToldButNeverAll checks.
  results.write = os().write(copy.to, "0123456789", 10, &results.written);
  results.owner = os().copy_owner(&copy);
  results.mode = os().copy_mode(copy);
  results.acl = os().copy_acl(copy);
  results.close = os().close(copy.to);
  results.facts = os().facts_of_name("in", &facts);
  results.move = os().move("in", "moved");
  EXPECT_EQ(calls_seen(OsCallKind::any), kinds_called);
  use_os(nullptr);
  return results;
}

TEST(FaultyOs, FailsTheKthCallCountingEveryKind) {
  for (int k = 1; k <= kinds_called; ++k) {
    // The braces fill kind, nth, error and bytes_taken, in the order the parse test checks them.
    CallResults r = one_of_each({OsCallKind::any, k, 87, 0});
    OsError got[] = {r.open, r.create, r.read,  r.write, r.owner,
                     r.mode, r.acl,    r.close, r.facts, r.move};
    // A call after the failed one may meet its consequence (a handle that never opened), but
    // only call k answers with the planted error, and every call before it succeeds.
    for (int call = 1; call <= kinds_called; ++call) {
      SCOPED_TRACE("failing " + std::to_string(k) + ", call " + std::to_string(call));
      if (call < k) {
        EXPECT_EQ(got[call - 1], os_ok);
      } else if (call == k) {
        EXPECT_EQ(got[call - 1], 87u);
      } else {
        // A later call may fail because an earlier one did, but never with 87. That shows only one
        // call was failed.
        EXPECT_NE(got[call - 1], 87u);
      }
    }
  }
}

TEST(FaultyOs, FailsTheNthCallOfItsKindOnly) {
  const OsCallKind permission_kinds[] = {OsCallKind::copy_owner, OsCallKind::copy_mode,
                                         OsCallKind::copy_acl};
  for (OsCallKind kind : permission_kinds) {
    // A plan for one permission kind fails only that kind's first call. The other two permission
    // steps, and the create and close around them, succeed.
    CallResults r = one_of_each({kind, 1, 50, 0});
    OsError got[] = {r.owner, r.mode, r.acl};
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(got[i], permission_kinds[i] == kind ? 50u : os_ok) << static_cast<int>(kind);
    EXPECT_EQ(r.create, os_ok);
    EXPECT_EQ(r.close, os_ok);
  }
  const OsCallKind named_kinds[] = {OsCallKind::read_at, OsCallKind::facts_of_name};
  for (OsCallKind kind : named_kinds) {
    // read_at and facts_of_name are each called once, so nth 1 hits exactly the named one.
    CallResults r = one_of_each({kind, 1, 31, 0});
    EXPECT_EQ(r.read, kind == OsCallKind::read_at ? 31u : os_ok);
    EXPECT_EQ(r.facts, kind == OsCallKind::facts_of_name ? 31u : os_ok);
    EXPECT_EQ(r.open, os_ok);
    EXPECT_EQ(r.move, os_ok);
  }
}

// A failed copy_owner never reaches the side behind it: the new file's facts stay as they were,
// so the steps after it act on the file as it is.
TEST(FaultyOs, AFailedOwnerStepLeavesTheNewFilesFacts) {
  MemoryOs memory;
  MemoryOsInUse in_use(memory);
  OsCalls noting = os();
  // The side behind the faulty one marks the new file's owner as 7 whenever its copy_owner is
  // reached.
  noting.copy_owner = [](PermissionCopy* copy) {
    copy->new_file.owner = 7;
    return os_ok;
  };
  for (bool failing : {false, true}) {
    use_faulty_os(noting, failing ? FaultPlan{OsCallKind::copy_owner, 1, 5, 0} : FaultPlan{});
    PermissionCopy copy;
    EXPECT_EQ(os().copy_owner(&copy), failing ? 5u : os_ok);
    // An owner of 0 after the failing run shows the faulty side answered with the error without
    // calling the side behind it.
    EXPECT_EQ(copy.new_file.owner, failing ? 0u : 7u);
  }
  use_os(nullptr);
}

TEST(FaultyOs, AFailingWriteTakesTheBytesItIsToldButNeverAll) {
  // Ten bytes are asked for. A bytes_taken of 0 takes none and 4 takes four. A bytes_taken of 500
  // is held to 9, one short of all ten, so a failing write never reports the whole buffer taken.
  EXPECT_EQ(one_of_each({OsCallKind::write, 1, 112, 0}).written, 0u);
  EXPECT_EQ(one_of_each({OsCallKind::write, 1, 112, 4}).written, 4u);
  EXPECT_EQ(one_of_each({OsCallKind::write, 1, 112, 500}).written, 9u);
}

TEST(FaultyOs, ChunkedReadsHandBackOneTo256BytesAndRepeatForASeed) {
  auto sizes_for = [](uint32_t seed) {
    MemoryOs memory;
    // The file is about 100000 bytes of counting numbers, enough for hundreds of chunks whose
    // sizes can be compared.
    for (int i = 0; memory.files["in"].size() < 100000; ++i)
      memory.files["in"] += std::to_string(i) + " ";
    MemoryOsInUse in_use(memory);
    use_faulty_os(os(), FaultPlan{});
    use_read_chunks(seed);
    OsHandle in = 0;
    FileFacts facts;
    EXPECT_EQ(os().open_read("in", &in, &facts), os_ok);
    std::string sizes, bytes;
    char buffer[300];
    // got starts at 1 only to enter the loop. Each read asks at the offset already gathered, and a
    // read of 0 bytes ends it at the end of the file.
    for (uint32_t got = 1; got > 0;) {
      EXPECT_EQ(os().read_at(in, bytes.size(), buffer, sizeof buffer, &got), os_ok);
      if (got > 0) sizes += std::to_string(got) + " ";
      EXPECT_LE(got, 256u);
      bytes.append(buffer, got);
    }
    // Rebuilding the file exactly shows each chunk came from the offset asked, not merely in the
    // right size.
    EXPECT_EQ(bytes, memory.files["in"]);  // each chunk from where it was asked
    use_os(nullptr);
    return sizes;
  };
  // The same seed must give the same list of sizes, and another seed a different one. Over the
  // whole file more than 100 distinct sizes must appear, including 1 or 2.
  std::string first = sizes_for(7);
  EXPECT_EQ(first, sizes_for(7));
  EXPECT_NE(first, sizes_for(8));
  std::set<std::string> distinct;
  // This splits the space-ended list of sizes into its distinct values.
  for (size_t at = 0, end; (end = first.find(' ', at)) != std::string::npos; at = end + 1)
    distinct.insert(first.substr(at, end - at));
  EXPECT_GT(distinct.size(), 100u) << "sizes should vary: " << first.substr(0, 200);
  EXPECT_TRUE(distinct.count("1") || distinct.count("2")) << "small sizes come too";
}

TEST(FaultyOs, PlantsAreParsedAndASymlinkNeedsATarget) {
  const struct {
    const char* text;
    bool parses;
    Plant::Kind kind;
    const char* planted;
  } cases[] = {
      {"file:planted bytes", true, Plant::Kind::file, "planted bytes"},
      {"file:", true, Plant::Kind::file, ""},
      {"symlink:/etc/victim", true, Plant::Kind::symlink, "/etc/victim"},
      {"symlink:", false, Plant::Kind::nothing, ""},
      {"link:x", false, Plant::Kind::nothing, ""},
      {"", false, Plant::Kind::nothing, ""},
  };
  for (const auto& c : cases) {
    Plant plant;
    ASSERT_EQ(parse_plant(c.text, &plant), c.parses) << c.text;
    if (!c.parses) continue;
    EXPECT_EQ(plant.kind, c.kind) << c.text;
    EXPECT_STREQ(plant.text, c.planted) << c.text;
  }
}

namespace fs = std::filesystem;

// A folder of its own under the system's temporary folder, removed at the end.
struct ScratchFolder {
  ScratchFolder() {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    // The test's name and a random number make the folder's name, so two runs of the same test get
    // separate folders.
    path = fs::temp_directory_path() / ("brenvik-faulty-" + std::string(test->name()) + "-" +
                                        std::to_string(std::random_device{}()));
    fs::create_directories(path);
  }
  ~ScratchFolder() { fs::remove_all(path); }
  std::string name(const char* relative) const { return path.string() + "/" + relative; }
  fs::path path;
};

TEST(FaultyOs, TheLogNamesEachCallAndWhatItActsOn) {
  ScratchFolder scratch;
  const std::string log = scratch.name("calls.log");
  MemoryOs memory;
  memory.files["in"] = "bytes";
  MemoryOsInUse in_use(memory);
  use_faulty_os(os(), FaultPlan{});
  // The log is started only after the faulty side is in use, since the calls it notes go through
  // that side.
  log_calls_to(log.c_str());
  PermissionCopy copy;
  char buffer[4];
  uint32_t got = 0, written = 0;
  FileFacts facts;
  os().open_read("in", &copy.from, &copy.old_file);
  os().read_at(copy.from, 2, buffer, sizeof buffer, &got);
  os().create_write("out", &copy.to, &copy.new_file);
  os().write(copy.to, "x", 1, &written);
  // Handle calls are noted by the name the handle was opened with. The permission steps name both
  // files, old then new.
  os().copy_owner(&copy);
  os().copy_mode(copy);
  os().copy_acl(copy);
  os().close(copy.to);
  os().close(copy.from);
  os().facts_of_name("in", &facts);
  os().move("in", "moved");
  log_calls_to(nullptr);
  // After log_calls_to(nullptr) nothing more is noted, so the log must end with the move.
  os().facts_of_name("moved", &facts);  // after the log ended: not noted
  use_os(nullptr);
  EXPECT_EQ(read_file(log),
            "open_read in\n"
            "read_at in\n"
            "create_write out\n"
            "write out\n"
            "copy_owner in out\n"
            "copy_mode in out\n"
            "copy_acl in out\n"
            "close out\n"
            "close in\n"
            "facts_of_name in\n"
            "move in moved\n");
}

// The racer of the swap, on the real file system: just before the first move another file
// takes the sheet's name, so the move takes a file that was never looked at, while the handle
// held open still reads the one that was.
TEST(FaultyOs, ASwapBeforeTheMovePutsAnotherFileAtTheName) {
  ScratchFolder scratch;
  std::ofstream(scratch.path / "a.cue", std::ios::binary) << "looked at\n";
  const std::string sheet_name = scratch.name("a.cue"), backup_name = scratch.name("a.cue.bak");
  use_faulty_os(native_os(), FaultPlan{});
  Plant plant;
  ASSERT_TRUE(parse_plant("file:another sheet\n", &plant));
  // With no name given, the swap acts on the name being moved, the sheet.
  swap_before_move(plant);
  LineFile sheet;
  bind_name(sheet, short_line(sheet_name));
  // The sheet is held open before the move, as the run holds it from its look, so the handle can
  // be compared with names afterwards.
  open_input(sheet);
  ASSERT_EQ(take_io_code(), io_ok);
  // The count is taken after the open, so the rename below must add exactly one call. The racer's
  // own moves and writes are not counted.
  const int calls_before = calls_seen(OsCallKind::any);
  LineFile mover;
  bind_name(mover, short_line(sheet_name));
  rename_closed(mover, short_line(backup_name));
  EXPECT_EQ(take_io_code(), io_ok);
  EXPECT_EQ(calls_seen(OsCallKind::any), calls_before + 1) << "the swap is no call of the run";
  EXPECT_FALSE(fs::exists(scratch.path / "a.cue"));
  EXPECT_EQ(read_file(scratch.path / "a.cue.bak"), "another sheet\n");
  EXPECT_EQ(read_file(scratch.path / "a.cue.swapped-away"), "looked at\n");
  // The open handle is compared with names. The backup now holds the planted file, while the name
  // .swapped-away holds the file that was looked at.
  EXPECT_FALSE(names_same_file(sheet, short_line(backup_name)));
  EXPECT_TRUE(names_same_file(sheet, short_line(sheet_name + ".swapped-away")));
  EXPECT_EQ(take_io_code(), io_ok);
  // The handle still reads the bytes that were looked at, though the sheet's name and the backup
  // hold another file.
  EXPECT_EQ(text_of(read_line(sheet)), "looked at");
  // Only the first move meets the racer.
  rename_closed(mover, short_line(sheet_name));
  EXPECT_EQ(take_io_code(), io_ok);
  EXPECT_EQ(read_file(scratch.path / "a.cue"), "another sheet\n");
  EXPECT_FALSE(fs::exists(scratch.path / "a.cue.swapped-away.swapped-away"));
  EXPECT_FALSE(fs::exists(scratch.path / "a.cue.bak.swapped-away"));
  close_file(sheet);
  EXPECT_EQ(take_io_code(), io_ok);
  use_os(nullptr);
}

// Given a name, the swap replaces that file instead: the track list, held open since the look,
// is taken away and another put at its name, and the move takes the sheet as it is.
TEST(FaultyOs, ASwapOfANamedFileReplacesThatFileAndMovesTheSheetAsItIs) {
  ScratchFolder scratch;
  std::ofstream(scratch.path / "a.cue", std::ios::binary) << "the sheet\n";
  std::ofstream(scratch.path / "freedb.txt", std::ios::binary) << "looked at\n";
  const std::string sheet_name = scratch.name("a.cue"), list_name = scratch.name("freedb.txt");
  use_faulty_os(native_os(), FaultPlan{});
  Plant plant;
  ASSERT_TRUE(parse_plant("file:another list\n", &plant));
  // Given the list's name, the swap replaces that file instead of the sheet at the move.
  swap_before_move(plant, list_name.c_str());
  LineFile list;
  bind_name(list, short_line(list_name));
  open_input(list);
  ASSERT_EQ(take_io_code(), io_ok);
  // Opening the list changes nothing; the swap waits for the first move.
  EXPECT_EQ(read_file(scratch.path / "freedb.txt"), "looked at\n") << "nothing before the move";
  LineFile mover;
  bind_name(mover, short_line(sheet_name));
  rename_closed(mover, short_line(scratch.name("a.cue.bak")));
  EXPECT_EQ(take_io_code(), io_ok);
  EXPECT_FALSE(fs::exists(scratch.path / "a.cue"));
  // The sheet is moved as it is: no .swapped-away copy of it appears, and the backup holds its own
  // bytes.
  EXPECT_FALSE(fs::exists(scratch.path / "a.cue.swapped-away"));
  EXPECT_EQ(read_file(scratch.path / "a.cue.bak"), "the sheet\n");
  EXPECT_EQ(read_file(scratch.path / "freedb.txt"), "another list\n");
  EXPECT_EQ(read_file(scratch.path / "freedb.txt.swapped-away"), "looked at\n");
  // The open list handle no longer matches the list's name, yet below it still reads the list that
  // was looked at.
  EXPECT_FALSE(names_same_file(list, short_line(list_name)));
  EXPECT_EQ(take_io_code(), io_ok);
  EXPECT_EQ(text_of(read_line(list)), "looked at");
  // Only the first move meets the racer.
  rename_closed(mover, short_line(sheet_name));
  EXPECT_EQ(take_io_code(), io_ok);
  // The second move meets no racer, so the list is not swapped twice.
  EXPECT_FALSE(fs::exists(scratch.path / "freedb.txt.swapped-away.swapped-away"));
  close_file(list);
  EXPECT_EQ(take_io_code(), io_ok);
  use_os(nullptr);
}

}  // namespace
