#!/usr/bin/env bash
# Runs every fuzzer of a fuzz build for the given number of seconds each, starting from the
# seeds in fuzz/corpus/<fuzzer>/. New inputs and crash reproducers stay in the build directory,
# so the repository's corpora stay small. Exits non-zero when a fuzzer is missing from the build
# or found a failure.
set -uo pipefail
build_dir=${1:-fuzz-build}
seconds=${2:-60}
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$here/tests/sanitizer-suppressions/lsan.supp:print_suppressions=0"
failed=()
for source in fuzz/*fuzzer.cpp; do
  name=$(basename "$source" .cpp)
  binary="$build_dir/$name"
  if [[ ! -x "$binary" ]]; then
    echo "== $name: not built in $build_dir" >&2
    failed+=("$name")
    continue
  fi
  work="$build_dir/corpus/$name"
  artifacts="$build_dir/artifacts/$name"
  mkdir -p "$work" "$artifacts" "fuzz/corpus/$name"
  echo "== $name: ${seconds}s"
  if ! "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="$artifacts/" "$work" "fuzz/corpus/$name" 2>"$build_dir/$name.log"; then
    tail -n 60 "$build_dir/$name.log"
    failed+=("$name")
  else
    grep -E '^(stat::number_of_executed_units|stat::new_units_added|#[0-9]+.*DONE)' \
      "$build_dir/$name.log" || true
  fi
done
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzzers that failed: ${failed[*]} (reproducers in $build_dir/artifacts/)" >&2
  exit 1
fi
