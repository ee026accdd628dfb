# shellcheck shell=bash
# Sourced by scripts/test and its stages: stage headers, and the counts behind the verdict.
#
# Every CTest run adds its own counts; every other check counts once. A stage keeps its counts in
# tally_passed and tally_failed, and, when scripts/test runs it, also adds them to the file named by
# BRENVIK_TALLY, one line per run or check: the stage (BRENVIK_STAGE), passed, failed, skipped and
# what it was, tab-separated.

tally_passed=0
tally_failed=0

# stage <title>: the header line of a stage.
stage() {
  echo
  echo "== $*"
}

# tally_add <passed> <failed> <skipped> <what>
tally_add() {
  tally_passed=$((tally_passed + $1))
  tally_failed=$((tally_failed + $2))
  if [ -n "${BRENVIK_TALLY:-}" ]; then
    printf '%s\t%s\t%s\t%s\t%s\n' "${BRENVIK_STAGE:-}" "$1" "$2" "$3" "$4" >>"$BRENVIK_TALLY"
  fi
}

# check <what> <command>...: runs the command as one check and counts it; returns its status.
check() {
  local what=$1 status=0
  shift
  "$@" || status=$?
  if [ "$status" -eq 0 ]; then
    echo "ok: $what"
    tally_add 1 0 0 "$what"
  else
    echo "FAILED: $what (status $status)" >&2
    tally_add 0 1 0 "$what"
  fi
  return "$status"
}

# run_ctest <what> <ctest arguments>...: runs CTest, its output shown as it comes, with a line every
# 30 s that says how far it is and which tests it is waiting for; then counts what CTest counted,
# and names every skipped test with its reason. A run that finds no tests, ends without its
# summary, or fails with no failed test counted, counts as one failure. Returns CTest's status.
run_ctest() {
  local what=$1 log junit status=0
  shift
  log=$(mktemp "${TMPDIR:-/tmp}/brenvik-ctest.XXXXXX")
  junit=$(mktemp "${TMPDIR:-/tmp}/brenvik-junit.XXXXXX")
  (ctest --output-on-failure --no-tests=error --output-junit "$junit" "$@" 2>&1 | tee "$log") &
  local ctest_pid=$!
  ctest_progress "$log" &
  local progress_pid=$!
  wait "$ctest_pid" || status=$?
  kill "$progress_pid" 2>/dev/null || true
  wait "$progress_pid" 2>/dev/null || true

  local summary failed total skipped
  summary=$(grep -Eo '[0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
  skipped=$(grep -Ec '^[[:space:]]*[0-9]+ - .*\(Skipped\)$' "$log" || true)
  rm -f "$log"
  skip_reasons "$junit"
  rm -f "$junit"
  if [ -z "$summary" ]; then
    echo "FAILED: $what: CTest gave no summary (status $status)" >&2
    tally_add 0 1 0 "$what: no summary"
    [ "$status" -ne 0 ] || status=1
    return "$status"
  fi
  failed=${summary%% *}
  total=${summary##* }
  local skipped_note=
  [ "$skipped" -eq 0 ] || skipped_note=" ($skipped of them skipped)"
  echo "$what: $((total - failed)) passed$skipped_note, $failed failed"
  tally_add $((total - failed)) "$failed" "$skipped" "$what"
  if [ "$status" -ne 0 ] && [ "$failed" -eq 0 ]; then
    echo "FAILED: $what: CTest ended with status $status" >&2
    tally_add 0 1 0 "$what: CTest's status"
  fi
  return "$status"
}

# skip_reasons <JUnit file of a CTest run>: a line for each test it skipped, with the reason
# GoogleTest printed ("file:line: Skipped" and the lines up to "[  SKIPPED ]"), or CTest's own
# (a skip return code, a fixture that failed) where the test printed none. CTest's --output-on-failure
# shows nothing of a skipped test, and an unsaid skip hides a missing tool or package.
skip_reasons() {
  [ -s "$1" ] || return 0
  awk '
    function unescape(text) {
      gsub(/&lt;/, "<", text); gsub(/&gt;/, ">", text); gsub(/&quot;/, "\"", text)
      gsub(/&apos;/, "\047", text); gsub(/&#[0-9]+;/, "?", text); gsub(/&amp;/, "\\&", text)
      return text
    }
    function attribute(line, name) {
      if (!match(line, name "=\"[^\"]*\"")) return ""
      return unescape(substr(line, RSTART + length(name) + 2, RLENGTH - length(name) - 3))
    }
    # The markup itself is never inside an element: its text has "<" escaped.
    /<testcase / { name = attribute($0, "name"); skipped = 0; message = ""; reason = "" }
    /<skipped/ { skipped = 1; message = attribute($0, "message") }
    /<\/testcase>/ {
      if (skipped) {
        if (reason == "" && message != "") reason = "CTest: " message
        if (reason == "") reason = "no reason given"
        printf "  skipped: %s: %s\n", name, reason
      }
      output = 0; in_reason = 0
    }
    {
      line = $0
      if (sub(/.*<system-out>/, "", line)) output = 1
      if (!output) next
      if (sub(/<\/system-out>.*/, "", line)) output = 0
      line = unescape(line)
      if (in_reason && line ~ /^\[  SKIPPED \]/) in_reason = 0
      if (in_reason && line != "") reason = reason (reason == "" ? "" : " / ") line
      if (line ~ /: Skipped$/) in_reason = 1
    }
  ' "$1"
}

# ctest_progress <log>: every 30 s, how many of the tests have ended and which are running.
ctest_progress() {
  local log=$1 started=$SECONDS sleeper=
  trap 'kill "$sleeper" 2>/dev/null; exit 0' TERM
  while :; do
    sleep 30 &
    sleeper=$!
    wait "$sleeper"
    local ended total running
    ended=$(grep -Ec '^ *[0-9]+/[0-9]+ Test +#' "$log" || true)
    total=$(sed -En 's|^ *[0-9]+/([0-9]+) Test +#.*|\1|p' "$log" | tail -n 1 || true)
    # Running: a "Start N: name" line without its "Test #N: name" line.
    running=$(comm -23 <(sed -En 's/^ *Start +([0-9]+): (.*)/\2/p' "$log" | sort) \
      <(sed -En 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]*) .*/\1/p' "$log" | sort) |
      head -n 3 | paste -sd ' ' - || true)
    echo "  ... $((SECONDS - started)) s: $ended of ${total:-?} tests ended; running: ${running:-?}"
  done
}

# tally_line: this script's own counts, "N passed, N failed".
tally_line() {
  echo "$tally_passed passed, $tally_failed failed"
}
