#!/usr/bin/env bash
# Builds everything, starts the reference service and makes a fresh machine. With a
# display, runs the wizard SetupZI on it. Without one, runs the wizard unattended with
# an answer file (ANSWERS, default the demo: a new free account in English) and prints
# what the installation left on the machine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
bin=$(cd "${BUILD_DIR:-build}/bin" && pwd)
work=$(mktemp -d /tmp/zrv-run.XXXXXX)
export ZRV_MACHINE=${ZRV_MACHINE:-$work/machine}
source scripts/reference-service.sh
echo "== reference service on port $port, setup server $location"
echo "== machine: $ZRV_MACHINE"

if [[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]]; then
  echo "== the wizard"
  QTWEBENGINE_DISABLE_SANDBOX=1 "$bin/SetupZI"
  exit
fi

# No display: the demo installs a new free account in English, unattended and offscreen,
# driving the wizard's own pages from an answer file.
answers=${ANSWERS:-examples/answers/new-free.ini}
echo "== no display: the wizard runs unattended with $answers"
QTWEBENGINE_DISABLE_SANDBOX=1 "$bin/SetupZI" --answers "$answers" | tee "$work/setup.log"

machine=$("$bin/zrv-machine" path 'C:\')
app='C:\Program Files\zorva\'
echo
echo "== machine root: $ZRV_MACHINE"
echo "== account: $(sed -n 's/^SetupZI: account //p' "$work/setup.log")"
echo "== installed files in $app"
(cd "$("$bin/zrv-machine" path "$app")" && ls -l)
echo "== registry: the product, its start-up entry, its uninstall entry and the mail account"
"$bin/zrv-machine" reg query 'HKCU\Software\Zorva'
"$bin/zrv-machine" reg query 'HKCU\SOFTWARE\Microsoft\Windows\CurrentVersion\Run'
"$bin/zrv-machine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\zorva'
"$bin/zrv-machine" reg query 'HKCU\Software\Microsoft\Internet Account Manager' /s 2>/dev/null || true
echo "== shortcuts"
find "$machine" -iname '*.lnk' | sort | while read -r link; do
  echo "-- ${link#"$machine"}"
  lnkinfo "$link" 2>/dev/null | grep -E 'Local path|Icon location|Relative path' || echo "   (a web folder link)"
done
echo "== programs started in the machine"
cat "$("$bin/zrv-machine" path 'C:\WINDOWS\Temp\started.log')" 2>/dev/null || true
echo "== the install journal and the install log"
"$bin/zrv-machine" path 'C:\WINDOWS\Installer\zorva-journal.txt'
"$bin/zrv-machine" path 'C:\WINDOWS\Installer\zorva-setup.log'
