#!/usr/bin/env bash
# Bounded fuzzing of the text readers (FUZZ_SECONDS each, 60 by default).
# Findings are written to fuzz/findings/. Each run works on a copy of the kept
# corpus (fuzz/corpus) and merges back only the inputs that reach new code,
# so the kept corpus stays small.
set -euo pipefail
build=${1:?build folder}
seconds=${FUZZ_SECONDS:-60}
src=$(cd "$(dirname "$0")/.." && pwd)
CC=clang CXX=clang++ cmake -S "$src" -B "$build" -G Ninja -DSHOP_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=$(ninja -C "$build" -t targets all | grep -o '^bin/fuzz_[a-z_]*' | sort -u)
ninja -C "$build" $targets
mkdir -p "$src/fuzz/findings"
export QT_QPA_PLATFORM=offscreen
rc=0
for t in $targets; do
  f="$build/$t"
  name=$(basename "$f"); kept="$src/fuzz/corpus/${name#fuzz_}"; work="$build/corpus/${name#fuzz_}"
  mkdir -p "$kept" "$work"
  echo "== $name ($seconds s)"
  if ! "$f" -max_total_time="$seconds" -max_len=4096 -artifact_prefix="$src/fuzz/findings/$name-" "$work" "$kept" \
      > "$build/$name.log" 2>&1; then
    rc=1
    grep -E 'ERROR|SUMMARY|Test unit written' "$build/$name.log" | head -5
  fi
  grep -E '^Done' "$build/$name.log" || true
  "$f" -merge=1 "$kept" "$work" > /dev/null 2>&1 || true
done
exit $rc
