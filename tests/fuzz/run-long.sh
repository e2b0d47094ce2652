#!/bin/sh
# tests/fuzz/run-long.sh MINUTES [TARGET...]
#
# Fuzzes every target (or those named) for MINUTES each, all at once under `nice`, on the
# instrumented build in build-fuzz/ (made here when missing). Each starts from its committed
# seeds plus a scratch corpus kept between runs outside the repository ($VORLEK_FUZZ_SCRATCH,
# by default /tmp/vorlek-fuzz); what it finds lands in the scratch folder's findings/. At the
# end one line a target: runs, coverage edges at the start and at the end, findings.
#
# A finding is a fault to mend: replay it with `build-fuzz/tests/TARGET FILE`, fix the code,
# and commit the file into tests/fuzz/corpus/TARGET/ beside the fix, where every build replays
# it.
set -eu

if [ $# -lt 1 ]; then
    echo "usage: tests/fuzz/run-long.sh MINUTES [TARGET...]" >&2
    exit 2
fi
minutes=$1
shift
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build-fuzz
scratch=${VORLEK_FUZZ_SCRATCH:-/tmp/vorlek-fuzz}

# -O1: fast enough to fuzz, and nothing of what the sanitizers watch optimised away.
if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" "-DCMAKE_C_FLAGS_DEBUG=-g -O1" \
        -DVORLEK_SANITIZE=ON -DVORLEK_FUZZ=ON -DVORLEK_WERROR=ON >/dev/null
fi
nice cmake --build "$build" --target fuzz_targets

if [ $# -eq 0 ]; then
    set -- $(cd "$root/tests/fuzz/corpus" && ls)
fi

for target in "$@"; do
    mkdir -p "$scratch/$target/corpus" "$scratch/$target/findings"
    # -timeout: an input that takes this long is a hang, which is a finding too.
    nice "$build/tests/$target" -max_total_time=$((minutes * 60)) -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$scratch/$target/findings/" \
        "$scratch/$target/corpus" "$root/tests/fuzz/corpus/$target" \
        >"$scratch/$target/log" 2>&1 &
done
wait || true

printf '%-24s %12s %10s %10s %9s\n' target runs "edges at" "edges end" findings
for target in "$@"; do
    log=$scratch/$target/log
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    start=$(sed -n 's/.*INITED cov: \([0-9]*\).*/\1/p' "$log" | head -n 1)
    end=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' "$log" | tail -n 1)
    found=$(ls "$scratch/$target/findings" | wc -l)
    printf '%-24s %12s %10s %10s %9s\n' "$target" "${runs:-?}" "${start:-?}" "${end:-?}" "$found"
done
echo "logs and findings: $scratch/TARGET/"
