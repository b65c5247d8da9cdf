#!/bin/bash
# Builds everything and runs every test: native (unit tests, benchmarks' smoke runs, tools),
# sanitize (ASan/UBSan unit tests and bounded fuzz runs), win64 and win32 (under Wine and Xvfb).
# Installs what it needs first. The builds follow one another; each build's tests start as soon as
# it is built and run beside the next builds, and the release check (two release builds) starts
# first, beside everything. Each Windows build's tests have an X display and a Wine prefix of their
# own. Ends with where the time went and one summary line over all builds.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
begin=$SECONDS
timing=$root/build/timing
rm -rf "$timing"
mkdir -p "$timing"

# timed LABEL COMMAND...: runs the command and notes its seconds under the label.
timed() {
  local label=$1 start=$SECONDS
  shift
  "$@"
  echo "$label $((SECONDS - start))" >>"$timing/phases"
}

timed setup scripts/setup.sh

# One format for every C and C++ source (.clang-format).
sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then git ls-files -z '*.c' '*.cpp' '*.h'
  else find . -path ./build -prune -o \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print0; fi
}
if ! sources | xargs -0 clang-format --dry-run --Werror; then
  echo "format: run clang-format -i on the files above" >&2
  exit 1
fi

# The product first after the quick native build: its tests take longest.
builds=(native win32 win64 sanitize)
. dev/wine_session.sh
unset DISPLAY JV_DISPLAY  # private displays: tests read pixels back and move the mouse

# A free X display number for each Windows build, chosen here so that no two streams race for one.
free_display() {
  local n
  for n in $(seq "$1" 599); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { echo "$n"; return 0; }
  done
  return 1
}

# The i686 handler is the machine's, one for every stream; it goes again when this script ends.
wow64_prepare "$root/build/wow64"
own_handler=0
if ! wow64_registered; then
  wow64_register "$root/build/wow64"
  own_handler=1
fi
streams=()
finish() {
  local pid
  for pid in "${streams[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ "$own_handler" = 0 ] || wow64_unregister
}
trap finish EXIT

# test_stream BUILD [CTEST ARGS...]: the build's tests, with a display and prefix of their own for
# a Windows build; the output goes to build/BUILD/ctest.log.
test_stream() {
  local b=$1 start=$SECONDS rc
  shift
  if [ "$b" = win64 ] || [ "$b" = win32 ]; then
    export DISPLAY=:$display
    wine_session_start "$root" "$b"
  fi
  set +e
  ctest --preset "$b" -j "$(nproc)" "$@" >"build/$b/ctest.log" 2>&1
  rc=$?
  set -e
  echo "$b-tests $((SECONDS - start))" >>"$timing/phases"
  return $rc
}

# The release check builds the product twice from clean copies; it needs only the sources, so it
# starts now. The win32 tests take its packages later (release.install).
timed win32-configure cmake --preset win32 >/dev/null
(start=$SECONDS
 ctest --preset win32 -R '^release\.reproducible$' >build/win32/ctest-release.log 2>&1 || true
 echo "release-check $((SECONDS - start))" >>"$timing/phases"
 touch "$timing/release-check-done") &
release_check=$!
streams+=("$release_check")

display=89
for b in "${builds[@]}"; do
  echo "== build $b"
  [ "$b" = win32 ] || timed "$b-configure" cmake --preset "$b" >/dev/null
  timed "$b-build" cmake --build --preset "$b" -j "$(nproc)"
  echo "== test $b (in the background: build/$b/ctest.log)"
  if [ "$b" = win64 ] || [ "$b" = win32 ]; then
    display=$(free_display $((display + 1)))
  fi
  if [ "$b" = win32 ]; then
    # release.install takes the release check's packages: it waits for the check, which does not
    # run a second time.
    (status=0
     test_stream win32 -E '^release\.(reproducible|install)$' || status=1
     while [ ! -e "$timing/release-check-done" ]; do sleep 2; done
     ctest --preset win32 -R '^release\.install$' --fixture-exclude-setup release_packages \
       >build/win32/ctest-install.log 2>&1 || status=1
     exit $status) &
  else
    (test_stream "$b") &
  fi
  streams+=("$!")
done

status=0
for pid in "${streams[@]}"; do wait "$pid" || status=1; done
streams=()

# The tests' results, build by build; the release check's beside win32's.
passed=0 failed=0
for b in "${builds[@]}"; do
  logs=("build/$b/ctest.log")
  [ "$b" != win32 ] || logs+=(build/win32/ctest-release.log build/win32/ctest-install.log)
  for log in "${logs[@]}"; do
    echo "== test $b: $log"
    cat "$log"
    line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)
    if [ -z "$line" ]; then
      status=1
      continue
    fi
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
    bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
    passed=$((passed + total - bad)); failed=$((failed + bad))
    [ "$bad" = 0 ] || status=1
  done
done

# Where the time went: each phase, then the ten slowest tests.
echo "== time"
awk '{ printf "  %-22s %5d s\n", $1, $2 }' "$timing/phases"
echo "  slowest tests:"
{
  for b in "${builds[@]}"; do
    sed -n "s/^.*Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec\$/\2 $b \1/p" "build/$b/ctest.log" 2>/dev/null || true
  done
  for log in build/win32/ctest-release.log build/win32/ctest-install.log; do
    sed -n 's/^.*Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec$/\2 win32 \1/p' "$log" 2>/dev/null || true
  done
} | sort -rn | head -10 | awk '{ printf "  %7.1f s  %-8s %s\n", $1, $2, $3 }'
echo "  whole run: $((SECONDS - begin)) s"
echo "total: $passed passed, $failed failed"
exit $status
