// split_command_line on arbitrary strings (up to the 32767 bytes a Windows command line holds):
// the pieces are those a plain account of the quoting rules gives, and every argument reaches
// the run cut to 255 bytes.

#include <string>
#include <vector>

#include "testsupport/fuzz_support.h"
#include "textio/command_line.h"

namespace {

// Bytes 1 to 32 separate arguments outside quotes; a double quote switches quoting; two in a
// row are dropped and change nothing.
std::vector<std::string> plain_split(const std::string& text) {
  auto separates = [](unsigned char c) { return c >= 1 && c <= 32; };
  std::vector<std::string> pieces;
  size_t at = 0;
  while (true) {
    while (at < text.size() && separates(text[at]))
      ++at;
    if (at == text.size()) return pieces;
    std::string piece;
    bool quoting = false;
    for (; at < text.size() && (quoting || !separates(text[at])); ++at) {
      if (text[at] != '"') {
        piece += text[at];
      } else if (at + 1 < text.size() && text[at + 1] == '"') {
        ++at;
      } else {
        quoting = !quoting;
      }
    }
    pieces.push_back(piece);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 32767) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));  // the string ends at its first zero byte

  ArgumentList split = split_command_line(text.c_str());
  std::vector<std::string> pieces(split.items, split.items + split.count);
  fuzz::require(pieces == plain_split(text), "the pieces follow the quoting rules");

  // The run gets the pieces after the program name as typed, in place.
  ArgumentList arguments = without_program_name(split);
  fuzz::require(arguments.count == (split.count > 0 ? split.count - 1 : 0),
                "the program name is not an argument");
  fuzz::require(arguments.count == 0 || arguments.items == split.items + 1,
                "the arguments are the pieces after the program name");
  return 0;
}
