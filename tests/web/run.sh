#!/usr/bin/env bash
# The browser edition built as a user builds it, then tested: the page's own code in Node, the
# whole program and the web machine's contract in headless Chromium (driven by the pinned
# playwright-core of package-lock.json), and the sound module's own tests. Screenshots land in
# BUILD/test-artifacts.
#   tests/web/run.sh [build folder]    (default: build-web)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(mkdir -p "${1:-$root/build-web}" && cd "${1:-$root/build-web}" && pwd)

for tool in emcmake chromium node npm sox multimon-ng; do
  if ! command -v "$tool" >/dev/null; then
    echo "tests/web/run.sh: $tool is missing (bash scripts/install-deps.sh test installs it)" >&2
    exit 1
  fi
done

emcmake cmake -S "$root" -B "$build" -DVEKA_WEB_CONTRACT=ON >"$build/configure.log" 2>&1 || { cat "$build/configure.log" >&2; exit 1; }
cmake --build "$build" -j"$(nproc)" >"$build/build.log" 2>&1 || { cat "$build/build.log" >&2; exit 1; }
echo "built the browser edition into $build/site"

# The driver only: it brings no browser of its own, the tests use the system's Chromium.
if ! cmp -s "$here/package-lock.json" "$here/node_modules/.package-lock.json" 2>/dev/null; then
  npm ci --prefix "$here" --no-audit --no-fund --loglevel=error >/dev/null
fi

cd "$here"
VEKA_SITE="$build/site" node --test unit/
VEKA_SITE="$build/site" VEKA_WEB_ARTIFACTS="$build/test-artifacts" node --test --test-concurrency=1 e2e/
echo "screenshots: $build/test-artifacts"
bash "$here/audio/run.sh" "$build/audio-tests"
