#!/usr/bin/env bash
# Runs every test: an optimised build with warnings as errors, then a build under the address and
# undefined-behaviour sanitizers. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs="$(nproc)"

for preset in ci debug-asan; do
    echo "== $preset: build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    echo "== $preset: tests"
    bash scripts/with-postgres.sh ctest --preset "$preset" -j "$jobs"
done
