#include "testsupport/faulty_os.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef _WIN32
#include <unistd.h>
#endif

// Written like the tool itself, with the C library alone (no heap, no exceptions, fixed-size
// records), so that brenvik-faults builds wherever the tool does, against musl as well.

namespace {

const OsCalls* base = nullptr;
FaultPlan plan;
int seen[static_cast<int>(OsCallKind::count)];
bool chunked_reads = false;
uint32_t chunk_state = 0;  // xorshift32's state; never 0 while reads are chunked
std::FILE* log_file = nullptr;
Plant planted_after_move;
Plant swapped_in_before_move;
const char* swapped_name = nullptr;  // the name the swap replaces; nullptr: the move's source

// What the log calls a handle: the name it was opened with, "<stdout>", or its number.
struct HandleName {
  char text[512];
};

// The names of the open handles, for the log. The tool keeps three files open at most.
struct NamedHandle {
  bool used = false;
  OsHandle handle = 0;
  HandleName name;
};
NamedHandle named_handles[16];

void remember_name(OsHandle handle, const char* name) {
  for (NamedHandle& entry : named_handles) {
    if (entry.used) continue;
    entry.used = true;
    entry.handle = handle;
    std::snprintf(entry.name.text, sizeof entry.name.text, "%s", name);
    return;
  }
}

void forget_name(OsHandle handle) {
  for (NamedHandle& entry : named_handles)
    if (entry.used && entry.handle == handle) entry.used = false;
}

HandleName name_of(OsHandle handle) {
  for (const NamedHandle& entry : named_handles)
    if (entry.used && entry.handle == handle) return entry.name;
  HandleName name;
  if (handle == standard_output_handle()) {
    std::snprintf(name.text, sizeof name.text, "<stdout>");
  } else if (handle == standard_error_handle()) {
    std::snprintf(name.text, sizeof name.text, "<stderr>");
  } else {
    std::snprintf(name.text, sizeof name.text, "<handle %lld>", static_cast<long long>(handle));
  }
  return name;
}

const char* const kind_names[] = {
    "open_read",     "create_write", "read_at",   "write",    "close", "move",
    "facts_of_name", "copy_owner",   "copy_mode", "copy_acl", "any"};
static_assert(sizeof kind_names / sizeof kind_names[0] == static_cast<size_t>(OsCallKind::count));

// Notes the call and what it acts on: one or two names.
void note(OsCallKind kind, const char* what, const char* and_what) {
  if (log_file == nullptr) return;
  // Written out at once: the process ends without flushing the C library's buffers.
  std::fprintf(log_file, "%s %s%s%s\n", kind_names[static_cast<int>(kind)], what,
               and_what != nullptr ? " " : "", and_what != nullptr ? and_what : "");
  std::fflush(log_file);
}

// Counts the call; true when it is the one to fail.
bool fails(OsCallKind kind, const char* what, const char* and_what = nullptr) {
  note(kind, what, and_what);
  int number = ++seen[static_cast<int>(kind)];
  int any_number = ++seen[static_cast<int>(OsCallKind::any)];
  if (plan.kind == OsCallKind::any) return any_number == plan.nth;
  return kind == plan.kind && number == plan.nth;
}

// 1 to 256, the same sizes for the same seed (xorshift32).
uint32_t next_chunk_size() {
  chunk_state ^= chunk_state << 13;
  chunk_state ^= chunk_state >> 17;
  chunk_state ^= chunk_state << 5;
  return (chunk_state >> 24) + 1;
}

OsError open_read(const char* name, OsHandle* handle, FileFacts* facts) {
  if (fails(OsCallKind::open_read, name)) return plan.error;
  OsError error = base->open_read(name, handle, facts);
  if (error == os_ok) remember_name(*handle, name);
  return error;
}

OsError create_write(const char* name, OsHandle* handle, FileFacts* facts) {
  if (fails(OsCallKind::create_write, name)) return plan.error;
  OsError error = base->create_write(name, handle, facts);
  if (error == os_ok) remember_name(*handle, name);
  return error;
}

OsError read_at(OsHandle handle, uint64_t offset, char* buffer, uint32_t size, uint32_t* got) {
  if (fails(OsCallKind::read_at, name_of(handle).text)) {
    *got = 0;
    return plan.error;
  }
  if (chunked_reads && size > 0) {
    uint32_t chunk = next_chunk_size();
    if (chunk < size) size = chunk;
  }
  return base->read_at(handle, offset, buffer, size, got);
}

OsError write(OsHandle handle, const char* bytes, uint32_t size, uint32_t* written) {
  if (!fails(OsCallKind::write, name_of(handle).text)) {
    return base->write(handle, bytes, size, written);
  }
  uint32_t taken = size == 0 ? 0 : plan.bytes_taken < size ? plan.bytes_taken : size - 1;
  *written = 0;
  if (taken > 0) base->write(handle, bytes, taken, written);
  return plan.error;
}

OsError close(OsHandle handle) {
  bool failing = fails(OsCallKind::close, name_of(handle).text);
  forget_name(handle);
  OsError error = base->close(handle);  // the handle is released either way
  return failing ? plan.error : error;
}

// Puts the planted file or link at `name`; false when it could not.
bool plant_at(const char* name, const Plant& plant) {
  if (plant.kind == Plant::Kind::symlink) {
#ifdef _WIN32
    return false;
#else
    return symlink(plant.text, name) == 0;
#endif
  }
  std::FILE* file = std::fopen(name, "wb");  // the name was just freed by the move
  if (file == nullptr) return false;
  bool written = std::fputs(plant.text, file) >= 0;
  return std::fclose(file) == 0 && written;
}

// Takes the file at `name` away to NAME.swapped-away and puts `plant` in its place; false when
// it could not.
bool swap_at(const char* name, const Plant& plant) {
  char away[4096];
  int length = std::snprintf(away, sizeof away, "%s.swapped-away", name);
  if (length < 0 || static_cast<size_t>(length) >= sizeof away) return false;
  return std::rename(name, away) == 0 && plant_at(name, plant);
}

OsError move(const char* from, const char* to) {
  if (swapped_in_before_move.kind != Plant::Kind::nothing) {
    // A racer that cannot swap would let the test pass for the wrong reason.
    if (!swap_at(swapped_name != nullptr ? swapped_name : from, swapped_in_before_move)) {
      std::abort();
    }
    swapped_in_before_move = {};
  }
  if (fails(OsCallKind::move, from, to)) return plan.error;
  OsError error = base->move(from, to);
  if (error == os_ok && planted_after_move.kind != Plant::Kind::nothing) {
    // A racer that cannot plant would let the test pass for the wrong reason.
    if (!plant_at(from, planted_after_move)) std::abort();
    planted_after_move = {};
  }
  return error;
}

bool is_console(OsHandle handle) {
  return base->is_console(handle);
}

OsError facts_of_name(const char* name, FileFacts* facts) {
  if (fails(OsCallKind::facts_of_name, name)) return plan.error;
  return base->facts_of_name(name, facts);
}

// A failed step leaves the new file as it was: for copy_owner, its facts as well.
OsError copy_owner(PermissionCopy* copy) {
  if (fails(OsCallKind::copy_owner, name_of(copy->from).text, name_of(copy->to).text)) {
    return plan.error;
  }
  return base->copy_owner(copy);
}

OsError copy_mode(const PermissionCopy& copy) {
  if (fails(OsCallKind::copy_mode, name_of(copy.from).text, name_of(copy.to).text)) {
    return plan.error;
  }
  return base->copy_mode(copy);
}

OsError copy_acl(const PermissionCopy& copy) {
  if (fails(OsCallKind::copy_acl, name_of(copy.from).text, name_of(copy.to).text)) {
    return plan.error;
  }
  return base->copy_acl(copy);
}

constexpr OsCalls faulty_calls = {open_read,     create_write, read_at,    write,     close,   move,
                                  facts_of_name, is_console,   copy_owner, copy_mode, copy_acl};

// The kind a plan's text names, or count for none.
OsCallKind kind_named(const char* text, size_t length) {
  for (int kind = 0; kind < static_cast<int>(OsCallKind::count); ++kind) {
    if (std::strlen(kind_names[kind]) == length &&
        std::strncmp(text, kind_names[kind], length) == 0)
      return static_cast<OsCallKind>(kind);
  }
  // The positioned read's name before it read at an offset, as older plans give it.
  if (length == 4 && std::strncmp(text, "read", length) == 0) return OsCallKind::read_at;
  return OsCallKind::count;
}

}  // namespace

