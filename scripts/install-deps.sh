#!/usr/bin/env bash
# Installs the Debian packages VEKA needs that are not there yet.
#   install-deps.sh build   what building and running the program needs
#   install-deps.sh test    that, plus what the tests need
set -euo pipefail

build_packages=(g++ cmake make pkg-config libncurses-dev portaudio19-dev libasound2-dev)
test_packages=(googletest libgtest-dev libbenchmark-dev tmux pulseaudio pulseaudio-utils
               libasound2-plugins multimon-ng sox python3 python3-numpy man-db cwcp)

wanted=("${build_packages[@]}")
if [ "${1:-build}" = test ]; then
  wanted+=("${test_packages[@]}")
fi

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
