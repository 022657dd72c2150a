#!/usr/bin/env bash
# The station's benchmark on a large generated shop, on SQLite and on the
# private PostgreSQL (started here, and stopped again when it was not
# running before), each next to a naive copy of the shop without indexes.
# Writes the figures into docs/performance.md between its bench markers.
#
#   run-bench.sh BUILD RUNDIR
#
# The shops are generated once under RUNDIR/bench (and as databases benchshop
# and benchshop_naive on the server) and reused while the schema scripts, the
# generator and the benchmark's own additions are unchanged.
# BENCH_ORDERS (200000), BENCH_RUNS (200) and BENCH_NAIVE_RUNS (10) change
# the size of the shop and the number of runs.
set -euo pipefail
build=${1:?build folder}
rundir=${2:?run folder}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
bin=$build/bin
orders=${BENCH_ORDERS:-200000}
runs=${BENCH_RUNS:-200}
naive_runs=${BENCH_NAIVE_RUNS:-10}
doc=$root/docs/performance.md

for tool in shopdb station-bench; do
  [ -x "$bin/$tool" ] || { echo "run-bench.sh: $bin/$tool is not built" >&2; exit 1; }
done
mkdir -p "$rundir/bench"
rundir=$(cd "$rundir" && pwd)
work=$rundir/bench
results=$work/results.tsv
: >"$results"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work/xdg-runtime}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export SHOP_REGISTRY_FILE=$work/registry.txt

# What the shops are made of; a change to any of it makes them again.
stamp="orders=$orders $(cat "$root"/db/sqlite.sql "$root"/db/postgresql.sql "$root"/tools/shopdb/seeding.cpp \
  "$root"/tools/bench/benchshop.cpp | sha1sum | cut -c1-16)"
# Orders count back from a fixed day so a shop made another day is the same shop.
today=2026-12-12

loadavg() { cut -d' ' -f1-3 /proc/loadavg; }
load_before=$(loadavg)

generate() {  # name, shopdb target arguments...
  local name=$1; shift
  local t0 t1
  echo "== generating the $name shop ($orders orders)"
  t0=$(date +%s.%N)
  "$bin/shopdb" "$@" --orders "$orders" --today "$today" --replace --quiet
  t1=$(date +%s.%N)
  echo "$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", b - a }') s on $(date -u +%Y-%m-%d), load $(loadavg)" >"$work/generate-$name.txt"
}

# SQLite --------------------------------------------------------------
sqlite_shop=$work/sqlite
sqlite_naive=$work/sqlite-naive
if [ "$(cat "$work/sqlite.stamp" 2>/dev/null)" != "$stamp" ] || [ ! -f "$sqlite_naive/FTR.db" ]; then
  rm -f "$work/sqlite.stamp"
  generate sqlite --server "sqlite:$sqlite_shop"
  "$bin/station-bench" --server "sqlite:$sqlite_shop" --prepare
  rm -rf "$sqlite_naive"
  cp -r "$sqlite_shop" "$sqlite_naive"
  "$bin/station-bench" --server "sqlite:$sqlite_naive" --drop-indexes >/dev/null
  echo "$stamp" >"$work/sqlite.stamp"
fi
echo "== SQLite"
"$bin/station-bench" --label SQLite --server "sqlite:$sqlite_shop" --naive-server "sqlite:$sqlite_naive" \
  --runs "$runs" --naive-runs "$naive_runs" --results "$results" \
  --screenshot "$work/window-100-garments.png"

# PostgreSQL ------------------------------------------------------------
sock=$rundir/pgsock
pg_was_running=no
if [ -S "$sock/.s.PGSQL.55432" ] && pg_isready -q -h "$sock" -p 55432 >/dev/null 2>&1; then
  pg_was_running=yes
fi
"$here/pg-server.sh" start "$rundir"
if [ $pg_was_running = no ]; then
  trap '"$here/pg-server.sh" stop "$rundir"' EXIT
fi
server="postgresql://$sock:55432"
psql_q() { psql -h "$sock" -p 55432 -U shop -d postgres -qtAc "$1"; }
have_db=$(psql_q "select count(*) from pg_database where datname in ('benchshop', 'benchshop_naive')")
if [ "$(cat "$work/pg.stamp" 2>/dev/null)" != "$stamp" ] || [ "$have_db" != 2 ]; then
  rm -f "$work/pg.stamp"
  generate postgresql --server "$server" --database benchshop --user shop
  "$bin/station-bench" --server "$server" --database benchshop --user shop --prepare
  psql_q "drop database if exists benchshop_naive" >/dev/null
  psql_q "create database benchshop_naive template benchshop" >/dev/null
  "$bin/station-bench" --server "$server" --database benchshop_naive --user shop --drop-indexes >/dev/null
  echo "$stamp" >"$work/pg.stamp"
