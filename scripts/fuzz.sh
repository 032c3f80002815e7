#!/usr/bin/env bash
# Builds the libFuzzer target of received game states with clang and runs it (not part of the
# tests). Usage: scripts/fuzz.sh [SECONDS]  (default 180). The corpus grows in build/fuzz-corpus.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
command -v clang++ >/dev/null || { echo "clang++ is needed: apt-get install clang"; exit 1; }
cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTORVA_FUZZ=ON -DTORVA_BUILD_BENCH=OFF >/dev/null
cmake --build build/fuzz --target game_state_fuzz -j "$(nproc)"
mkdir -p build/fuzz-corpus
exec build/fuzz/tests/fuzz/game_state_fuzz -fork="$(nproc)" -max_total_time="${1:-180}" \
    -max_len=16384 -timeout=10 -dict=tests/fuzz/gamestate.dict build/fuzz-corpus tests/fuzz/seeds
