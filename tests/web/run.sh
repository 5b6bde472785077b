#!/usr/bin/env bash
# The browser edition built as a user builds it, then tested: the page's own code in Node, the
# whole program and the web machine's contract in headless Chromium (driven by the pinned
# playwright-core of package-lock.json) and again in headless Firefox (firefox-esr, driven by the
# pinned puppeteer-core over WebDriver BiDi, its sound going to a private sound server), and the
# sound module's own tests. Screenshots land in BUILD/test-artifacts (Firefox's in firefox/).
#   tests/web/run.sh [--build-only | --tests-only] [build folder]    (default: build-web)
#   VEKA_BROWSERS="chromium" tests/web/run.sh    the browsers to run the suite in
# --build-only builds the site and stops; --tests-only tests the site a build left, so the test
# command can build it while nothing else runs and test it beside the terminal's tests.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
steps="build tests"
case "${1:-}" in
  --build-only) steps=build; shift ;;
  --tests-only) steps=tests; shift ;;
esac
build=$(mkdir -p "${1:-$root/build-web}" && cd "${1:-$root/build-web}" && pwd)

browsers=${VEKA_BROWSERS:-chromium firefox}
tools=(emcmake chromium node npm sox multimon-ng)
case " $browsers " in *" firefox "*) tools+=(firefox-esr pulseaudio pactl) ;; esac
for tool in "${tools[@]}"; do
  if ! command -v "$tool" >/dev/null; then
    echo "tests/web/run.sh: $tool is missing (bash scripts/install-deps.sh test installs it)" >&2
    exit 1
  fi
done

case " $steps " in
  *" build "*)
    emcmake cmake -S "$root" -B "$build" -DVEKA_WEB_CONTRACT=ON >"$build/configure.log" 2>&1 || { cat "$build/configure.log" >&2; exit 1; }
    cmake --build "$build" -j"$(nproc)" >"$build/build.log" 2>&1 || { cat "$build/build.log" >&2; exit 1; }
    echo "built the browser edition into $build/site"
    ;;
esac
case " $steps " in *" tests "*) ;; *) exit 0 ;; esac
if [ ! -f "$build/site/index.html" ]; then
  echo "tests/web/run.sh: no site in $build/site: build it first (tests/web/run.sh --build-only)" >&2
  exit 1
fi

# The driver only: it brings no browser of its own, the tests use the system's Chromium.
if ! cmp -s "$here/package-lock.json" "$here/node_modules/.package-lock.json" 2>/dev/null; then
  npm ci --prefix "$here" --no-audit --no-fund --loglevel=error >/dev/null
fi

# Firefox plays its sound to a sound server of its own, private to this run: a null sink at 48 kHz
# (the sound module's tap captures the samples, as in Chromium).
pulse_pid=
stop_pulse() {
  if [ -n "$pulse_pid" ]; then kill "$pulse_pid" 2>/dev/null || true; wait "$pulse_pid" 2>/dev/null || true; fi
}
trap stop_pulse EXIT
start_pulse() {
  local dir=$build/pulse
  rm -rf "$dir"
  mkdir -p "$dir/runtime" "$dir/home"
  chmod 700 "$dir/runtime"
  printf 'autospawn = no\n' >"$dir/client.conf"
  # Only Firefox's suite is given this server: the other tests keep the machine's own setting.
  pulse_env=(PULSE_SERVER="unix:$dir/runtime/pulse/native" PULSE_CLIENTCONFIG="$dir/client.conf")
  XDG_RUNTIME_DIR=$dir/runtime PULSE_RUNTIME_PATH=$dir/runtime/pulse HOME=$dir/home \
    pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit -n --use-pid-file=no \
    --log-target="file:$dir/server.log" -L "module-native-protocol-unix auth-anonymous=1" \
    -L "module-null-sink sink_name=veka_web rate=48000 norewinds=1" >"$dir/server.out" 2>&1 &
  pulse_pid=$!
  for _ in $(seq 100); do
    env "${pulse_env[@]}" pactl info >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  echo "tests/web/run.sh: the private sound server did not start" >&2
  cat "$dir/server.out" >&2
  return 1
}

cd "$here"
VEKA_SITE="$build/site" node --test unit/

# The browsers' suites run side by side, each on its own (its tests one at a time), beside the
# sound module's tests: none shares a browser, a page or a sound server with another, and each
# suite's timing checks measure against the clock of the audio they capture. Every one runs to its
# end, whatever another found; the run fails if any of them did.
run_suite() {
  local browser=$1 started
  started=$(date +%s)
  pulse_env=()
  if [ "$browser" = firefox ]; then start_pulse || return 1; fi
  env "${pulse_env[@]}" VEKA_BROWSER="$browser" VEKA_SITE="$build/site" VEKA_WEB_ARTIFACTS="$build/test-artifacts" \
    node --test --test-concurrency=1 e2e/
  local status=$?
  stop_pulse
  echo "figure: the browser suite in $browser (s): $(( $(date +%s) - started ))"
  return "$status"
}

pids=()
names=()
for browser in $browsers; do
  ( set +e; trap stop_pulse EXIT; run_suite "$browser" ) >"$build/suite-$browser.log" 2>&1 &
  pids+=($!)
  names+=("the browser suite in $browser")
done
( bash "$here/audio/run.sh" "$build/audio-tests" ) >"$build/suite-audio.log" 2>&1 &
pids+=($!)
names+=("the sound module's tests")
logs=()
for browser in $browsers; do logs+=("$build/suite-$browser.log"); done
logs+=("$build/suite-audio.log")

failed=()
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || failed+=("${names[$i]}")
  echo "== ${names[$i]}"
  cat "${logs[$i]}"
done
echo "screenshots: $build/test-artifacts"
if [ ${#failed[@]} -gt 0 ]; then
  echo "tests/web/run.sh: these failed: ${failed[*]}" >&2
  exit 1
fi
