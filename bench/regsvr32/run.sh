#!/usr/bin/env bash
# Times "regsvr32 /s" of the test component on a fresh machine, from start to exit,
# beside sh -c 'exit 0', runs taken in turn (A B A B), and prints the medians and their
# ratio last. RUNS sets the number of runs of each (default 31).
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_TARGETS="regsvr32 zrv-machine zrv_test_component" bash scripts/build.sh > /dev/null
bin=$(cd "${BUILD_DIR:-build}/bin" && pwd)
work=$(mktemp -d /tmp/zrv-bench-regsvr32.XXXXXX)
trap 'rm -rf "$work"' EXIT
export ZRV_MACHINE=$work/machine
unset DISPLAY WAYLAND_DISPLAY
"$bin/zrv-machine" init > /dev/null
cp "$bin/libzrv_test_component.so" "$("$bin/zrv-machine" path 'C:\WINDOWS\system32')/X.dll"
component='C:\WINDOWS\system32\X.dll'
"$bin/regsvr32" /s "$component" || { echo "the registration failed" >&2; exit 1; }

# Microseconds that one run of the command takes.
elapsed() {
  local start=${EPOCHREALTIME/./} end
  "$@" > /dev/null
  end=${EPOCHREALTIME/./}
  echo $((end - start))
}
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

runs=${RUNS:-31}
: > "$work/regsvr32" && : > "$work/sh"
for ((i = 0; i < runs; i++)); do
  elapsed "$bin/regsvr32" /s "$component" >> "$work/regsvr32"
  elapsed sh -c 'exit 0' >> "$work/sh"
done
a=$(median < "$work/regsvr32")
b=$(median < "$work/sh")
awk -v a="$a" -v b="$b" -v n="$runs" 'BEGIN {
  printf "regsvr32 /s (test component): %.1f ms (median of %d)\n", a / 1000, n
  printf "sh -c '\''exit 0'\'': %.1f ms (median of %d)\n", b / 1000, n
  printf "regsvr32 ratio: %.1f\n", a / b
}'
