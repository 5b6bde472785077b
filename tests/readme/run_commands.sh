#!/usr/bin/env bash
# Runs every command the README gives, so the README cannot go stale. A command the README gains
# must be added here, or this check fails.
#   run_commands.sh          from the repository's top folder, after the unit tests have built
set -euo pipefail
cd "$(dirname "$0")/../.."

fail() { echo "README check failed: $*" >&2; exit 1; }

# The indented command lines of the README, in order.
mapfile -t commands < <(grep -E '^    [^ ]' README.md | sed -E 's/^    //; s/ +# .*$//')

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for command in "${commands[@]}"; do
  case "$command" in
    "bash scripts/run.sh")
      # The run command passes its arguments on, so --version shows it builds and starts the program.
      out=$(bash scripts/run.sh --version) || fail "'$command --version' failed"
      out=$(tail -n 1 <<<"$out")
      [[ $out == "veka "* ]] || fail "'$command --version' printed '$out'"
      ;;
    "bash scripts/test.sh")
      ;;  # this check is part of it
    "cmake -S . -B build && cmake --build build")
      cmake -S . -B build >/dev/null && cmake --build build >/dev/null || fail "'$command' failed"
      ;;
    "./build/veka")
      # Without a terminal the program must refuse plainly with status 2.
      set +e
      ./build/veka </dev/null >"$scratch/out" 2>"$scratch/err"
      status=$?
      set -e
      [ "$status" -eq 2 ] || fail "'$command' without a terminal ended with $status, expected 2"
      grep -q 'terminal' "$scratch/err" || fail "'$command' without a terminal said: $(cat "$scratch/err")"
      ;;
    "cmake --install build --prefix ~/.local")
      HOME=$scratch cmake --install build --prefix "$scratch/.local" >/dev/null || fail "'$command' failed"
      (cd / && "$scratch/.local/bin/veka" --version >/dev/null) || fail "the installed veka does not run from /"
      [ -f "$scratch/.local/share/man/man6/veka.6" ] || fail "'$command' put no manual page into ~/.local/share/man"
      ;;
    "bash scripts/web.sh")
      # It builds, then serves until stopped: wait for the address, fetch the page, stop it.
      port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
      setsid bash scripts/web.sh "$port" >"$scratch/web.out" 2>&1 &
      server=$!
      for _ in $(seq 1200); do
        grep -q "http://localhost:$port/" "$scratch/web.out" && break
        kill -0 "$server" 2>/dev/null || break
        sleep 0.5
      done
      served=$(python3 - "$port" <<'PY' 2>&1
import sys, time, urllib.request
base = f"http://localhost:{sys.argv[1]}/"
for attempt in range(50):
    try:
        page = urllib.request.urlopen(base).read().decode()
        wasm = urllib.request.urlopen(base + "veka.wasm")
        print("index.html" if 'src="veka_page.js"' in page else "another page", wasm.headers["Content-Type"])
        break
    except OSError:
        time.sleep(0.1)
PY
      ) || true
      kill -- -"$server" 2>/dev/null || true
      wait "$server" 2>/dev/null || true
      [ "$served" = "index.html application/wasm" ] ||
        fail "'$command' did not serve the page: $served; it printed: $(tail -n 5 "$scratch/web.out")"
      ;;
    "emcmake cmake -S . -B build-web && cmake --build build-web")
      { emcmake cmake -S . -B build-web && cmake --build build-web; } >/dev/null 2>&1 || fail "'$command' failed"
      for file in index.html veka.js veka.wasm veka_audio.js veka_tone_worklet.js veka_synth.wasm; do
        [ -f "build-web/site/$file" ] || fail "'$command' did not put $file into build-web/site"
      done
      ;;
    "bash scripts/package.sh" | "sudo apt install ./veka_<version>_<arch>.deb" | "sudo apt remove veka")
      ;;  # tests/package/check.sh builds the package and checks it without installing it
    *)
      fail "no test runs the README command '$command'"
      ;;
  esac
  echo "ok    README: $command"
done

# The inline commands of the Keys section.
help=$(./build/veka --help) || fail "'veka --help' failed"
for option in --help --version; do
  grep -q -- "$option" <<<"$help" || fail "'veka --help' does not mention $option"
  grep -q -- "${option//-/\\\\-}" doc/veka.6.in || fail "the manual page does not mention $option"
done
echo "ok    README: veka --help"
version=$(./build/veka --version) || fail "'veka --version' failed"
project_version=$(sed -nE 's/^project\(veka VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
[ "$version" = "veka $project_version" ] || fail "'veka --version' printed '$version', expected 'veka $project_version'"
echo "ok    README: veka --version"
MANWIDTH=80 man -l "$scratch/.local/share/man/man6/veka.6" 2>/dev/null | grep -q 'Morse code trainer' ||
  fail "'man veka' on the installed page does not show it"
echo "ok    README: man veka"
