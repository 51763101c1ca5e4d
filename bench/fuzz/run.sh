#!/usr/bin/env bash
# Fuzzes every target of fuzz/ with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, one target after another, for RUNS runs each (default
# 1000000) from its seeds in fuzz/corpus, and prints per target the crashes, time-outs
# and slow units found and the time taken. Exits non-zero when a target crashed or
# timed out; the inputs that did are left in the target's folder under
# $BUILD_DIR/fuzz-run (BUILD_DIR defaults to build-fuzz). TARGETS="a b" picks targets.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${RUNS:-1000000}
build_dir=${BUILD_DIR:-build-fuzz}

# clang and its fuzzer and sanitizer run-times, only for this bench.
packages=(clang-14 libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
bash scripts/deps.sh

read -r -a targets <<< "${TARGETS:-$(ls fuzz/corpus | tr '\n' ' ')}"
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZRV_FUZZ=ON -DZRV_BUILD_TESTS=OFF -DZRV_BUILD_BENCH=OFF > /dev/null
cmake --build "$build_dir" --parallel "$(nproc)" --target "${targets[@]/#/fuzz_}"

export LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen ZRV_DEBUG=
failed=0
printf '%-22s %9s %8s %10s %11s %9s\n' target runs crashes time-outs "slow units" seconds
for target in "${targets[@]}"; do
  work=$build_dir/fuzz-run/$target
  rm -rf "$work"
  mkdir -p "$work/found"
  start=$(date +%s)
  # New inputs go to found/, never into the seeds in the tree.
  "$build_dir/bin/fuzz_$target" -runs="$runs" -seed=1 -timeout=10 -report_slow_units=1 \
    -print_final_stats=1 -artifact_prefix="$work/" "$work/found" "fuzz/corpus/$target" \
    > "$work/log" 2>&1 || true
  seconds=$(($(date +%s) - start))
  done_runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)
  crashes=$(find "$work" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'oom-*' \) | wc -l)
  timeouts=$(find "$work" -maxdepth 1 -name 'timeout-*' | wc -l)
  slow=$(find "$work" -maxdepth 1 -name 'slow-unit-*' | wc -l)
  printf '%-22s %9s %8s %10s %11s %9s\n' "$target" "${done_runs:-?}" "$crashes" "$timeouts" "$slow" "$seconds"
  if ((crashes + timeouts)) || [[ -z $done_runs ]]; then
    failed=1
    echo "  see $work/log" >&2
  fi
done
exit $failed
