#!/usr/bin/env bash
# Builds Kivaro and runs every test, windows included, on the offscreen platform. ASAN=1 builds
# with the address and undefined-behaviour sanitizers into build-asan/ and runs the same tests.
# The server tests get a throwaway PostgreSQL cluster of their own, stopped however the run ends.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --tests
bash scripts/build.sh
folder=build
if [ "${ASAN:-0}" = 1 ]; then
    folder=build-asan
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
fi
root=$PWD
cluster() { bash "$root/scripts/pg-cluster.sh" "$1" "$root/$folder"; }
trap 'cluster stop' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
cluster start >/dev/null
for fact in KIVARO_TEST_PG_URI KIVARO_TEST_PG_PASSWORD_ROLE KIVARO_TEST_PG_PASSWORD; do
    export "$fact=$(sed -n "s/^$fact=//p" "$folder/pg-cluster.env")"
done
cd "$folder"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 "$@"
