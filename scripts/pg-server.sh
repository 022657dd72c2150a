#!/bin/bash
# Private PostgreSQL cluster for the test suites.
#
#   pg-server.sh start RUNDIR   create (once) and start a cluster under RUNDIR/pg
#   pg-server.sh stop RUNDIR    stop it
#
# The server listens only on a unix socket in RUNDIR/pgsock (no TCP at all),
# so several clusters can run side by side on the same port number. Clients
# reach it with SHOP_PG_HOST=RUNDIR/pgsock SHOP_PG_PORT=55432 SHOP_PG_USER=shop.
# Both commands are idempotent and print nothing but errors.
set -euo pipefail

PORT=55432
PGUSER_NAME=shop

die() { echo "pg-server.sh: $*" >&2; exit 1; }

[ $# -eq 2 ] || die "usage: pg-server.sh start|stop RUNDIR"
cmd=$1
mkdir -p "$2"
rundir=$(cd "$2" && pwd)
pgdir=$rundir/pg
data=$pgdir/data
sock=$rundir/pgsock
log=$pgdir/server.log

bindir=""
for v in 17 16 15 14 13; do
  if [ -x /usr/lib/postgresql/$v/bin/pg_ctl ]; then bindir=/usr/lib/postgresql/$v/bin; break; fi
done
[ -n "$bindir" ] || bindir=$(dirname "$(command -v pg_ctl 2>/dev/null || echo /nonexistent/pg_ctl)")
[ -x "$bindir/pg_ctl" ] || die "PostgreSQL server binaries (pg_ctl) not found; install the postgresql package"

# initdb and the server refuse to run as root.
as_pg() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

# A killed server leaves its pid file behind, and for a moment its pid may
# still answer signals as a zombie, so "running" means: the pid file names a
# live process and that process answers on the socket.
pid_alive() {
  [ -f "$data/postmaster.pid" ] || return 1
  local pid
  pid=$(head -n 1 "$data/postmaster.pid" 2>/dev/null || true)
  [ -n "$pid" ] && [ -r "/proc/$pid/stat" ] || return 1
  ! grep -q '^[0-9]* ([^)]*) Z' "/proc/$pid/stat" 2>/dev/null
}

is_running() {
  pid_alive || return 1
  local i
  for i in $(seq 1 50); do
    # 0 accepting, 1 still starting up: both are a running server.
    "$bindir/pg_isready" -q -h "$sock" -p "$PORT" -U "$PGUSER_NAME" -d postgres >/dev/null 2>&1
    [ $? -ne 2 ] && return 0
    pid_alive || return 1
    sleep 0.2
  done
  die "a server process runs on $data but does not answer on $sock"
}

case "$cmd" in
  start)
    if [ "$(id -u)" -eq 0 ]; then
      id postgres >/dev/null 2>&1 || die "system user postgres is missing; install the postgresql package"
      install -d -o postgres -g postgres "$pgdir" "$sock"
    else
      install -d "$pgdir" "$sock"
    fi
    if [ ! -f "$data/PG_VERSION" ]; then
      rm -rf "$data"
      if ! as_pg "$bindir/initdb" -D "$data" -U "$PGUSER_NAME" --auth=trust -E UTF8 \
            --locale=C.UTF-8 >"$pgdir/initdb.log" 2>&1; then
        cat "$pgdir/initdb.log" >&2
        die "initdb failed"
      fi
    fi
    if is_running; then
      exit 0
    fi
    # A pid file left by a killed server would make pg_ctl think it runs.
    rm -f "$data/postmaster.pid" "$sock/.s.PGSQL.$PORT" "$sock/.s.PGSQL.$PORT.lock"
    # Durability is worthless for throw-away test data; speed is not.
    if ! as_pg "$bindir/pg_ctl" -D "$data" -l "$log" -w -t 60 \
          -o "-k '$sock' -p $PORT -c listen_addresses='' -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
          start >/dev/null 2>&1; then
      tail -n 20 "$log" >&2 || true
      die "server did not start (log: $log)"
    fi
    ;;
  stop)
    if is_running; then
      as_pg "$bindir/pg_ctl" -D "$data" -m fast -w -t 60 stop >/dev/null 2>&1 \
        || die "server did not stop (log: $log)"
    fi
    ;;
  *)
    die "usage: pg-server.sh start|stop RUNDIR"
    ;;
esac
