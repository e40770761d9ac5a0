#!/usr/bin/env bash
# Builds Kivaro and starts it. On a machine with no Kivaro settings yet, it first creates a
# demo register under ~/.local/share/kivaro.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
settings="${XDG_CONFIG_HOME:-$HOME/.config}/Olvarin Software/Kivaro.conf"
if [ ! -f "$settings" ]; then
    build/bin/kivaro-admin demo "${XDG_DATA_HOME:-$HOME/.local/share}/kivaro"
fi
exec build/bin/kivaro
