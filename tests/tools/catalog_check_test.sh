#!/bin/bash
# Runs the catalog checker over the demo catalog and the fixtures and checks exit status and output.
#   usage: catalog_check_test.sh CATALOG_CHECK FIXTURE_DIR DEMO_DIR (the build's, with the made config.html)
set -u
check=$1 fixtures=$2 demo=$3
failures=0

# expect STATUS FILE TEXT...: the checker exits with STATUS and prints every TEXT.
expect() {
  local status=$1 file=$2; shift 2
  local out rc
  out=$("$check" "$file" 2>&1); rc=$?
  if [ "$rc" != "$status" ]; then
    echo "FAIL $file: exit $rc, expected $status"; echo "$out"; failures=$((failures + 1)); return
  fi
  for text in "$@"; do
    if ! grep -qF -- "$text" <<<"$out"; then
      echo "FAIL $file: no line with: $text"; echo "$out"; failures=$((failures + 1)); return
    fi
  done
  echo "ok   $file"
}

expect 0 "$demo/config.html" \
  '[group] "新手必看" (expanded)' \
  '      "工具箱"' \
  '1 | "光影效果" | 官方 | "503"' \
  '3 | "画笔与橡皮擦" | 网友 | "103"' \
  '"101" -> "http://127.0.0.1/movies/101.swf"' \
  'No warnings.'

expect 1 "$fixtures/fragile-entries.html" \
  'entry 1 of "类甲": text after its "$" (a line break?) makes it show as "网友" with name ""' \
  'code "a_b" contains "_"' \
  'entry 4 of "类乙" is empty' \
  'entry 5 of "类乙" "13)_没有标记" does not end with "$" or "&"' \
  'category "类丙" has no section' \
  'codes "Ab" and "ab" differ only in letter case' \
  'code "777" has no play-address record' \
  'the key "_12_" occurs at byte 261, before its record at byte 273: the look-up gives "/3.swf"' \
  'the keyword search cannot see the section of "类甲": its ">" has no "<" later on the same line'

expect 1 "$fixtures/bracket-before-index.html" \
  'a "[" at byte 4 comes before the index at byte 15'

expect 2 "$fixtures/does-not-exist.html" 'cannot read'

[ "$failures" = 0 ]