fi
echo "== PostgreSQL"
"$bin/station-bench" --label PostgreSQL --server "$server" --database benchshop --user shop \
  --naive-server "$server" --naive-database benchshop_naive \
  --runs "$runs" --naive-runs "$naive_runs" --results "$results"
load_after=$(loadavg)

# docs/performance.md -----------------------------------------------------
cpu=$(lscpu | sed -n 's/^Model name: *//p' | head -n 1)
mem=$(awk '/MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)
os=$(. /etc/os-release && echo "$PRETTY_NAME")
qt=$(dpkg-query -W -f '${Version}' libqt6core6 2>/dev/null || echo "?")
sqlite=$(dpkg-query -W -f '${Version}' libsqlite3-0 2>/dev/null || echo "?")
pg=$(psql_q "show server_version" 2>/dev/null || echo "?")

table=$work/table.md
{
  echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC') by \`make bench\` ($orders orders, about four garments each,"
  echo "plus three orders of 100 garments)."
  echo
  echo "Machine: $cpu, $(nproc) cores, $mem, $os, kernel $(uname -r); Qt $qt, SQLite $sqlite,"
  echo "PostgreSQL $pg (private server on a unix socket, fsync off)."
  echo "Load average (1, 5, 15 min) before: $load_before; after: $load_after."
  echo
  for name in sqlite postgresql; do
    [ -f "$work/generate-$name.txt" ] && echo "\`shopdb --orders $orders\` on $name: $(cat "$work/generate-$name.txt")."
  done
  echo
  echo "Times in milliseconds, wall clock; cpu = the station process's own processor time (p50)."
  echo "x = naive / station (how many times faster the station is). Targets: p50 for lists and loads, p99 for"
  echo "start-up and scans; ratio target for the scans: x p50 >= 10."
  echo
  echo '```'
  awk -F'\t' '
    function met(p50, p99, target, on, ratio, minratio,   missed) {
      if (target == 0 && minratio == 0) return ""
      missed = ""
      if (target > 0 && ((on == "p99" ? p99 : p50) > target)) missed = on
      if (minratio > 0 && ratio < minratio) missed = missed (missed == "" ? "" : ", ") "x"
      return missed == "" ? "met" : "MISSED: " missed
    }
    {
      if ($1 != backend) {
        backend = $1
        printf "\n%s\n%-50s %5s %9s %9s %8s | %5s %10s %10s | %7s %7s | %-22s %s\n", backend, "figure", "runs",
               "p50", "p99", "cpu", "runs", "naive p50", "naive p99", "x p50", "x p99", "target", ""
      }
      ratio50 = ($8 != "" && $4 > 0) ? sprintf("%.1f", $8 / $4) : ""
      ratio99 = ($9 != "" && $5 > 0) ? sprintf("%.1f", $9 / $5) : ""
      target = ""
      if ($10 > 0) target = sprintf("%s <= %d ms", $11, $10)
      if ($12 > 0) target = target (target == "" ? "" : ", ") sprintf("x >= %d", $12)
      printf "%-50s %5d %9.2f %9.2f %8s | %5s %10s %10s | %7s %7s | %-22s %s\n", $2, $3, $4, $5, $6,
             ($7 > 0 ? $7 : ""), $8, $9, ratio50, ratio99, target, met($4, $5, $10, $11, ratio50 + 0, $12)
    }' "$results"
  echo '```'
} >"$table"

# Only the part between the markers is the script's; the rest of the page
# (what the figures mean, what to change) is written by people.
if [ ! -f "$doc" ] || ! grep -q '<!-- bench:begin -->' "$doc"; then
  mkdir -p "$(dirname "$doc")"
  printf '# Performance\n\n<!-- bench:begin -->\n<!-- bench:end -->\n' >"$doc"
fi
awk -v table="$table" '
  /<!-- bench:begin -->/ { print; while ((getline line < table) > 0) print line; skip = 1; next }
  /<!-- bench:end -->/ { skip = 0 }
  !skip { print }' "$doc" >"$doc.tmp" && mv "$doc.tmp" "$doc"
echo "== figures written to $doc"
