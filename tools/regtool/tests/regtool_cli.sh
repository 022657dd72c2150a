#!/usr/bin/env bash
# The administrator's tool against a real store file.
set -u
tool=$1
dir=$(mktemp -d); trap 'rm -rf "$dir"' EXIT
export SHOP_REGISTRY_FILE=$dir/reg.txt
key='HKEY_CURRENT_USER\Software\VELTRA5\System\Setting'
fails=0
check() { if [ "$2" != "$3" ]; then echo "FAIL $1: got [$2] want [$3]"; fails=$((fails+1)); fi; }

"$tool" set "$key" SqlServerName x 2>/dev/null; check "set into missing key fails" "$?" 1
"$tool" mkkey "$key"; check "mkkey" "$?" 0
"$tool" set "$key" SqlServerName 'sqlite:demo "db"'; check "set" "$?" 0
check "get" "$("$tool" get "$key" sqlservername)" 'sqlite:demo "db"'
check "list values" "$("$tool" list "$key")" 'SqlServerName = sqlite:demo "db"'
check "list keys has parent" "$("$tool" list | grep -c '^HKEY_CURRENT_USER\\Software$')" 1
"$tool" get "$key" Missing 2>/dev/null; check "missing value fails" "$?" 1
"$tool" delete "$key" SqlServerName; check "delete value" "$?" 0
"$tool" get "$key" SqlServerName 2>/dev/null; check "deleted" "$?" 1
"$tool" bogus >/dev/null 2>&1; check "usage" "$?" 2
printf '[broken\n' > "$SHOP_REGISTRY_FILE"
msg=$("$tool" list 2>&1); check "damaged file reported" "$?" 1
case "$msg" in *"line 1"*) ;; *) echo "FAIL damaged file message: $msg"; fails=$((fails+1));; esac
exit $fails
