#!/usr/bin/env bash
# Builds the browser edition's sound module and its native reference, and runs the module's tests
# in headless Chromium. Usage: tests/web/audio/run.sh [build folder]   (default: build-webaudio)
# Needs em++ (Debian's emscripten), chromium, node with npm, and a C++20 compiler.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=$(mkdir -p "${1:-$root/build-webaudio}" && cd "${1:-$root/build-webaudio}" && pwd)

for tool in emcmake chromium node npm "${CXX:-c++}"; do
  if ! command -v "$tool" > /dev/null; then
    echo "run.sh: $tool is missing (scripts/install-deps.sh test installs what the tests need)" >&2
    exit 1
  fi
done

# Emscripten's optimiser needs Debian's acorn when the node on PATH is not Debian's.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
emcmake cmake -S "$root/src/platform/web/audio" -B "$build/wasm" -DVEKA_WEB_OUT="$build/out" > "$build/configure.log" 2>&1 ||
  { cat "$build/configure.log" >&2; exit 1; }
cmake --build "$build/wasm" > "$build/build.log" || { cat "$build/build.log" >&2; exit 1; }

mkdir -p "$build/native"
"${CXX:-c++}" -std=c++20 -O2 -Wall -Wextra -I"$root/src" "$here/reference_render.cpp" \
  "$root/src/platform/sound/tone_synth.cpp" "$root/src/platform/sound/tone_voice.cpp" \
  -o "$build/native/reference_render"

if [ ! -d "$here/node_modules/playwright-core" ]; then
  npm ci --prefix "$here" --no-audit --no-fund > "$build/npm.log" || { cat "$build/npm.log" >&2; exit 1; }
fi

cd "$here"
VEKA_WEB_AUDIO_OUT="$build/out" VEKA_REFERENCE_RENDER="$build/native/reference_render" node --test audio_test.mjs silent_tones_test.mjs
