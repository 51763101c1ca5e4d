#!/usr/bin/env bash
# Builds everything, creates a fresh machine and shows what it holds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
bin=${BUILD_DIR:-build}/bin
export ZRV_MACHINE=${ZRV_MACHINE:-$(mktemp -d /tmp/zrv-machine.XXXXXX)}
"$bin/zrv-machine" init
echo "machine: $ZRV_MACHINE"
for hive in HKLM HKCU HKU; do
  "$bin/zrv-machine" reg query "$hive" /s
done
