/*
 * Writes messages whose {name} places are filled from a Fills record or from two values in
 * messages. write_message copies the text between places unchanged and asks write_place about each
 * braced name. say sends the line to standard output and then calls guard_io, while tell first
 * writes messages::words::start on standard error and then calls take_io_code.
 */
#include "retitler/say.h"

#include "retitler/messages.h"
#include "textio/runtime_error.h"

namespace {

void write_number(LineFile& file, uint32_t number) {
  ShortLine text;
  append_decimal(text, number);
  write_text(file, text_of(text));
}

// The places a message may have, and what fills each.
struct TextPlace {
  std::string_view name;
  std::string_view Fills::*text;
};
// Member pointers let one loop read any field by its place name; names match exactly, case
// included.
constexpr TextPlace text_places[] = {{"sheet", &Fills::sheet},
                                     {"backup", &Fills::backup},
                                     {"sheet_kind", &Fills::sheet_kind},
                                     {"list_kind", &Fills::list_kind},
                                     {"shape", &Fills::shape},
                                     {"sheet_length", &Fills::sheet_length},
                                     {"list_length", &Fills::list_length}};
struct NumberPlace {
  std::string_view name;
  uint32_t Fills::*number;
};
constexpr NumberPlace number_places[] = {
    {"rows", &Fills::rows},           {"tracks", &Fills::tracks},     {"code", &Fills::code},
    {"differing", &Fills::differing}, {"compared", &Fills::compared}, {"track", &Fills::track}};

// Writes what the place of that name stands for; false, writing nothing, for a name that is no
// place.
bool write_place(LineFile& file, std::string_view name, const Fills& fills) {
  for (const TextPlace& place : text_places) {
    if (name != place.name) continue;
    write_text(file, fills.*place.text);
    return true;
  }
  for (const NumberPlace& place : number_places) {
    if (name != place.name) continue;
    write_number(file, fills.*place.number);
    return true;
  }
  if (name == "list") {
    write_text(file, messages::track_list_name);
  } else if (name == "longest") {
    write_number(file, static_cast<uint32_t>(messages::longest_sheet_name));
  } else {
    return false;
  }
  return true;
}

}  // namespace

void write_message(LineFile& file, std::string_view message, const Fills& fills) {
  size_t written = 0;
  // Each search for '{' resumes just past the last one, so an unknown name is rescanned: for "a
  // {x} {sheet}" with sheet "S", {x} is written as it stands and the line reads "a {x} S".
  for (size_t open = message.find('{'); open != std::string_view::npos;
       open = message.find('{', open + 1)) {
    // No place name holds a brace, so after a match the next '{' lies past close and written never
    // passes open.
    size_t close = message.find('}', open);
    // A '{' with no '}' after it ends the scan; the tail is then written as it stands.
    if (close == std::string_view::npos) break;
    write_text(file, text_part(message, written, open - written));
    if (write_place(file, text_part(message, open + 1, close - open - 1), fills)) {
      written = close + 1;
    } else {
      write_text(file, "{");  // a brace of the text's own
      written = open + 1;
    }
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
