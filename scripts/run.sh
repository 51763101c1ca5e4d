#!/usr/bin/env bash
# Builds everything, starts the reference service and makes a fresh machine. With a
# display, runs the wizard SetupZI on it. Without one, says so, then does on the machine
# what the installed product's parts do against the service: the dictionary service
# answers texts over HTTP and the update engine installs the release of a language
# (LANGUAGE, default english).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
bin=$(cd "${BUILD_DIR:-build}/bin" && pwd)
language=${LANGUAGE:-english}
work=$(mktemp -d /tmp/zrv-run.XXXXXX)
export ZRV_MACHINE=${ZRV_MACHINE:-$work/machine}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work/runtime}
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

"$bin/zrv-service" --port 0 --data "$work/service" > "$work/service.log" 2>&1 &
service=$!
trap 'kill $service 2>/dev/null; wait $service 2>/dev/null || true' EXIT
for _ in $(seq 50); do grep -q '^listening on' "$work/service.log" && break; sleep 0.1; done
port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/service.log")
[[ -n $port ]] || { cat "$work/service.log"; exit 1; }
export ZRV_PROFILE=$work/service/effective-profile.ini
location="http://$("$bin/zrv-service" profile --profile "$ZRV_PROFILE" | sed -n 's/^setupHost=//p'):$port/app/zorvainside/"
echo "== reference service on port $port, setup server $location"

"$bin/zrv-machine" init
echo "== machine: $ZRV_MACHINE"
# The mail clients a Windows machine comes with, which the success page opens.
"$bin/zrv-machine" mail-clients "$work/service/setup/files" > /dev/null

if [[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]]; then
  echo "== the wizard"
  QTWEBENGINE_DISABLE_SANDBOX=1 "$bin/SetupZI"
  exit
fi
"$bin/SetupZI" || true
unset DISPLAY WAYLAND_DISPLAY

# The components, dropped and registered as the wizard drops them.
system32=$("$bin/zrv-machine" path 'C:\WINDOWS\system32')
app=$("$bin/zrv-machine" path 'C:\Program Files\zorva')
mkdir -p "$app"
cp "$bin/libzrv_language.so" "$system32/zrv_language.dll"
cp "$bin/libzrv_update.so" "$app/zrv_update.dll"
"$bin/regsvr32" /s 'C:\WINDOWS\system32\zrv_language.dll'
"$bin/regsvr32" /s 'C:\Program Files\zorva\zrv_update.dll'
"$bin/zrv-machine" reg add 'HKCU\Software\Zorva' /v Path /d 'C:\Program Files\zorva\' /f > /dev/null

# The local descriptor copy: the language element holding its release element.
descriptor=$(curl -sf "${location}oi_setup.xml")
release=$(xmllint --xpath "/setup/$language/FREE" - <<< "$descriptor")
printf '<?xml version="1.0" encoding="UTF-8"?>\n<setup><%s>%s</%s></setup>\n' \
  "$language" "$release" "$language" > "$app/oi_setup.xml"
dictionary=$(xmllint --xpath "string(/setup/$language/FREE/languageFile/*/@location)" - <<< "$descriptor")

echo "== dictionary texts from $dictionary"
"$bin/zrv-lang" --http "$dictionary" word appname lblWelcome SysTrayAppTitle
echo "== update engine: setup, then check"
"$bin/zrv-update" setup "$location" FREE "$language"
"$bin/zrv-update" check "$location" FREE "$language"
echo "== installed files"
ls -l "$app"
echo "== the tray application, started as the success page starts it"
"$("$bin/zrv-machine" path 'C:\Program Files\zorva\Zrv_SysTray.exe')"
cat "$("$bin/zrv-machine" path 'C:\WINDOWS\Temp\started.log')"
echo "== component registrations"
"$bin/zrv-machine" reg query 'HKCR\CLSID' /s | grep -E 'CLSID\\\{|InprocServer32$|^    \(Default\)' || true
