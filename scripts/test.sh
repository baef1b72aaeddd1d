#!/usr/bin/env bash
# Installs what is needed, checks the format of every tracked source and that includes follow the
# folders' declarations, builds everything with warnings as errors, and runs every test (offscreen,
# no display needed): the suite as users get it (and a check that the program holds no test code),
# the same suite under AddressSanitizer and UBSan, then a few seconds of each fuzz driver. The last
# two steps also run on their own (test-sanitized.sh, fuzz.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
# A sound server the sound output's test starts privately. A machine whose sound runs on PipeWire
# keeps it as it is (PulseAudio would replace it), and that test skips there.
if ! dpkg-query -W -f='${Status}' pipewire-pulse 2>/dev/null | grep -q 'install ok installed'; then
  "$top/scripts/install-deps.sh" pulseaudio pulseaudio-utils
fi
"$top/scripts/check-format.sh"
"$top/scripts/check-layers.py"
"$top/scripts/build.sh"
(cd "$top/build" && ctest --output-on-failure -j"$(nproc)")
"$top/scripts/test-sanitized.sh"
"$top/scripts/fuzz.sh"
