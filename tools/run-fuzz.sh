#!/usr/bin/env bash
# Runs every fuzz target of a QARN_FUZZ build for a bounded time, FUZZ_JOBS at a time, from
# its committed seeds (fuzz/corpus/<target>/, never written to). Prints each target's
# executions; fails on any finding (crash, sanitizer report, leak, slow input, memory) and
# on a target that ran fewer than FUZZ_MIN_RUNS inputs.
#   tools/run-fuzz.sh [build-dir]     FUZZ_SECONDS (60), FUZZ_JOBS (2), FUZZ_MIN_RUNS (10000)
# A text that the library reads otherwise than the plain grammar is kept under
# $build/fuzz-runs/differences/<target>/ and listed, and the run goes on: the two readings of
# hand-damaged text are decided by reading them, and the committed seeds that the tests compare
# hold what has been decided. FUZZ_STRICT=1 makes the first difference a finding instead.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-2}
min_runs=${FUZZ_MIN_RUNS:-10000}
out="$build/fuzz-runs"
rm -rf "$out"
mkdir -p "$out"

targets=()
for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done

run_one() {
  local target=$1 build=$2 seconds=$3 out=$4
  local work="$build/fuzz-corpus/$target"
  local dict=() 
  mkdir -p "$work" "$out/findings" "$out/differences/$target"
  local differences="$out/differences/$target"
  [ "${FUZZ_STRICT:-0}" = 1 ] && differences=
  [ -f "fuzz/$target.dict" ] && dict=(-dict="fuzz/$target.dict")
  local status=0
  QARN_FUZZ_DIFFERENCES="$differences" "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=8192 -artifact_prefix="$out/findings/$target-" "${dict[@]}" \
    "$work" "fuzz/corpus/$target" >"$out/$target.log" 2>&1 || status=$?
  echo "$status" >"$out/$target.status"
}
export -f run_one

printf '%s\n' "${targets[@]}" |
  xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$build" "$seconds" "$out"

failed=0
for target in "${targets[@]}"; do
  status=$(cat "$out/$target.status")
  line=$(grep -E '^Done [0-9]+ runs in [0-9]+ second' "$out/$target.log" | tail -1 || true)
  runs=$(sed -E 's/^Done ([0-9]+) runs.*/\1/' <<<"$line")
  if [ "$status" != 0 ]; then
    echo "fuzz $target: FINDING (exit $status); input kept under $out/findings/"
    tail -n 40 "$out/$target.log"
    failed=1
  elif [ -z "$runs" ] || [ "$runs" -lt "$min_runs" ]; then
    echo "fuzz $target: only ${runs:-0} executions in ${seconds}s (at least $min_runs wanted)"
    failed=1
  else
    echo "fuzz $target: $runs executions in ${seconds}s, no finding"
  fi
  kept=$(find "$out/differences/$target" -type f | wc -l)
  if [ "$kept" != 0 ]; then
    echo "fuzz $target: $kept texts read otherwise than the plain grammar, kept under $out/differences/$target/:"
    for f in "$out/differences/$target"/*; do
      printf '  %q\n' "$(head -c 300 "$f")"
    done
  fi
done
exit $failed
