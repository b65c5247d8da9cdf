#!/bin/bash
# The installer's running check, through running_check.exe (see running_check.nsi), under Wine:
# each answer of the mutex look-up, and what the check makes of it. Then the real look-up
# (running_check_real.exe) against the real Jorvane.exe: running while it runs, not once it ended.
#   usage: running_test.sh PREFIX RUNNING_CHECK.exe RUNNING_CHECK_REAL.exe JORVANE.exe
set -u
prefix=$1 check=$2 real=$3 program=$4
root=$(cd "$(dirname "$0")/../.." && pwd)
status=0
# handle error  exit code wanted  what the answer is
while read -r handle error want what; do
  "$root/cmake/wine_exec.sh" win32 "$prefix" "$check" /S "/HANDLE=$handle" "/ERROR=$error" </dev/null
  got=$?
  if [ "$got" = "$want" ]; then
    echo "ok: $what: exit code $got"
  else
    echo "FAILED: $what: exit code $got, not $want"
    status=1
  fi
done <<'CASES'
1 0 32 the mutex opens: running
0 5 32 the mutex exists but may not be opened (ERROR_ACCESS_DENIED): running
0 2 0 no such mutex (ERROR_FILE_NOT_FOUND) and no window: not running
0 6 0 any other failure and no window: not running
CASES

# The real check until it answers `want`, for at most a minute (the program starting or ending).
real_check_until() {
  local want=$1 what=$2 got i
  for i in $(seq 1 60); do
    "$root/cmake/wine_exec.sh" win32 "$prefix" "$real" /S </dev/null
    got=$?
    if [ "$got" = "$want" ]; then
      echo "ok: $what: exit code $got"
      return 0
    fi
    sleep 1
  done
  echo "FAILED: $what: exit code $got, not $want"
  status=1
}
real_check_until 0 "the real look-up with no Jorvane running: not running"
"$root/cmake/wine_exec.sh" win32 "$prefix" "$program" </dev/null >/dev/null 2>&1 &
jorvane=$!
real_check_until 32 "the real look-up while the real Jorvane.exe runs: running"
kill "$jorvane" 2>/dev/null
wait "$jorvane" 2>/dev/null
real_check_until 0 "the real look-up once Jorvane.exe ended: not running"
exit $status
