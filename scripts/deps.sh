#!/usr/bin/env bash
# Installs the Debian packages Kivaro needs to build and run, when any is missing; with --tests
# also what only the tests need.
set -euo pipefail

# libqt6svg6 draws the windows' icon; dpkg-dev and desktop-file-utils build and check the package.
# libqt6sql6-psql is Qt's driver for a register on a PostgreSQL server.
packages=(qt6-base-dev libqt6sql6-sqlite libsqlite3-dev cmake ninja-build g++ poppler-utils
          fonts-liberation fonts-wine xvfb xauth mdbtools libqt6svg6 dpkg-dev desktop-file-utils
          sqlite3 libqt6sql6-psql)
# The tests start a throwaway PostgreSQL server of their own.
[ "${1:-}" = --tests ] && packages+=(postgresql)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
