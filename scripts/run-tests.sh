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
ctest --test-dir "$build" --output-on-failure --timeout 600 ${CTEST_ARGS:-}
