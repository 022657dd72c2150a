#!/usr/bin/env bash
# The station's benchmark on a large generated shop, on SQLite and on the
# private PostgreSQL (started here, and stopped again when it was not
# running before). The station, the naive path and the raw floor all work on
# the same shop. Figures go into the build folder only:
#
#   run-bench.sh BUILD RUNDIR            measure; writes RUNDIR/bench/figures-<orders>.{tsv,txt}
#   run-bench.sh --docs BUILD RUNDIR     copy the figures measured last into docs/performance.md
#
# BENCH_ORDERS (200000) is the size of the shop, BENCH_RUNS (100) the turns
# of the fast figures, BENCH_ONLY a comma-separated list of groups. The shops
# are generated once under RUNDIR/bench (and as database benchshop_<orders>
# on the server) and reused while the schema scripts, the generator and the
# benchmark's own additions are unchanged.
set -euo pipefail
docs=no
if [ "${1:-}" = "--docs" ]; then docs=yes; shift; fi
build=${1:?build folder}
rundir=${2:?run folder}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
bin=$build/bin
orders=${BENCH_ORDERS:-200000}
runs=${BENCH_RUNS:-100}
only=${BENCH_ONLY:-}
mkdir -p "$rundir/bench"
rundir=$(cd "$rundir" && pwd)
work=$rundir/bench
doc=$root/docs/performance.md

if [ $docs = yes ]; then
  # Only the part between the markers is the script's; the rest of the page
  # (what the figures mean, what to change) is written by people.
  shopt -s nullglob
  files=("$work"/figures-*.txt)
  [ ${#files[@]} -gt 0 ] || { echo "run-bench.sh: no figures in $work; run make bench first" >&2; exit 1; }
  grep -q '<!-- bench:begin -->' "$doc" || { echo "run-bench.sh: $doc has no bench markers" >&2; exit 1; }
  table=$work/figures-all.md
  : >"$table"
  for f in $(printf '%s\n' "${files[@]}" | sort -V); do
    { echo '```'; cat "$f"; echo '```'; echo; } >>"$table"
  done
  awk -v table="$table" '
    /<!-- bench:begin -->/ { print; while ((getline line < table) > 0) print line; skip = 1; next }
    /<!-- bench:end -->/ { skip = 0 }
    !skip { print }' "$doc" >"$doc.tmp" && mv "$doc.tmp" "$doc"
  echo "== figures of ${files[*]} copied into $doc"
  exit 0
fi

for tool in shopdb station-bench station-bench-floor follow_idle_bench plistbench; do
  [ -x "$bin/$tool" ] || { echo "run-bench.sh: $bin/$tool is not built" >&2; exit 1; }
done
results=$work/figures-$orders.tsv
text=$work/figures-$orders.txt
: >"$results"
rm -f "$work"/idle-*-"$orders".txt "$work"/printers-*.txt
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work/xdg-runtime}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export SHOP_REGISTRY_FILE=$work/registry.txt
# Nothing the benchmark runs may read or write the user's own files: the
# printer list's driver cache (which a cold run empties), lpoptions, psql's.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache \
       XDG_STATE_HOME=$work/home/.local/state XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME"

# What the shops are made of; a change to any of it makes them again.
stamp="orders=$orders $(cat "$root"/db/sqlite.sql "$root"/db/postgresql.sql "$bin/shopdb" \
  "$root"/tools/bench/benchshop.cpp | sha1sum | cut -c1-16)"
# Orders count back from a fixed day so a shop made another day is the same shop.
today=2026-12-12
loadavg() { cut -d' ' -f1-3 /proc/loadavg; }
bench_args=(--runs "$runs" --results "$results")
[ -n "$only" ] && bench_args+=(--only "$only")

generate() {  # name, shopdb target arguments...
  local name=$1; shift
  local t0 t1
  echo "== generating the $name shop ($orders orders)"
  t0=$(date +%s.%N)
  "$bin/shopdb" "$@" --orders "$orders" --today "$today" --replace --quiet
  t1=$(date +%s.%N)
  echo "$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", b - a }') s, load $(loadavg)" >"$work/generate-$name-$orders.txt"
}

