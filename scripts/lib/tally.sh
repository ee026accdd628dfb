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
# 30 s that says how far it is and which tests it is waiting for; then counts what CTest counted.
# A run that finds no tests, ends without its summary, or fails with no failed test counted, counts
# as one failure. Returns CTest's status.
run_ctest() {
  local what=$1 log status=0
  shift
  log=$(mktemp "${TMPDIR:-/tmp}/brenvik-ctest.XXXXXX")
  (ctest --output-on-failure --no-tests=error "$@" 2>&1 | tee "$log") &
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
