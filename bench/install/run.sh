#!/usr/bin/env bash
# Times an unattended installation (an existing free account, English) against a fresh
# reference service, beside curl fetching the same files from the same service in one
# run (one client, as the installation keeps one; the service closes each connection
# after its answer, so over HTTPS every file costs a handshake to both), and prints
# their ratio last.
# Also prints how long the install run itself took (from Install Now to the success
# page), since the pages before it wait on timers and on the browser engine's start.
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
"$bin/SetupZI" --answers examples/answers/existing-free.ini | while IFS= read -r line; do
  printf '%s %s\n' "$(now)" "$line"
done > "$work/setup.log"
end=$(now)
install_start=$(awk '/SetupZI: install into/ {print $1; exit}' "$work/setup.log")
install_end=$(awk '/SetupZI: page FrmSuccess/ {print $1; exit}' "$work/setup.log")
[[ -n $install_start && -n $install_end ]] || { cat "$work/setup.log"; echo "the installation did not finish" >&2; exit 1; }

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

awk -v s="$start" -v e="$end" -v is="$install_start" -v ie="$install_end" -v cs="$curl_start" -v ce="$curl_end" \
    -v n="${#urls[@]}" 'BEGIN {
  printf "unattended install (existing free account, English): %.3f s\n", e - s
  printf "  of which the install run (Install Now to success page): %.3f s\n", ie - is
  printf "curl, the same %d files in one run: %.3f s\n", n, ce - cs
  printf "ratio: %.1f\n", (e - s) / (ce - cs)
}'
