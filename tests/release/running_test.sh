#!/bin/bash
# The installer's running check, through running_check.exe (see running_check.nsi), under Wine:
# each answer of the mutex look-up, and what the check makes of it.
#   usage: running_test.sh PREFIX RUNNING_CHECK.exe
set -u
prefix=$1 check=$2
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
exit $status
