#!/usr/bin/env bash
# Builds the Debian package of VEKA, veka_<version>_<arch>.deb, from a fresh build folder.
#   package.sh [folder]    puts the package into folder (the repository's top folder by default)
#                          and prints its path last
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
out=${1:-$top}
mkdir -p "$out"
out=$(cd "$out" && pwd)

bash scripts/install-deps.sh package

# Files in the package are readable by everyone whatever umask the caller has.
umask 022
build=build-package
rm -rf "$build"

# Debian's build flags (hardening among them) and the time of the sources, not of the build, for
# the changelog's date.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && git -C "$top" rev-parse --git-dir >/dev/null 2>&1; then
  SOURCE_DATE_EPOCH=$(git -C "$top" log -1 --format=%ct)
  export SOURCE_DATE_EPOCH
fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None -DVEKA_BUILD_TESTS=OFF -DVEKA_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" -j"$(nproc)"

(cd "$build" && LC_ALL=C cpack -G DEB >/dev/null)
debs=("$build"/veka_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "package.sh: cpack made no package" >&2; exit 1; }
deb="$out/$(basename "${debs[0]}")"
mv "${debs[0]}" "$deb"
echo "$deb"
