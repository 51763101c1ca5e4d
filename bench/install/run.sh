#!/usr/bin/env bash
# Times an unattended installation (an existing free account, English) against a fresh
# reference service, beside curl fetching the same files from the same service in one
# run (one client, as the installation keeps one), and prints their ratio.
# Then the install run itself (from Install Now to the success page; the pages before
# it wait on timers and on the browser engine's start): beside curl, and beside the floor
# of what it must do besides the transfer: curl plus as many bare process starts as the
# run started registrations. The run's install journal records each change durably
# before it is made; the records it wrote and what as many appends with a sync cost on
# this disk are printed too. Last line: "install run ratio: R" (install run / curl).
# Over the service's default scheme (HTTPS); SCHEME=http runs it all over plain HTTP.
set -euo pipefail
cd "$(dirname "$0")/../.."
# What the installation runs, not the tests.
BUILD_TARGETS="SetupZI zrv-service zrv-machine regsvr32 zrv_update zrv_language" \
  bash scripts/build.sh > /dev/null
bin=$(cd "${BUILD_DIR:-build}/bin" && pwd)
work=$(mktemp -d /tmp/zrv-bench-install.XXXXXX)
export ZRV_MACHINE=$work/machine QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
cleanup='rm -rf "$work"'
scheme=${SCHEME:-}
source scripts/reference-service.sh
setup=$location

now() { date +%s.%N; }
start=$(now)
# The debug channel tells each program start; its lines are stamped like the pages'.
ZRV_DEBUG=1 "$bin/SetupZI" --answers examples/answers/existing-free.ini 2>&1 | while IFS= read -r line; do
  printf '%s %s\n' "$(now)" "$line"
done > "$work/setup.log"
end=$(now)
install_start=$(awk '/SetupZI: install into/ {print $1; exit}' "$work/setup.log")
install_end=$(awk '/SetupZI: page FrmSuccess/ {print $1; exit}' "$work/setup.log")
[[ -n $install_start && -n $install_end ]] || { cat "$work/setup.log"; echo "the installation did not finish" >&2; exit 1; }
registrations=$(awk -v s="$install_start" -v e="$install_end" \
  '$1 >= s && $1 <= e && /start regsvr32/ {n++} END {print n + 0}' "$work/setup.log")
journal="$ZRV_MACHINE/drive_c/WINDOWS/Installer/zorva-journal.txt"
records=$(grep -c '"run":' "$journal" || true)

# What the installation fetched: the descriptor, the English FREE dictionary and the
# release's files.
descriptor=$(curl -sf --cacert "$ca" "${setup}oi_setup.xml")
urls=("${setup}oi_setup.xml")
while read -r url; do urls+=("$url"); done < <(
  xmllint --xpath '/setup/english/FREE/*/*' - <<< "$descriptor" \
    | sed -n 's/^<\([^ ]*\) [^>]*location="\([^"]*\)".*/\2\1/p')
curl_start=$(now)
for url in "${urls[@]}"; do printf 'url = "%s"\noutput = "/dev/null"\n' "$url"; done | curl -sf --cacert "$ca" -K -
curl_end=$(now)

# As many bare process starts as the run started registrations.
starts_start=$(now)
for ((i = 0; i < registrations; i++)); do /bin/true; done
starts_end=$(now)

# As many appends, each synced to the disk, as the journal holds records, on the same disk.
syncs=$(python3 - "$work/sync-probe" "$records" <<'EOF'
import os, sys, time
path, count = sys.argv[1], int(sys.argv[2])
fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644)
line = b"x" * 120 + b"\n"
start = time.monotonic()
for _ in range(count):
    os.write(fd, line)
    os.fdatasync(fd)
print(f"{time.monotonic() - start:.3f}")
os.close(fd)
EOF
)

awk -v s="$start" -v e="$end" -v is="$install_start" -v ie="$install_end" -v cs="$curl_start" -v ce="$curl_end" \
    -v ss="$starts_start" -v se="$starts_end" -v n="${#urls[@]}" -v r="$registrations" \
    -v j="$records" -v js="$syncs" 'BEGIN {
  run = ie - is; curl = ce - cs; starts = se - ss
  printf "unattended install (existing free account, English): %.3f s\n", e - s
  printf "curl, the same %d files in one run: %.3f s\n", n, curl
  printf "ratio: %.1f\n", (e - s) / curl
  printf "install run (Install Now to success page): %.3f s\n", run
  printf "  beside curl: %.1f\n", run / curl
  printf "  beside curl and %d bare process starts (%.3f s): %.1f\n", r, curl + starts, run / (curl + starts)
  printf "  install journal: %d records in the whole wizard run; as many synced appends take %.3f s\n", j, js
  printf "install run ratio: %.1f\n", run / curl
}'
