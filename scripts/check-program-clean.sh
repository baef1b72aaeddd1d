#!/usr/bin/env bash
# Fails when the built program holds test code: a symbol of the test seams (namespace ptest) or
# a fake. Fakes and recorders live in platform/testing/, which the program never links; the
# program keeps only the empty hook points they fill. Usage: check-program-clean.sh PROGRAM
set -euo pipefail
program=${1:?usage: check-program-clean.sh PROGRAM}
symbols=$(nm -C "$program") || { echo "check-program-clean: cannot read $program" >&2; exit 2; }
found=$(grep -i -E 'ptest|fake' <<<"$symbols" || true)
if [[ -n $found ]]; then
  echo "check-program-clean: $program holds test code:"
  echo "$found"
  exit 1
fi
echo "check-program-clean: $program holds no test code ($(wc -l <<<"$symbols") symbols)"
