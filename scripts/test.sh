#!/usr/bin/env bash
# Builds VEKA and runs every test: the unit tests, the unit tests again under AddressSanitizer
# and UndefinedBehaviorSanitizer, the sound's tests under ThreadSanitizer (the audio callback and
# the program's thread share the tone queue), the end-to-end tests in a real terminal with real
# sound, and the browser edition built and tested in headless Chromium and Firefox.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
jobs=$(nproc)

echo "== unit tests"
cmake -S . -B build -DVEKA_WERROR=ON -DVEKA_BUILD_TESTS=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== unit tests with sanitizers"
cmake -S . -B build-sanitize -DVEKA_WERROR=ON -DVEKA_BUILD_TESTS=ON -DVEKA_SANITIZE=ON \
  -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS=suppressions=$PWD/tests/sanitizer/lsan.supp \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j"$jobs"

echo "== the sound's tests with ThreadSanitizer"
cmake -S . -B build-tsan -DVEKA_WERROR=ON -DVEKA_BUILD_TESTS=ON -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build build-tsan -j"$jobs" --target platform_sound_tests
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -R '^platform_sound'

echo "== the README's commands, the install into a prefix among them"
bash tests/readme/run_commands.sh

echo "== the Debian package, unpacked and checked without installing it"
bash tests/package/check.sh

if [ -x tests/e2e/run.sh ]; then
  echo "== end-to-end tests"
  tests/e2e/run.sh build/veka
fi

echo "== the browser edition, and its tests in Node, headless Chromium and Firefox"
tests/web/run.sh build-web
