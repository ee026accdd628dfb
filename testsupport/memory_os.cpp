/*
 * Serves the seam's calls from a MemoryOs, whose files are byte strings by name. Every call shares
 * two pieces of state: the file-scoped `memory` pointer and the `open_files` table. MemoryOsInUse
 * sets both and puts the call table in use, so one MemoryOs serves at a time. Opens and creates
 * add a handle, and reads and writes find their bytes through the handle's current name. A move
 * renames the bytes, the index and the open handles together.
 */
#include "testsupport/memory_os.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct OpenFile {
  std::string name;  // the name the file has now: a move takes its open handles along
  bool writing = false;
  bool open = false;
};

MemoryOs* memory = nullptr;
// Entries are never removed while a guard lives, so a closed handle's number is never reused, and
// a later call with it gets os_invalid_handle.
std::vector<OpenFile> open_files;  // a handle is an index + 1

OpenFile* file_of(OsHandle handle) {
  if (handle < 1 || static_cast<size_t>(handle) > open_files.size()) return nullptr;
  OpenFile& file = open_files[handle - 1];
  return file.open ? &file : nullptr;
}

OsHandle new_handle(const char* name, bool writing) {
  // The handle is the new size, the index + 1, so 0 is never a handle.
  open_files.push_back({name, writing, true});
  return static_cast<OsHandle>(open_files.size());
}

// The facts of the file at `name`, which exists; its index is given at its first use.
FileFacts facts_at(const std::string& name) {
  // The number is kept by name, so reopening a file gives the same index until a create or a move
  // changes it.
  auto [entry, added] = memory->indexes.try_emplace(name, memory->next_index);
  if (added) ++memory->next_index;
  FileFacts facts;
  facts.volume = 1;
  facts.index = entry->second;
  facts.size = memory->files[name].size();
  return facts;
}

OsError open_read(const char* name, OsHandle* handle, FileFacts* facts) {
  if (memory->files.count(name) == 0) return os_file_not_found;
  *facts = facts_at(name);
  *handle = new_handle(name, false);
  return os_ok;
}

OsError create_write(const char* name, OsHandle* handle, FileFacts* facts) {
  // As the real sides: only where nothing stands.
  if (memory->files.count(name) != 0) return os_file_exists;
  memory->files[name];
  // Drops any index left under this name, so the new file takes a fresh number.
  memory->indexes.erase(name);  // a new file: a number of its own
  *facts = facts_at(name);
  *handle = new_handle(name, true);
  return os_ok;
}

OsError read_at(OsHandle handle, uint64_t offset, char* buffer, uint32_t size, uint32_t* got) {
  // Counted before the handle is checked, so failed reads count too.
  ++memory->reads;
  OpenFile* file = file_of(handle);
  *got = 0;
  if (file == nullptr || file->writing) return os_invalid_handle;
  auto found = memory->files.find(file->name);
  if (found == memory->files.end()) return os_invalid_handle;  // taken away behind the handle
  const std::string& bytes = found->second;
  // At or past the end the answer is os_ok with *got 0, which marks the end of the file.
  if (offset >= bytes.size()) return os_ok;
  size_t count = std::min<size_t>(size, bytes.size() - offset);
  // Example: 10 bytes, offset 4, 100 asked and read_limit 3 give 3 bytes.
  if (memory->read_limit != 0) count = std::min<size_t>(count, memory->read_limit);
  std::memcpy(buffer, bytes.data() + offset, count);
  *got = static_cast<uint32_t>(count);
  return os_ok;
}

OsError write(OsHandle handle, const char* bytes, uint32_t size, uint32_t* written) {
  ++memory->writes;
  OpenFile* file = file_of(handle);
  *written = 0;
  if (file == nullptr || !file->writing) return os_invalid_handle;
  uint32_t count = size;
  // The limit counts every byte since the guard began: with a limit of 10, 8 already written and 5
  // asked, 2 are taken and os_disk_full is returned.
  if (memory->write_limit != 0) {
    count = static_cast<uint32_t>(
        std::min<uint64_t>(size, memory->write_limit - memory->bytes_written));
  }
  // With keep_writes false the count still grows, so a sink still measures output.
  if (memory->keep_writes) memory->files[file->name].append(bytes, count);
  memory->bytes_written += count;
  *written = count;
  return count == size ? os_ok : os_disk_full;
}

OsError close(OsHandle handle) {
  OpenFile* file = file_of(handle);
  if (file == nullptr) return os_invalid_handle;
  // The entry stays, so closing the same handle again fails.
  file->open = false;
  return os_ok;
}

OsError move(const char* from, const char* to) {
  auto source = memory->files.find(from);
  if (source == memory->files.end()) return os_file_not_found;
  // Both checks come before anything changes, so a failed move leaves everything as it was.
  if (memory->files.count(to) != 0) return os_already_exists;
  FileFacts moved = facts_at(from);
  std::string bytes = std::move(source->second);
  memory->files.erase(source);
  memory->files[to] = std::move(bytes);
  memory->indexes.erase(from);
  // The index travels with the bytes, so facts taken by the new name match those taken before the
  // move.
  memory->indexes[to] = moved.index;
  for (OpenFile& file : open_files)
    if (file.open && file.name == from) file.name = to;
  return os_ok;
}

OsError facts_of_name(const char* name, FileFacts* facts) {
  if (memory->files.count(name) == 0) return os_file_not_found;
  *facts = facts_at(name);
  return os_ok;
}

bool is_console(OsHandle) {
  return false;
}

// Files in memory have no owner, mode or access list.
OsError copy_no_owner(PermissionCopy*) {
  return os_ok;
}

OsError copy_nothing(const PermissionCopy&) {
  return os_ok;
}

// The owner copy fills nothing, and the mode and access-list copies do nothing.
constexpr OsCalls memory_calls = {open_read,     create_write, read_at,       write,
                                  close,         move,         facts_of_name, is_console,
                                  copy_no_owner, copy_nothing, copy_nothing};

}  // namespace

MemoryOsInUse::MemoryOsInUse(MemoryOs& files) {
  memory = &files;
  // Handles from an earlier guard become invalid; the reads and writes counters are not reset
  // here.
  open_files.clear();
  memory->bytes_written = 0;
  use_os(&memory_calls);
}

MemoryOsInUse::~MemoryOsInUse() {
  use_os(nullptr);
  memory = nullptr;
}
