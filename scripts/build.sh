#!/usr/bin/env bash
# Configures and builds everything (the program, the tests, the benchmarks) into build/, Release
# with debug info, warnings as errors. CMAKE_BUILD_PARALLEL_LEVEL sets the jobs (all cores by
# default). To build and start only the program, use run.sh.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLUMVANE_WERROR=ON >/dev/null
cmake --build "$top/build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
