#include "retitler/say.h"

#include "retitler/messages.h"
#include "textio/runtime_error.h"

namespace {

void write_number(LineFile& file, uint32_t number) {
  ShortLine text;
  append_decimal(text, number);
  write_text(file, text_of(text));
}

constexpr std::string_view places[] = {"sheet", "backup", "list",   "sheet_kind", "list_kind",
                                       "shape", "rows",   "tracks", "code",       "longest"};

bool is_place(std::string_view name) {
  for (std::string_view place : places) {
    if (name == place) return true;
  }
  return false;
}

// Writes what the place of that name stands for.
void write_place(LineFile& file, std::string_view place, const Fills& fills) {
  if (place == "sheet") return write_text(file, fills.sheet);
  if (place == "backup") return write_text(file, fills.backup);
  if (place == "list") return write_text(file, messages::track_list_name);
  if (place == "sheet_kind") return write_text(file, fills.sheet_kind);
  if (place == "list_kind") return write_text(file, fills.list_kind);
  if (place == "shape") return write_text(file, fills.shape);
  if (place == "rows") return write_number(file, fills.rows);
  if (place == "tracks") return write_number(file, fills.tracks);
  if (place == "code") return write_number(file, fills.code);
  write_number(file, static_cast<uint32_t>(messages::longest_sheet_name));
}

}  // namespace

void write_message(LineFile& file, std::string_view message, const Fills& fills) {
  size_t written = 0;
  for (size_t open = message.find('{'); open != std::string_view::npos;
       open = message.find('{', open + 1)) {
    size_t close = message.find('}', open);
    if (close == std::string_view::npos) break;
    std::string_view place = text_part(message, open + 1, close - open - 1);
    if (!is_place(place)) continue;  // a brace of the text's own
    write_text(file, text_part(message, written, open - written));
    write_place(file, place, fills);
    written = close + 1;
  }
  write_text(file, text_tail(message, written));
  end_line(file);
}

void say(std::string_view message, const Fills& fills) {
  write_message(standard_output(), message, fills);
  guard_io();
}

void tell(std::string_view words, const Fills& fills) {
  write_text(standard_error(), messages::words::start);
  write_message(standard_error(), words, fills);
  take_io_code();
}
