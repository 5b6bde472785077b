#!/usr/bin/env bash
# Builds VEKA for the browser and serves it on this machine, installing what is missing first.
#   web.sh [port]    serves build-web/site on http://localhost:PORT/ (8000 when not given)
# The folder holds only static files: copy it to any web host to publish VEKA.
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8000}
case "$port" in
  ''|*[!0-9]*) echo "web.sh: the port must be a number, not '$port'" >&2; exit 2 ;;
esac
bash scripts/install-deps.sh web
if ! configured=$(emcmake cmake -S . -B build-web 2>&1); then
  echo "$configured" >&2
  exit 1
fi
cmake --build build-web -j"$(nproc)"
echo
echo "VEKA for the browser is in build-web/site. Open http://localhost:$port/ (Ctrl-C stops it)."
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/site
