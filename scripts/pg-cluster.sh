#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests: `start BUILD` makes one and writes BUILD/pg-cluster.env
# (KIVARO_TEST_PG_URI, libpq's URI form); `stop BUILD` stops it and removes it. It listens on a
# Unix socket in its own folder only, never on the network, and lets in only the tests' role.
set -euo pipefail
shopt -s inherit_errexit
umask 077 # the facts file holds the password of the tests' password role
cd "$(dirname "$0")/.."

usage="usage: $0 start|stop [BUILD_FOLDER]   (default: build)"
[ $# -ge 1 ] && [ $# -le 2 ] || { echo "$usage" >&2; exit 2; }
action=$1
mkdir -p "${2:-build}"
build=$(cd "${2:-build}" && pwd)
facts=$build/pg-cluster.env
role=kivaro_test
password_role=kivaro_password_test
# A role that owns nothing and may not log in: the tests' role takes it on (SET ROLE) to act as an
# officer with only the rights granted to it.
officer_role=kivaro_officer_test
database=kivaro_test
port=5432
marker=.kivaro-test-cluster

# PostgreSQL refuses to run as root, so root hands the cluster to Debian's unprivileged `postgres`.
owner=$(id -un)
[ "$(id -u)" -eq 0 ] && owner=postgres

as_owner() {
    # From / so that a working folder the owner cannot enter draws no warnings.
    if [ "$(id -u)" -eq 0 ]; then
        (cd / && runuser -u postgres -- "$@")
    else
        (cd / && "$@")
    fi
}

server_bin() {
    local newest
    newest=$(printf '%s\n' /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
    if [ -n "$newest" ] && [ -x "$newest/initdb" ] && [ -x "$newest/pg_ctl" ]; then
        echo "$newest"
    elif command -v initdb >/dev/null && command -v pg_ctl >/dev/null; then
        dirname "$(command -v initdb)"
    else
        echo "PostgreSQL's server programs (initdb, pg_ctl) are not installed; the tests need them" \
            "for a throwaway cluster. Run scripts/deps.sh (Debian package postgresql)." >&2
        return 1
    fi
}

# The folder of the last start, or one a run killed before it could record it.
recorded_folder() {
    if [ -f "$facts" ]; then
        sed -n 's/^KIVARO_TEST_PG_DIR=//p' "$facts"
    elif [ -f "$build/pg-cluster/$marker" ]; then
        echo "$build/pg-cluster"
    fi
}

# The socket's path must fit in a Unix socket address, and the folder goes unquoted into the
# server's settings and the URI.
usable_path() {
    [ ${#1} -le 90 ] && [[ "$1" =~ ^[A-Za-z0-9/._-]+$ ]]
}

# Under the build folder when the owner can reach it there, otherwise a fresh temporary folder
# (a checkout under /root, say, is closed to other users).
make_folder() {
    local folder=$build/pg-cluster
    if ! usable_path "$folder" || ! as_owner test -x "$build"; then
        folder=$(mktemp -d /tmp/kivaro-pg.XXXXXX)
    else
        mkdir -m 700 "$folder"
    fi
    touch "$folder/$marker"
    [ "$(id -u)" -eq 0 ] && chown -R postgres:postgres "$folder"
    if ! usable_path "$folder" || ! as_owner test -x "$folder" -a -w "$folder"; then
        echo "The cluster's folder $folder is not usable by $owner." >&2
        return 1
    fi
    echo "$folder"
}

start() {
    local bin folder
    bin=$(server_bin)
    if [ "$(id -u)" -eq 0 ] && ! id postgres >/dev/null 2>&1; then
        echo "PostgreSQL cannot run as root and there is no 'postgres' user to run it;" \
            "install Debian's postgresql package (scripts/deps.sh)." >&2
        return 1
    fi
    [ -z "$(recorded_folder)" ] || stop
    folder=$(make_folder)
    # Recorded first, so that a start that fails half-way is still cleaned up by stop.
    echo "KIVARO_TEST_PG_DIR=$folder" >"$facts"

    as_owner "$bin/initdb" -D "$folder/data" -U "$owner" --encoding=UTF8 --locale=C.UTF-8 \
        --auth-local=peer --auth-host=reject --no-sync --no-instructions >"$folder/initdb.log" ||
        { cat "$folder/initdb.log" >&2; return 1; }
    # Only the owner's superuser (by its system user) and the tests' roles may connect; one of
    # them must give a password, made afresh for every cluster.
    password=$(head -c 18 /dev/urandom | od -An -tx1 | tr -d ' \n')
    as_owner tee "$folder/data/pg_hba.conf" >/dev/null <<EOF
local all $owner peer
local all $password_role scram-sha-256
local all $role trust
EOF
    # Nothing here needs to survive a crash of the machine, so durability is traded for speed.
    as_owner tee -a "$folder/data/postgresql.conf" >/dev/null <<EOF
listen_addresses = ''
unix_socket_directories = '$folder'
port = $port
fsync = off
synchronous_commit = off
full_page_writes = off
EOF
    as_owner "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 60 start >/dev/null ||
        { cat "$folder/server.log" >&2; return 1; }
    as_owner "$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$folder" -p "$port" -U "$owner" -d postgres \
        -c "create role $role login createdb" -c "create database $database owner $role" \
        -c "create role $password_role login password '$password' in role $role" \
        -c "create role $officer_role nologin role $role"

    echo "KIVARO_TEST_PG_URI=postgresql://$role@/$database?host=$folder&port=$port" >>"$facts"
    # For the tests of the password box only; the cluster and the password go with stop.
    echo "KIVARO_TEST_PG_PASSWORD_ROLE=$password_role" >>"$facts"
    echo "KIVARO_TEST_PG_PASSWORD=$password" >>"$facts"
    grep -v PASSWORD= "$facts"
}

stop() {
    local folder
    folder=$(recorded_folder)
    [ -n "$folder" ] || { rm -f "$facts"; return 0; }
    if [ -f "$folder/data/postmaster.pid" ]; then
        local bin
        bin=$(server_bin)
        as_owner "$bin/pg_ctl" -D "$folder/data" -m fast -w -t 60 stop >/dev/null ||
            as_owner "$bin/pg_ctl" -D "$folder/data" -m immediate -w stop >/dev/null
    fi
    # Removes only a folder this script made.
    [ -f "$folder/$marker" ] && rm -rf "$folder"
    rm -f "$facts"
}

case "$action" in
start) start ;;
stop) stop ;;
*) echo "$usage" >&2; exit 2 ;;
esac