bool parse_fault_plan(const char* text, FaultPlan* parsed) {
  const char* colon = std::strchr(text, ':');
  if (colon == nullptr) return false;
  OsCallKind kind = kind_named(text, static_cast<size_t>(colon - text));
  if (kind == OsCallKind::count) return false;
  char* rest = nullptr;
  long nth = std::strtol(colon + 1, &rest, 10);
  if (*rest != ':' || nth < 1) return false;
  char* end = nullptr;
  unsigned long error = std::strtoul(rest + 1, &end, 10);
  if (end == rest + 1) return false;
  unsigned long taken = 0;
  if (*end == ':') {
    char* taken_end = nullptr;
    taken = std::strtoul(end + 1, &taken_end, 10);
    if (taken_end == end + 1) return false;
    end = taken_end;
  }
  if (*end != 0) return false;
  *parsed = {kind, static_cast<int>(nth), static_cast<OsError>(error),
             static_cast<uint32_t>(taken)};
  return true;
}

void use_faulty_os(const OsCalls& forward_to, FaultPlan chosen) {
  base = &forward_to;
  plan = chosen;
  std::memset(seen, 0, sizeof seen);
  for (NamedHandle& entry : named_handles)
    entry.used = false;
  chunked_reads = false;
  use_os(&faulty_calls);
}

void use_read_chunks(uint32_t seed) {
  chunked_reads = seed != 0;
  chunk_state = seed * 2654435761u | 1;  // spread over the bits, and never 0
}

void log_calls_to(const char* path) {
  if (log_file != nullptr) std::fclose(log_file);
  log_file = path != nullptr ? std::fopen(path, "wb") : nullptr;
}

int calls_seen(OsCallKind kind) {
  return seen[static_cast<int>(kind)];
}

bool parse_plant(const char* text, Plant* plant) {
  const struct {
    const char* prefix;
    Plant::Kind kind;
  } kinds[] = {{"file:", Plant::Kind::file}, {"symlink:", Plant::Kind::symlink}};
  for (const auto& k : kinds) {
    size_t length = std::strlen(k.prefix);
    if (std::strncmp(text, k.prefix, length) != 0) continue;
    if (k.kind == Plant::Kind::symlink && text[length] == 0) return false;
    *plant = {k.kind, text + length};
    return true;
  }
  return false;
}

void plant_after_move(Plant plant) {
  planted_after_move = plant;
}

void swap_before_move(Plant plant, const char* name) {
  swapped_in_before_move = plant;
  swapped_name = name;
}
