#!/usr/bin/env bash
# Builds a libFuzzer target with clang and runs it (not part of the tests). Usage:
# scripts/fuzz.sh [SECONDS] [TARGET]  (default 180 s; TARGET game_state_fuzz, received game states,
# or server_form_fuzz, the server's readers of request bodies). The corpus grows in build/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
command -v clang++ >/dev/null || { echo "clang++ is needed: apt-get install clang"; exit 1; }
cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTORVA_FUZZ=ON -DTORVA_BUILD_BENCH=OFF >/dev/null
target="${2:-game_state_fuzz}"
case "$target" in
    game_state_fuzz) corpus=build/fuzz-corpus ;;
    server_form_fuzz) corpus=build/fuzz-corpus-server ;;
    *) echo "unknown target $target (game_state_fuzz or server_form_fuzz)"; exit 2 ;;
esac
cmake --build build/fuzz --target "$target" -j "$(nproc)"
mkdir -p "$corpus"
exec "build/fuzz/tests/fuzz/$target" -fork="$(nproc)" -max_total_time="${1:-180}" \
    -max_len=16384 -timeout=10 -dict=tests/fuzz/gamestate.dict "$corpus" tests/fuzz/seeds
