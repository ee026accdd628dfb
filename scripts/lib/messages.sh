# shellcheck shell=bash
# Sourced by the scripts that check what the tool says: its messages are read from the one file
# that holds them, retitler/messages.h, as the tool and its tests read them.

# message <name>: the text of the message of that name (a one-line string constant there).
message() {
  local file
  file="$(dirname "${BASH_SOURCE[0]}")/../../retitler/messages.h"
  sed -n "s/^inline constexpr std::string_view $1 = \"\\(.*\\)\";\$/\\1/p" "$file" | sed 's/\\"/"/g'
}

# progress_lines: the four lines of a complete run, each ended by CR LF, as the tool says them.
progress_lines() {
  local name
  for name in track_list_opened backup_created new_sheet_created all_done; do
    printf '%s\r\n' "$(message "$name")"
  done
}
