#!/usr/bin/env bash
# Installs what is needed, builds the tests under AddressSanitizer and UBSan into build-asan/ and
# runs them; any sanitizer report fails the test that made it. Warnings are errors.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLUMVANE_SANITIZE=ON \
  -DPLUMVANE_WERROR=ON >/dev/null
cmake --build "$top/build-asan" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
cd "$top/build-asan"
ctest --output-on-failure -j"$(nproc)"