{
  echo "$orders orders (about four garments each, plus seven orders of 100 garments), measured $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "machine: $(lscpu | sed -n 's/^Model name: *//p' | head -n 1), $(nproc) cores, $(awk '/MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo); Qt $(dpkg-query -W -f '${Version}' libqt6core6 2>/dev/null), SQLite $(dpkg-query -W -f '${Version}' libsqlite3-0 2>/dev/null)"
  echo "load average before: $(loadavg)"
} >"$text"

# SQLite --------------------------------------------------------------
sqlite_shop=$work/sqlite-$orders
if [ "$(cat "$work/sqlite-$orders.stamp" 2>/dev/null)" != "$stamp" ] || [ ! -f "$sqlite_shop/FTR.db" ]; then
  rm -f "$work/sqlite-$orders.stamp"
  generate sqlite --server "sqlite:$sqlite_shop"
  "$bin/station-bench" --server "sqlite:$sqlite_shop" --prepare
  echo "$stamp" >"$work/sqlite-$orders.stamp"
fi
echo "== SQLite, $orders orders"
"$bin/station-bench" --label SQLite --server "sqlite:$sqlite_shop" "${bench_args[@]}" \
  --screenshot "$work/window-100-garments.png" | tee "$text.sqlite"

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
database=benchshop_$orders
psql_q() { psql -h "$sock" -p 55432 -U shop -d postgres -qtAc "$1"; }
have_db=$(psql_q "select count(*) from pg_database where datname = '$database'")
if [ "$(cat "$work/pg-$orders.stamp" 2>/dev/null)" != "$stamp" ] || [ "$have_db" != 1 ]; then
  rm -f "$work/pg-$orders.stamp"
  generate postgresql --server "$server" --database "$database" --user shop
  "$bin/station-bench" --server "$server" --database "$database" --user shop --prepare
  echo "$stamp" >"$work/pg-$orders.stamp"
fi
echo "== PostgreSQL, $orders orders"
"$bin/station-bench" --label PostgreSQL --server "$server" --database "$database" --user shop \
  "${bench_args[@]}" | tee "$text.pg"

# Groups beyond the station-bench figures: BENCH_ONLY names them too.
wants() { [ -z "$only" ] || [[ ",$only," == *",$1,"* ]]; }
# The shops' orders count back from $today, whose Solar year is this.
year=05

# An idle station following the shop: statements and processor time per
# minute, with nobody writing and with a garment changed elsewhere now and then.
if wants idle; then
  secs=${BENCH_IDLE_SECONDS:-30}
  for side in sqlite postgresql; do
    if [ $side = sqlite ]; then args=(--server "sqlite:$sqlite_shop"); else
      args=(--server "$server" --database "$database" --user shop); fi
    echo "== idle station following the shop, $side, $orders orders (${secs} s per phase)"
    "$bin/follow_idle_bench" "${args[@]}" --year "$year" --order 1 --filter 1 \
      --seconds "$secs" --change-every 5 | tee "$work/idle-$side-$orders.txt"
  done
fi

# The printer list: enumeration of 20 queues against lpstat -p on the same
# private CUPS server, with the driver-file cache warm and cold.
if wants printers; then
  "$here/cups-server.sh" start "$rundir" >/dev/null
  trap '"$here/cups-server.sh" stop "$rundir" >/dev/null 2>&1 || true; [ $pg_was_running = yes ] || "$here/pg-server.sh" stop "$rundir"' EXIT
  export CUPS_SERVER=$rundir/cups/run/cups.sock
  echo "== printer list, 20 queues, warm"
  "$bin/plistbench" --queues 20 --rounds 15 | tee "$work/printers-warm.txt"
  echo "== printer list, 20 queues, cold (5 runs)"
  for i in 1 2 3 4 5; do "$bin/plistbench" --queues 20 --rounds 1 --cold; done | tee "$work/printers-cold.txt"
fi

{
  echo "PostgreSQL $(psql_q "show server_version" 2>/dev/null) (private server on a unix socket, fsync $(psql_q "show fsync" 2>/dev/null))"
  for name in sqlite postgresql; do
    [ -f "$work/generate-$name-$orders.txt" ] && echo "shopdb --orders $orders on $name: $(cat "$work/generate-$name-$orders.txt")"
  done
  echo "load average after: $(loadavg)"
  sed -n '/(min \/ median \/ max/,$p' "$text.sqlite"
  sed -n '/(min \/ median \/ max/,$p' "$text.pg"
  for f in "$work"/idle-sqlite-$orders.txt "$work"/idle-postgresql-$orders.txt \
           "$work"/printers-warm.txt "$work"/printers-cold.txt; do
    [ -f "$f" ] && { echo; echo "$(basename "$f" .txt):"; cat "$f"; }
  done
} >>"$text"
rm -f "$text.sqlite" "$text.pg"
echo "== figures in $text and $results (make bench-docs copies them into docs/performance.md)"
