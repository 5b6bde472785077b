#!/usr/bin/env bash
# Installs the Debian packages VEKA needs that are not there yet.
#   install-deps.sh build   what building and running the program needs
#   install-deps.sh web     what building and serving the browser edition needs
#   install-deps.sh package what building the program needs, plus what building the Debian package needs
#   install-deps.sh test    all of that, plus what the tests need
set -euo pipefail

build_packages=(g++ cmake make pkg-config libncurses-dev portaudio19-dev libasound2-dev libx11-dev
                libxi-dev libpulse-dev)
web_packages=(cmake make emscripten python3)
package_packages=(dpkg-dev file)
test_packages=(googletest libgtest-dev libbenchmark-dev tmux pulseaudio pulseaudio-utils
               libasound2-plugins multimon-ng sox python3 python3-numpy man-db cwcp
               dpkg-dev file lintian chromium firefox-esr nodejs
               xvfb x11-xserver-utils xdotool)

case "${1:-build}" in
  build) wanted=("${build_packages[@]}") ;;
  web) wanted=("${web_packages[@]}") ;;
  package) wanted=("${build_packages[@]}" "${package_packages[@]}") ;;
  test) wanted=("${build_packages[@]}" "${web_packages[@]}" "${test_packages[@]}") ;;
  *) echo "install-deps.sh: say build, web, package or test, not '$1'" >&2; exit 2 ;;
esac
# The browser tests install their driver with npm. A Node.js from elsewhere brings its own npm,
# which Debian's package would conflict with.
if [ "${1:-build}" = test ] && ! command -v npm >/dev/null; then
  wanted+=(npm)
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
