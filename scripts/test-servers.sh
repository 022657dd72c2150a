#!/usr/bin/env bash
# Starts or stops the private servers the test suites use (PostgreSQL on a
# unix socket, CUPS on its own domain socket), all under one run folder of
# the build tree. `env` prints the variables the tests read.
set -euo pipefail
cmd=${1:?start|stop|env}
run=${2:?run folder}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$run"
run=$(cd "$run" && pwd)

case "$cmd" in
  start)
    [ -x "$here/pg-server.sh" ] && "$here/pg-server.sh" start "$run"
    [ -x "$here/cups-server.sh" ] && "$here/cups-server.sh" start "$run"
    ;;
  stop)
    rc=0
    [ -x "$here/cups-server.sh" ] && { "$here/cups-server.sh" stop "$run" || rc=1; }
    [ -x "$here/pg-server.sh" ] && { "$here/pg-server.sh" stop "$run" || rc=1; }
    exit $rc
    ;;
  env)
    [ -x "$here/pg-server.sh" ] && echo "export SHOP_PG_HOST=$run/pgsock SHOP_PG_PORT=55432 SHOP_PG_USER=shop SHOP_REQUIRE_PG=1"
    [ -x "$here/cups-server.sh" ] && echo "export CUPS_SERVER=$run/cups/run/cups.sock SHOP_REQUIRE_CUPS=1"
    true
    ;;
  *) echo "usage: $0 start|stop|env RUNDIR" >&2; exit 2 ;;
esac
