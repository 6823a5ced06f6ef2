#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each for its share of a time
# budget, starting from the committed corpus in tests/fuzz/corpus/<name>/.
#   scripts/fuzz.sh [SECONDS]   total run time over all targets (default 60)
# Prints one line per target; on a crash, the crashing input and how to reproduce it, and exits 1.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

total="${1:-60}"
if ! [[ "$total" =~ ^[0-9]+$ ]] || [[ "$total" -lt 1 ]]; then
  echo "usage: scripts/fuzz.sh [SECONDS]" >&2
  exit 2
fi

build_dir="$root/build-fuzz"
log_dir="$build_dir/fuzz-logs"
mkdir -p "$build_dir"

if [[ ! -f "$build_dir/build.ninja" ]]; then
  if ! CC=clang CXX=clang++ cmake -S "$root" -B "$build_dir" -G Ninja \
      -DCORVEL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$build_dir/configure.log" 2>&1; then
    cat "$build_dir/configure.log" >&2
    echo "fuzz: configuring build-fuzz failed" >&2
    exit 1
  fi
fi
if ! cmake --build "$build_dir" >"$build_dir/build.log" 2>&1; then
  cat "$build_dir/build.log" >&2
  echo "fuzz: building the fuzz targets failed" >&2
  exit 1
fi

# Every tests/fuzz/<name>_fuzz.cpp is a target fuzz_<name>.
targets=()
for source in "$root"/tests/fuzz/*_fuzz.cpp; do
  [[ -e "$source" ]] || continue
  name="$(basename "$source" _fuzz.cpp)"
  targets+=("$name")
done
if [[ ${#targets[@]} -eq 0 ]]; then
  echo "fuzz: no targets in tests/fuzz" >&2
  exit 1
fi
per_target=$(( total / ${#targets[@]} ))
[[ $per_target -lt 1 ]] && per_target=1

# Readable reports; a crash stops the run at once.
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:symbolize=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

mkdir -p "$log_dir"
failed=0
for name in "${targets[@]}"; do
  binary="$build_dir/tests/fuzz/fuzz_$name"
  if [[ ! -x "$binary" ]]; then
    echo "fuzz: $name: no binary at $binary (is corvel_fuzz_target($name) in tests/fuzz/CMakeLists.txt?)" >&2
    failed=1
    continue
  fi
  # The run adds inputs to its corpus: work on a scratch copy, never on the repository's.
  corpus="$build_dir/fuzz-corpus/$name"
  artifacts="$build_dir/fuzz-artifacts/$name"
  rm -rf "$corpus"
  mkdir -p "$corpus" "$artifacts"
  if [[ -d "$root/tests/fuzz/corpus/$name" ]]; then
    cp -R "$root/tests/fuzz/corpus/$name/." "$corpus/"
  fi
  log="$log_dir/$name.log"

  status=0
  "$binary" -max_total_time="$per_target" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus" >"$log" 2>&1 || status=$?

  if [[ $status -eq 0 ]]; then
    runs="$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log" | tail -n 1)"
    coverage="$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2 || true)"
    echo "fuzz: $name: ok, ${runs:-?} runs in ${per_target}s, coverage ${coverage:-?}, corpus $(find "$corpus" -type f | wc -l)"
  else
    failed=1
    crash="$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n 1)"
    echo "fuzz: $name: FAILED (exit $status); log: $log" >&2
    grep -m 1 -E 'ERROR: |runtime error:|contract broken|Deadly signal' "$log" >&2 || tail -n 20 "$log" >&2
    if [[ -n "$crash" ]]; then
      echo "fuzz: $name: crashing input: $crash" >&2
      echo "fuzz: $name: reproduce: $binary $crash" >&2
      echo "fuzz: $name: once fixed, keep it as a seed: cp $crash tests/fuzz/corpus/$name/" >&2
    fi
  fi
done
exit $failed
