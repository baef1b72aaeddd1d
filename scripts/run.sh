#!/usr/bin/env bash
# Installs what is needed, builds, and starts Plumvane.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
exec "$top/build/app/plumvane" "$@"
