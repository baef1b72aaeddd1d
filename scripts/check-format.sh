#!/usr/bin/env bash
# Fails when a tracked .cpp or .h file differs from what clang-format (.clang-format) makes of
# it, naming the lines; `clang-format -i FILE` mends one.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
else
  # Not a git checkout (an unpacked archive): every source outside the build folders.
  find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run -Werror
fi
echo "format: every source as clang-format makes it"
