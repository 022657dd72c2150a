#!/usr/bin/env bash
# Starts the counter station on the embedded demo shop. The station reads
# RegAddress.inf and win.ini from its program folder (the build's bin folder);
# they are written there when absent, pointing at the demo shop in .run/demo.
# The registry store of the demo is .run/demo/registry.txt, so nothing of the
# user's own settings is touched.
set -euo pipefail
build=${1:?build folder}
demo=${2:?demo folder}
bin=$build/bin

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<MSG
There is no display to open the station on (DISPLAY is not set).
Run it under a virtual X server instead:
    xvfb-run -s '-screen 0 1280x800x24' make run
or from a desktop session, or with QT_QPA_PLATFORM=offscreen to check that it starts.
MSG
  exit 1
fi

mkdir -p "$demo"
if [ ! -e "$demo/db/FTR.db" ]; then
  echo "Creating the demo shop in $demo/db"
  "$bin/shopdb" --backend sqlite --target "$demo/db" --demo
fi
[ -e "$bin/RegAddress.inf" ] || printf 'VELTRA5\r\n' > "$bin/RegAddress.inf"
[ -e "$bin/win.ini" ] || printf 'sqlite:%s\r\nTeyraDryCleaningSystem\r\nsa\r\n\r\n' "$demo/db" > "$bin/win.ini"

# The station's key (barcode mode) and the cover label printer's server name.
export SHOP_REGISTRY_FILE=${SHOP_REGISTRY_FILE:-$demo/registry.txt}
key='HKEY_CURRENT_USER\Software\VELTRA5\System\Setting'
"$bin/regtool" mkkey "$key"
"$bin/regtool" get "$key" SqlServerName >/dev/null 2>&1 || "$bin/regtool" set "$key" SqlServerName "sqlite:$demo/db"

cd "$demo"
exec "$bin/Client" "$@"
