#!/usr/bin/env bash
# Installs what is needed, builds only the program into build/, installs it into its own program
# folder and starts it from there. The program keeps config.ini and src/data/live.db in that
# folder, so a rebuild or `rm -rf build` leaves the streamer's content alone.
# PLUMVANE_HOME names another program folder; CMAKE_BUILD_PARALLEL_LEVEL sets the build's jobs
# (all cores by default).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
home=${PLUMVANE_HOME:-$HOME/.local/lib/plumvane}
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
echo "Building Plumvane with $jobs jobs (the first build takes a few minutes)..."
cmake --build "$top/build" --target plumvane --parallel "$jobs"
# The install brings only the executable and its media module: a config.ini or live.db already
# there stays as it is.
cmake --install "$top/build" --component program --prefix "$home" >/dev/null

# Content kept beside an earlier build's executable moves along once, never over newer data.
old="$top/build/app"
if [ -f "$old/src/data/live.db" ] && [ ! -e "$home/src/data/live.db" ]; then
  mkdir -p "$home/src/data"
  cp -p "$old/src/data/live.db" "$home/src/data/live.db"
fi
if [ -f "$old/config.ini" ] && [ ! -e "$home/config.ini" ]; then
  cp -p "$old/config.ini" "$home/config.ini"
fi

echo "Starting $home/plumvane"
exec "$home/plumvane" "$@"
