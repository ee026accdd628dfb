#pragma once
// A side of the seam that forwards to another one and fails one chosen call: the nth call of
// one kind, or the nth call of any kind, with a chosen operating-system error. A failed write
// takes a chosen number of bytes (none unless told, never all): a short write. It can also hand
// reads back in random chunks of 1 to 256 bytes, note every call it sees in a log, and play two
// racers: one takes the sheet's name again just after it was moved away, the other puts another
// file at the sheet's name (or at another name it is given) just before the sheet is moved.

#include <cstdint>

#include "textio/os.h"

enum class OsCallKind {
  open_read,
  create_write,
  read_at,
  write,
  close,
  move,
  facts_of_name,
  copy_owner,
  copy_mode,
  copy_acl,
  any,
  count
};

struct FaultPlan {
  OsCallKind kind = OsCallKind::count;  // count: no call fails; any: counts every call
  int nth = 0;                          // 1-based, among the calls of that kind
  OsError error = os_ok;
  uint32_t bytes_taken = 0;  // a failing write still takes this many bytes, never all of them
};

// Parses "kind:nth:error" or "write:nth:error:bytes_taken", for example "create_write:1:5",
// "any:7:2" or "write:3:112:100"; the kind is named as in the log ("read_at", "facts_of_name"),
// and "read" is taken for "read_at" as well. False when the text is not one.
bool parse_fault_plan(const char* text, FaultPlan* plan);

// Puts the faulty side in front of `base` (until use_os(nullptr)), its counts at 0 and reads
// handed back whole.
void use_faulty_os(const OsCalls& base, FaultPlan plan);
// From now on, reads hand back 1 to 256 bytes (never more than asked) at random, the same
// sizes for the same seed; seed 0 turns this off.
void use_read_chunks(uint32_t seed);
// From now on, every call is noted in the file at `path`, created anew, one line each and
// written out at once: the kind and what it acts on ("open_read freedb.txt", "read_at a.cue",
// "write <stdout>", "move a.cue a.cue.bak", "facts_of_name a.cue.bak"; a handle by the name it
// was opened with). Nothing is noted when the file cannot be created, nor after a call with
// nullptr, which ends the log.
void log_calls_to(const char* path);
// How many calls of a kind the faulty side has seen (any: all of them).
int calls_seen(OsCallKind kind);

// What a racer puts at a name.
struct Plant {
  enum class Kind { nothing, file, symlink } kind = Kind::nothing;
  const char* text = "";  // the file's bytes, or the place the link points to
};
// Parses "file:BYTES" or "symlink:TARGET" (POSIX only). False when the text is not one.
bool parse_plant(const char* text, Plant* plant);
// From now on, the first move that succeeds is followed at once by `plant` at its old name.
void plant_after_move(Plant plant);
// From now on, just before the first move, the file at `name` is taken away (renamed to that
// name with ".swapped-away" added) and `plant` put in its place. Without a name it is the file at
// the move's source: the move then takes a file the run did not look at. Given a name, it is
// another file the run looked at and holds, such as the track list, replaced after the look.
// Neither step is a call of the side, nor noted. `name`, like the plant's text, must last.
void swap_before_move(Plant plant, const char* name = nullptr);
