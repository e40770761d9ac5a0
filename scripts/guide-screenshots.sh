#!/usr/bin/env bash
# Takes the pictures of the user's guide (docs/guide/*.png) from the demo register, under a
# virtual display of its own, after building; installs the Debian packages it needs when any is
# missing. The program ships the pictures: build again afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
# xvfb: the display; xdotool: the user's hands; x11-apps: xwd; netpbm: cutting and packing the
# pictures; xterm: the terminal kivaro-admin runs in.
packages=(xvfb xdotool x11-apps netpbm xterm fonts-liberation)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
exec python3 scripts/guide-screenshots.py "$@"
