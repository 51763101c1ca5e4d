# Sourced: starts the reference service from $bin with its data in $work/service,
# stopped when the shell exits, and a fresh machine at $ZRV_MACHINE that trusts the service's
# authority and has its mail clients. The programs get the profile's scheme, or $scheme when
# set (https or http). Sets port,
# ZRV_PROFILE, scheme, location (the setup server's base URL, in the scheme the programs use) and
# ca (the service's test authority, for curl --cacert).
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work/runtime}
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
"$bin/zrv-service" --port 0 ${scheme:+--scheme "$scheme"} --data "$work/service" > "$work/service.log" 2>&1 &
service=$!
trap 'kill $service 2>/dev/null; wait $service 2>/dev/null || true; eval "${cleanup:-}"' EXIT
for _ in $(seq 100); do grep -q '^listening on' "$work/service.log" && break; sleep 0.1; done
port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/service.log")
[[ -n $port ]] || { cat "$work/service.log"; exit 1; }
export ZRV_PROFILE=$work/service/effective-profile.ini
scheme=$(sed -n 's/^scheme=//p' "$ZRV_PROFILE")
location="$scheme://$("$bin/zrv-service" profile --profile "$ZRV_PROFILE" | sed -n 's/^setupHost=//p'):$port/app/zorvainside/"
ca=$work/service/ca.pem
"$bin/zrv-machine" init > /dev/null
# The machine trusts the service's authority, as a user adds a root to a Windows machine.
"$bin/zrv-machine" trust "$ca" > /dev/null
# The mail clients a Windows machine comes with, which the success page opens.
"$bin/zrv-machine" mail-clients "$work/service/setup/files" > /dev/null
