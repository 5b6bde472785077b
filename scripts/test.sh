#!/usr/bin/env bash
# Builds VEKA and runs every test: the unit tests, the unit tests again under AddressSanitizer
# and UndefinedBehaviorSanitizer, the sound's tests under ThreadSanitizer (the audio callback and
# the program's thread share the tone queue), the end-to-end tests in a real terminal with real
# sound, and the browser edition built and tested in headless Chromium and Firefox (beside the
# end-to-end tests).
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

echo "== the browser edition built"
tests/web/run.sh --build-only build-web

# The terminal's end-to-end tests and the browser's run side by side: each has its own sound
# server, terminal or browser, and checks its timing against the clock of the sound it records.
# Both run to their end, whatever the other found; the browser's report follows the terminal's.
echo "== end-to-end tests, with the browser edition's tests beside them"
tests/web/run.sh --tests-only build-web >build-web/tests.log 2>&1 &
web_pid=$!
trap 'kill "$web_pid" 2>/dev/null || true' EXIT
e2e_status=0
tests/e2e/run.sh build/veka || e2e_status=$?
web_status=0
wait "$web_pid" || web_status=$?
trap - EXIT
echo "== the browser edition's tests in Node, headless Chromium and Firefox"
cat build-web/tests.log
failed=()
[ "$e2e_status" -eq 0 ] || failed+=("the end-to-end tests")
[ "$web_status" -eq 0 ] || failed+=("the browser edition's tests")
if [ ${#failed[@]} -gt 0 ]; then
  echo "scripts/test.sh: these failed: ${failed[*]}" >&2
  exit 1
fi
