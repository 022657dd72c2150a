#!/usr/bin/env bash
# Runs the whole suite against freshly started private servers and always
# stops them again, whatever the tests did.
set -uo pipefail
build=${1:?build folder}
run=${2:?run folder}
here=$(cd "$(dirname "$0")" && pwd)

"$here/test-servers.sh" stop "$run" >/dev/null 2>&1 || true
trap '"$here/test-servers.sh" stop "$run"' EXIT
"$here/test-servers.sh" start "$run" || { echo "error: the test servers did not start" >&2; exit 1; }
eval "$("$here/test-servers.sh" env "$run")"
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$run/xdg-runtime}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# Leaks inside libcups (reached through Qt's print plugin) are not ours; only
# read by sanitizer builds.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(cd "$here/.." && pwd)/tests/lsan-suppressions.txt}
# Suites mostly wait on the servers and the disk, so they run side by side;
# those that share a server's global state take turns (cmake/ShopTest.cmake).
jobs=${SHOP_TEST_JOBS:-$(( $(nproc) + 2 ))}
ctest --test-dir "$build" --output-on-failure --timeout 600 -j "$jobs" ${CTEST_ARGS:-}
