#!/bin/bash
# catalog_make and catalog_check as a publisher runs them: the demo spreadsheet made, checked and
# taken back with --from-catalog, a refused spreadsheet, warnings, bad arguments. Natively, or
# under Wine when a runner is given.
#   usage: catalog_make_cli_test.sh WORK DEMO_CSV CATALOG_MAKE CATALOG_CHECK [RUNNER...]
set -u
work=$1 demo=$2 make=$3 check=$4
shift 4
run=("$@")
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# expect STATUS PROGRAM ARGS...: the run's output goes to out.txt and err.txt.
expect() {
  local status=$1 rc
  shift
  "${run[@]}" "$@" >out.txt 2>err.txt
  rc=$?
  [ "$rc" = "$status" ] || { fail "$(basename "$1") ${*:2}: exit $rc, expected $status"; cat out.txt err.txt; }
}

cp "$demo" demo.csv
SOURCE_DATE_EPOCH=86400 expect 0 "$make" demo.csv one.html
SOURCE_DATE_EPOCH=86400 expect 0 "$make" demo.csv two.html
cmp -s one.html two.html || fail "the same spreadsheet made two different documents"
grep -q "on 1970-01-02 00:00:00 UTC;" one.html || fail "the head does not carry SOURCE_DATE_EPOCH's time"
expect 0 "$check" one.html
grep -q "No warnings." out.txt || fail "the checker warns about the made document"
expect 0 "$make" --from-catalog one.html back.csv
[ "$(head -c 3 back.csv | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "--from-catalog wrote no byte order mark"
SOURCE_DATE_EPOCH=86400 expect 0 "$make" back.csv three.html
cmp -s one.html three.html || fail "the spreadsheet --from-catalog wrote makes another document"

# Refused: nothing written, the file that was there left alone, every refusal named.
printf 'group,category,code,name,source,address\nG,c,a_b,x,官方,http://h/1\nG,c,2,y$,官方,http://h/2\n' >bad.csv
echo kept >kept.html
expect 2 "$make" bad.csv kept.html
[ "$(cat kept.html)" = kept ] || fail "a refused spreadsheet overwrote the output"
grep -q "bad.csv: line 2, column 3 (code): the code holds \"_\"" err.txt || { fail "no refusal for the code"; cat err.txt; }
grep -q "bad.csv: line 3, column 4 (name): " err.txt || { fail "no refusal for the name"; cat err.txt; }

# Warnings: written all the same, exit status 1.
printf 'group,category,code,name,source,address\nG,c,1,x,网友,ftp://h/1\n' >warn.csv
expect 1 "$make" warn.csv warn.html
[ -s warn.html ] || fail "a spreadsheet with warnings was not made"
grep -q "warning: line 2, column 6 (address)" err.txt || { fail "no warning for the address"; cat err.txt; }

# Over the size cap: refused before it is read (a sparse file of 17 MiB), nothing written.
truncate -s 17M huge.csv
expect 2 "$make" huge.csv huge.html
[ ! -e huge.html ] || fail "a spreadsheet over the size cap made a document"
grep -q "huge.csv: the file has 17825792 bytes, more than the 16777216 the catalog maker takes" err.txt ||
  { fail "no refusal for the size"; cat err.txt; }

# Out of memory: a clear message and exit status 2, not an abort. Natively only, where the
# process's address space can be capped (Wine itself needs more than the cap leaves, and so do
# the sanitizers).
if [ ${#run[@]} = 0 ] && ! grep -q __asan_init "$make"; then
  big=$(printf 'G,c,%d,name,官方,http://h/x\n' $(seq 1 120000))
  printf 'group,category,code,name,source,address\n%s\n' "$big" >big.csv
  echo kept >kept.html
  ( ulimit -v 80000 && exec "$make" big.csv kept.html ) >out.txt 2>err.txt
  rc=$?
  [ "$rc" = 2 ] || fail "out of memory: exit $rc, expected 2"
  grep -q "catalog_make: out of memory: the file is too large to make a catalog from; nothing written" err.txt ||
    { fail "no message for running out of memory"; cat err.txt; }
  [ "$(cat kept.html)" = kept ] || fail "running out of memory overwrote the output"
fi

expect 2 "$make"
expect 2 "$make" missing.csv missing.html
[ ! -e missing.html ] || fail "an unreadable spreadsheet made a document"
expect 2 "$check" missing.html

[ "$failures" = 0 ] && echo "catalog_make and catalog_check: all cases passed"
[ "$failures" = 0 ]
