#!/usr/bin/env bash
# Installs the Debian packages the project builds and runs with, when missing; with
# arguments, those packages instead.
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  qt6-webengine-dev # the embedded browser
  libsqlite3-dev nettle-dev libxml2-dev libcurl4-openssl-dev libmicrohttpd-dev
  libgnutls28-dev # the service's test authority; the machine's trusted roots
  libgtest-dev libgmock-dev
  curl libxml2-utils
  gettext # msgfmt, for bench-dictionary
  xvfb xauth # the wizard's screenshots on a real X server
  liblnk-utils # lnkinfo, an independent reader of the link files the tests write
)
if (($#)); then
  packages=("$@")
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
