#!/usr/bin/env bash
# Builds VEKA (installing what is missing) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh build
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target veka
exec ./build/veka "$@"
