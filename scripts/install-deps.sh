#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing,
# so a second run costs a dpkg query and nothing else.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config ccache
  # Qt 6: widgets, SQL drivers, printing, Designer plugin headers, QJSEngine
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-declarative-dev
  libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc libqt6opengl6-dev libgl-dev
  # databases
  sqlite3 postgresql unixodbc-dev tdsodbc odbc-postgresql
  # the benchmark's floor talks to the databases through their C libraries
  libsqlite3-dev libpq-dev
  # printing
  cups cups-client cups-bsd cups-ipp-utils cups-filters libcups2-dev ghostscript poppler-utils dbus-daemon
  # driver files the printer list is tested on (its corpus)
  openprinting-ppds printer-driver-hpcups printer-driver-brlaser
  printer-driver-splix printer-driver-ptouch printer-driver-dymo
  # a PostScript office driver with free paper sizes, for the label tests
  foomatic-db-compressed-ppds
  # fonts
  fonts-farsiweb fonts-noto-core
  # displays and screenshots
  xvfb xauth x11-apps imagemagick xdotool
  # the Debian package: its build, manual pages and check
  dpkg-dev help2man lintian
  # the crash suite kills a process at its first write to a given file
  strace
  # the printer list's test of a program whose clock runs ahead of the server's
  faketime
  # fuzzing and sanitizers
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null; then SUDO="sudo"; else
    echo "error: these packages are missing and I am not root (and there is no sudo): ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
# Debian's postgresql package starts a system cluster; the tests run their
# own, so keep the package's own service from starting where we can.
if [ ! -e /usr/sbin/policy-rc.d ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
  $SUDO chmod +x /usr/sbin/policy-rc.d
  trap '$SUDO rm -f /usr/sbin/policy-rc.d' EXIT
fi
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
