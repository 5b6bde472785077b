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
