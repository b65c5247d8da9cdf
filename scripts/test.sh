#!/bin/bash
# Builds everything and runs every test: native (unit tests, benchmarks' smoke runs, tools),
# sanitize (ASan/UBSan unit tests and bounded fuzz runs), win64 and win32 (under Wine and Xvfb).
# Installs what it needs first. Ends with one summary line over all builds.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh

# One format for every C and C++ source (.clang-format).
sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then git ls-files -z '*.c' '*.cpp' '*.h'
  else find . -path ./build -prune -o \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print0; fi
}
if ! sources | xargs -0 clang-format --dry-run --Werror; then
  echo "format: run clang-format -i on the files above" >&2
  exit 1
fi

builds=(native sanitize win64 win32)
for b in "${builds[@]}"; do
  echo "== build $b"
  cmake --preset "$b" >/dev/null
  cmake --build --preset "$b" -j "$(nproc)"
done

. dev/wine_session.sh
unset DISPLAY JV_DISPLAY  # a private display: tests read pixels back and move the mouse
wine_session_start "$root" --win32 win64 win32

passed=0 failed=0 status=0
for b in "${builds[@]}"; do
  echo "== test $b"
  log=build/$b/ctest.log
  set +e
  ctest --preset "$b" -j "$(nproc)" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  set -e
  [ "$rc" = 0 ] || status=1
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)
  if [ -z "$line" ]; then
    status=1
    continue
  fi
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
  passed=$((passed + total - bad)); failed=$((failed + bad))
done
echo "total: $passed passed, $failed failed"
exit $status
