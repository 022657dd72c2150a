#!/usr/bin/env bash
# Starts the counter station on the embedded demo shop. The station reads
# RegAddress.inf and win.ini from its program folder: the build's bin folder,
# or $SHOP_PROGRAM_DIR when set. They are written there when absent, pointing
# at the demo shop in the demo folder. The registry store of the demo is
# <demo>/registry.txt, so nothing of the user's own settings is touched.
# Arguments after the two folders go to the station unchanged.
set -euo pipefail
build=${1:?build folder}
demo=${2:?demo folder}
shift 2
bin=$build/bin
program_dir=${SHOP_PROGRAM_DIR:-$bin}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<MSG
There is no display to open the station on (DISPLAY is not set).
Run it under a virtual X server instead:
    xvfb-run -s '-screen 0 1280x800x24' make run
or from a desktop session, or with QT_QPA_PLATFORM=offscreen to check that it starts.
MSG
  exit 1
fi

# Qt wants a private runtime folder; a shell started without a login session
# (xvfb-run, su, a container) has none, and Qt then warns at every start.
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ] || [ ! -w "$XDG_RUNTIME_DIR" ]; then
  export XDG_RUNTIME_DIR=$demo/xdg-runtime
fi
mkdir -p "$demo" "$program_dir" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
demo=$(cd "$demo" && pwd)
if [ ! -e "$demo/db/FTR.db" ]; then
  echo "Creating the demo shop in $demo/db"
  "$bin/shopdb" --backend sqlite --target "$demo/db" --demo
fi
[ -e "$program_dir/RegAddress.inf" ] || printf 'VELTRA5\r\n' > "$program_dir/RegAddress.inf"
[ -e "$program_dir/win.ini" ] || printf 'sqlite:%s\r\nTeyraDryCleaningSystem\r\nsa\r\n\r\n' "$demo/db" > "$program_dir/win.ini"
export SHOP_PROGRAM_DIR=$program_dir

# The station's key (barcode mode) and the cover label printer's server name.
export SHOP_REGISTRY_FILE=${SHOP_REGISTRY_FILE:-$demo/registry.txt}
key='HKEY_CURRENT_USER\Software\VELTRA5\System\Setting'
"$bin/regtool" mkkey "$key"
"$bin/regtool" get "$key" SqlServerName >/dev/null 2>&1 || "$bin/regtool" set "$key" SqlServerName "sqlite:$demo/db"

cd "$demo"
exec "$bin/Client" "$@"
