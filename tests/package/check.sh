#!/usr/bin/env bash
# Builds the Debian package and checks it without installing it: the package is unpacked into a
# temporary folder and its program and manual page are run from there, and what it declares is
# checked against the archive apt knows.
#   check.sh          from anywhere; needs the packages of `install-deps.sh test`
set -euo pipefail
cd "$(dirname "$0")/../.."

fail() { echo "package check failed: $*" >&2; exit 1; }
ok() { echo "ok    package: $*"; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

bash scripts/package.sh "$scratch" >"$scratch/package.log" 2>&1 ||
  { cat "$scratch/package.log" >&2; fail "scripts/package.sh failed"; }
deb=$(tail -n 1 "$scratch/package.log")
[ -f "$deb" ] || fail "scripts/package.sh did not name its package (it said '$deb')"

version=$(sed -nE 's/^project\(veka VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "veka_${version}_${arch}.deb" ] ||
  fail "the package is called $(basename "$deb"), expected veka_${version}_${arch}.deb"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] ||
  fail "the package's version is $(dpkg-deb -f "$deb" Version), the project's $version"
ok "$(basename "$deb"), $(stat -c %s "$deb") bytes"

# Nothing runs at install or removal: the control part holds the fields and the checksums only.
control_files=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort | xargs)
[ "$control_files" = "control md5sums" ] ||
  fail "the control part holds '$control_files', expected only 'control md5sums'"
ok "no maintainer scripts"

unpacked=$scratch/root
dpkg-deb -x "$deb" "$unpacked"
expected_files="./usr/bin/veka
./usr/share/doc/veka/README.md.gz
./usr/share/doc/veka/changelog.gz
./usr/share/doc/veka/copyright
./usr/share/man/man6/veka.6.gz"
files=$(cd "$unpacked" && find . -type f -o -type l | sort)
[ "$files" = "$expected_files" ] || fail "the package holds
$files
expected
$expected_files"
ok "files in /usr/bin, /usr/share/man/man6 and /usr/share/doc/veka"

out=$(cd / && "$unpacked/usr/bin/veka" --version) || fail "the unpacked 'veka --version' failed"
[ "$out" = "veka $version" ] || fail "the unpacked 'veka --version' printed '$out'"
ok "veka --version: $out"
out=$(cd / && "$unpacked/usr/bin/veka" --help) || fail "the unpacked 'veka --help' failed"
for option in --help --version; do
  grep -q -- "$option" <<<"$out" || fail "the unpacked 'veka --help' does not mention $option"
done
ok "veka --help"

page=$unpacked/usr/share/man/man6/veka.6.gz
gzip -t "$page" || fail "the manual page is not a sound gzip file"
out=$(MANWIDTH=80 man -l "$page" 2>"$scratch/man.err") || fail "man -l on the packaged page failed"
[ -s "$scratch/man.err" ] && fail "man -l on the packaged page warned: $(cat "$scratch/man.err")"
grep -q 'Morse code trainer' <<<"$out" || fail "the packaged manual page does not show its name line"
grep -q "veka $version" <<<"$out" || fail "the packaged manual page does not give version $version"
ok "man -l veka.6.gz"

zcat "$unpacked/usr/share/doc/veka/README.md.gz" | cmp -s - README.md ||
  fail "the packaged README is not the repository's"
cmp -s "$unpacked/usr/share/doc/veka/copyright" doc/copyright ||
  fail "the packaged copyright is not doc/copyright"
zcat "$unpacked/usr/share/doc/veka/changelog.gz" | head -n 1 | grep -qF "veka ($version) " ||
  fail "the packaged changelog does not start with version $version"
ok "README, copyright and changelog"

# Every package named in a relation field exists in the archive apt knows, in a version that meets
# the relation; of alternatives, one must.
relation_met() {  # "name (op version)" or "name"
  local name op wanted available
  name=$(sed -E 's/[ (].*//; s/:any$//' <<<"$1")
  op=$(sed -nE 's/.*\(([<>=]+) *([^)]+)\).*/\1/p' <<<"$1")
  wanted=$(sed -nE 's/.*\(([<>=]+) *([^)]+)\).*/\2/p' <<<"$1")
  available=$(apt-cache show "$name" 2>/dev/null | sed -n 's/^Version: //p')
  [ -n "$available" ] || return 1
  [ -z "$op" ] && return 0
  while read -r v; do
    dpkg --compare-versions "$v" "$op" "$wanted" && return 0
  done <<<"$available"
  return 1
}
depends=$(dpkg-deb -f "$deb" Depends)
[ -n "$depends" ] || fail "the package declares no dependencies"
for field in Pre-Depends Depends Recommends Suggests; do
  value=$(dpkg-deb -f "$deb" "$field")
  [ -n "$value" ] || continue
  IFS=, read -ra relations <<<"$value"
  for relation in "${relations[@]}"; do
    met=no
    IFS='|' read -ra choices <<<"$relation"
    for choice in "${choices[@]}"; do
      choice=$(sed -E 's/^ +//; s/ +$//' <<<"$choice")
      if relation_met "$choice"; then met=yes; break; fi
    done
    [ "$met" = yes ] || fail "$field: no package in the archive meets '$relation'"
  done
done
ok "every declared dependency is a package apt can install"

# The dependencies come from the binary: each library it is linked to belongs to a package the
# Depends field names.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
names=" $(sed -E 's/\([^)]*\)//g; s/[,|]/ /g' <<<"$depends" | xargs) "
mapfile -t needed < <(readelf -d "$unpacked/usr/bin/veka" | sed -nE 's/.*\(NEEDED\).*\[(.*)\]/\1/p')
[ ${#needed[@]} -gt 0 ] || fail "readelf found no libraries the program needs"
for library in "${needed[@]}"; do
  owners=$(dpkg -S "*/$multiarch/$library" 2>/dev/null | sed -E 's/: .*//; s/, /\n/g' | sort -u) || true
  [ -n "$owners" ] || fail "no installed package holds $library"
  covered=no
  for owner in $owners; do
    [[ $names == *" ${owner%:*} "* ]] && covered=yes
  done
  [ "$covered" = yes ] || fail "$library (from $(xargs <<<"$owners")) is missing from Depends: $depends"
done
ok "Depends covers every library the program is linked to: ${needed[*]}"

lintian --fail-on error "$deb" >"$scratch/lintian.out" 2>&1 ||
  fail "lintian found errors: $(cat "$scratch/lintian.out")"
grep -E '^[EW]: ' "$scratch/lintian.out" || true
ok "lintian reports no errors"
