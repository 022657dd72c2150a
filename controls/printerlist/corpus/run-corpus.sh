#!/bin/sh
# The whole driver corpus (`make corpus`): one queue per driver file of
# drivers.txt on a CUPS server of the test's own. Writes one line per driver
# file to BUILD/plist-corpus.txt; takes a quarter of an hour or so.
#
#   run-corpus.sh BUILD
set -eu
build=$(cd "${1:?build folder}" && pwd)
report=$build/plist-corpus.txt
home=$build/testhome/tst_plistcorpus-all
mkdir -p "$home/home"
rm -f "$report"
status=0
env QT_QPA_PLATFORM=offscreen HOME="$home/home" XDG_RUNTIME_DIR="$home" XDG_CONFIG_HOME="$home/config" \
    XDG_STATE_HOME="$home/state" XDG_CACHE_HOME="$home/cache" SHOP_REQUIRE_CUPS=1 \
    SHOP_SOURCE_DIR="$(cd "$(dirname "$0")/../../.." && pwd)" SHOP_BINARY_DIR="$build" \
    SHOP_PLIST_CORPUS=all SHOP_PLIST_CORPUS_REPORT="$report" \
    "$build/bin/tst_plistcorpus" -maxwarnings 0 || status=$?
echo "corpus: $(grep -c '	pass	' "$report" || true) passed, $(grep -c '	fail	' "$report" || true) failed; details in $report"
exit $status
