#!/usr/bin/env bash
# Installs what is needed, builds the fuzz drivers with clang into build-fuzz/ (warnings as
# errors) and runs each on its seeds for FUZZ_SECONDS (5 by default). A crash, a sanitizer report
# or a hang fails the run and leaves the input that caused it in build-fuzz/crashes/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-5}
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLUMVANE_FUZZ=ON \
  -DCMAKE_CXX_COMPILER=clang++ -DPLUMVANE_WERROR=ON >/dev/null
cmake --build "$top/build-fuzz" --target plumvane_fuzzers \
  --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=abort_on_error=1:print_stacktrace=1
export UBSAN_OPTIONS=abort_on_error=1:print_stacktrace=1
crashes="$top/build-fuzz/crashes"
mkdir -p "$crashes"
failed=0
for seeds in "$top"/fuzz/corpus/*/; do
  driver=$(basename "$seeds")
  # New inputs go to a scratch folder, so the committed seeds stay as they are.
  scratch="$top/build-fuzz/corpus/$driver"
  mkdir -p "$scratch"
  echo "== fuzzing $driver for ${seconds}s"
  if ! "$top/build-fuzz/fuzz/${driver}_fuzz" -max_total_time="$seconds" -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$crashes/$driver-" "$scratch" "$seeds" \
      >"$top/build-fuzz/$driver.log" 2>&1; then
    tail -n 60 "$top/build-fuzz/$driver.log"
    echo "== $driver failed (log: build-fuzz/$driver.log)"
    failed=$((failed + 1))
  fi
done
echo "fuzz: $failed of $(ls -d "$top"/fuzz/corpus/*/ | wc -l) drivers failed"
[ "$failed" -eq 0 ]
