#!/usr/bin/env bash
# Builds the Debian package from a finished build, has lintian judge it,
# installs it on this machine with dpkg, starts every installed program and
# the station on a demo shop made by the installed shopdb, removes and purges
# the package, and checks that it left nothing behind.
# Needs root for dpkg; without root it stops at the contents check.
set -euo pipefail
build=${1:?build folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
pkg=drycleaning-counter
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)

echo "== building the package"
cmake --build "$build" --target package-extras >/dev/null
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$build"/packages/${pkg}_*.deb)
echo "$deb"

echo "== lintian"
# Errors fail the test; warnings are printed for the reader.
lintian --no-tag-display-limit --fail-on error "$deb" || fail "lintian reports errors"

echo "== contents"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' > "$work/files"
expect=(
  /usr/bin/Client /usr/bin/tagprinter /usr/bin/tagprinternum /usr/bin/shopdb
  /usr/bin/regtool /usr/bin/plisttool /usr/bin/controlhost
  "/usr/lib/$multiarch/libmetrobtn.so.1" "/usr/lib/$multiarch/libcapButton.so.1"
  "/usr/lib/$multiarch/libcapButtonResize.so.1" "/usr/lib/$multiarch/libcapButtonResizeCenter.so.1"
  "/usr/lib/$multiarch/libxpskinbtn.so.1" "/usr/lib/$multiarch/libplistctl.so.1"
  "/usr/lib/$multiarch/cmake/ShopControls/ShopControlsConfig.cmake"
  /usr/share/applications/mirdas-station.desktop /usr/share/applications/mirdas-labeldesigner.desktop
  /usr/share/icons/hicolor/scalable/apps/mirdas-station.svg
  /usr/share/icons/hicolor/scalable/apps/mirdas-labeldesigner.svg
  /usr/share/doc/$pkg/copyright /usr/share/doc/$pkg/changelog.Debian.gz
  /usr/share/man/man1/Client.1.gz /usr/share/man/man1/tagprinter.1.gz
  /usr/share/man/man1/tagprinternum.1.gz /usr/share/man/man1/shopdb.1.gz
  /usr/share/man/man1/regtool.1.gz /usr/share/man/man1/plisttool.1.gz
  /usr/share/man/man1/controlhost.1.gz
)
for f in "${expect[@]}"; do grep -qxF "$f" "$work/files" || fail "the package lacks $f"; done
grep -q "^/usr/include/ShopControls/.*\.h$" "$work/files" || fail "no headers under /usr/include/ShopControls"
grep -q "^/usr/lib/$multiarch/qt6/plugins/designer/.*\.so$" "$work/files" || fail "no Designer plugin"
grep -q "^/usr/share/$pkg/.*\.sql$" "$work/files" || fail "no schema scripts under /usr/share/$pkg"
if grep -v -e '^/usr/' -e '^/$' "$work/files" | grep -q .; then
  fail "files outside /usr: $(grep -v -e '^/usr/' -e '^/$' "$work/files" | head -3)"
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: installing needs root; the contents and lintian checks passed"
  exit 0
fi

echo "== install"
dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i"; }
cleanup_install() { dpkg -P "$pkg" >/dev/null 2>&1 || true; rm -rf "$work"; }
trap cleanup_install EXIT

echo "== the installed programs"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/runtime
export SHOP_REGISTRY_FILE=$work/registry.txt QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
for p in Client tagprinter tagprinternum shopdb regtool plisttool controlhost; do
  out=$(timeout 20 "/usr/bin/$p" --version 2>&1) || fail "$p --version: $out"
  echo "$p: $out"
  grep -q "1\.0" <<<"$out" || fail "$p --version does not give the version: $out"
done
[ ! -e "$SHOP_REGISTRY_FILE" ] || fail "--version touched the registry"

echo "== the installed station on a demo shop"
/usr/bin/shopdb --backend sqlite --target "$work/shop" --demo >/dev/null
mkdir -p "$work/program"
printf 'VELTRA5\r\n' > "$work/program/RegAddress.inf"
printf 'sqlite:%s\r\nTeyraDryCleaningSystem\r\nsa\r\n\r\n' "$work/shop" > "$work/program/win.ini"
/usr/bin/regtool mkkey 'HKEY_CURRENT_USER\Software\VELTRA5\System\Setting'
set +e
SHOP_PROGRAM_DIR=$work/program timeout 5 /usr/bin/Client >"$work/client.log" 2>&1
rc=$?
set -e
# Still running when the time ran out: it started and waits for the clerk.
[ "$rc" -eq 124 ] || { cat "$work/client.log"; fail "the installed station exited with $rc"; }
if grep -qi "cannot start\|error" "$work/client.log"; then cat "$work/client.log"; fail "the station complained"; fi

# Started as the menu entry starts it: no folder named, its files in /etc.
etc=/etc/drycleaning-counter
if [ ! -e "$etc" ]; then
  mkdir -p "$etc" && cp "$work/program/RegAddress.inf" "$work/program/win.ini" "$etc/"
  set +e
  timeout 5 /usr/bin/Client >"$work/client-etc.log" 2>&1
  rc=$?
  set -e
  rm -rf "$etc"
  [ "$rc" -eq 124 ] || { cat "$work/client-etc.log"; fail "the installed station did not start on $etc ($rc)"; }
  grep -q "Exec=Client" /usr/share/applications/mirdas-station.desktop || fail "the menu entry does not start Client"
else
  echo "note: $etc exists on this machine; the start from it is not tried"
fi

echo "== remove and purge"
dpkg -r "$pkg" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -r"; }
dpkg -P "$pkg" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -P"; }
for f in "${expect[@]}"; do [ ! -e "$f" ] || fail "$f is still there after purge"; done
dpkg-query -W "$pkg" >/dev/null 2>&1 && fail "dpkg still knows $pkg"
echo "OK"
