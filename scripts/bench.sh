#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them (not part of the tests). Extra arguments go to
# the benchmark program, e.g. --benchmark_filter=Deal.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DTORVA_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench --target torva_bench -j "$(nproc)"
exec build/bench/bench/torva_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true "$@"
