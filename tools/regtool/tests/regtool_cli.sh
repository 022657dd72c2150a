#!/usr/bin/env bash
# The administrator's tool against real store files.
set -u
tool=$1
version=${2:-}
dir=$(mktemp -d); trap 'rm -rf "$dir"' EXIT
export SHOP_REGISTRY_FILE=$dir/reg.txt
key='HKEY_CURRENT_USER\Software\VELTRA5\System\Setting'
fails=0
check() { if [ "$2" != "$3" ]; then echo "FAIL $1: got [$2] want [$3]"; fails=$((fails+1)); fi; }
contains() { case "$2" in *"$3"*) ;; *) echo "FAIL $1: [$2] lacks [$3]"; fails=$((fails+1));; esac; }

# Arguments: help and version on stdout with success, mistakes exit 2 with
# the usage on stderr and touch no store.
out=$("$tool" --help 2>"$dir/err"); check "--help exit" "$?" 0
contains "--help on stdout" "$out" "usage: regtool"
check "--help stderr" "$(cat "$dir/err")" ""
check "--version" "$("$tool" --version)" "regtool $version"
for bad in "" "bogus" "get onlyone" "set $key name" "--file" "list a b" "--version extra"; do
    # shellcheck disable=SC2086
    "$tool" $bad >"$dir/out" 2>"$dir/err"; check "bad arguments [$bad] exit" "$?" 2
    check "bad arguments [$bad] stdout" "$(cat "$dir/out")" ""
    contains "bad arguments [$bad] usage" "$(cat "$dir/err")" "usage: regtool"
done
[ -e "$SHOP_REGISTRY_FILE" ] && { echo "FAIL bad arguments created the store"; fails=$((fails+1)); }

"$tool" set "$key" SqlServerName x 2>"$dir/err"; check "set into missing key fails" "$?" 1
contains "missing key hint" "$(cat "$dir/err")" "regtool mkkey"
"$tool" mkkey "$key"; check "mkkey" "$?" 0
"$tool" set "$key" SqlServerName 'sqlite:demo "db"'; check "set" "$?" 0
check "get" "$("$tool" get "$key" sqlservername)" 'sqlite:demo "db"'
check "list values" "$("$tool" list "$key")" 'SqlServerName = sqlite:demo "db"'
check "list keys has parent" "$("$tool" list | grep -c '^HKEY_CURRENT_USER\\Software$')" 1
"$tool" get "$key" Missing 2>/dev/null; check "missing value fails" "$?" 1
"$tool" delete "$key" SqlServerName; check "delete value" "$?" 0
"$tool" get "$key" SqlServerName 2>/dev/null; check "deleted" "$?" 1

# Names the file cannot hold are refused with the reason; the store stays
# as it was and still reads.
cp "$SHOP_REGISTRY_FILE" "$dir/before"
"$tool" mkkey "$key"$'\n[evil]' 2>"$dir/err"; check "mkkey with a line break" "$?" 1
contains "line break named" "$(cat "$dir/err")" "line break"
"$tool" set "$key" $'Bar\rcode' 1 2>"$dir/err"; check "value name with CR" "$?" 1
"$tool" set "$key" $'Bar\tcode' 1 2>"$dir/err"; check "value name with a tab" "$?" 1
contains "control character named" "$(cat "$dir/err")" "control character"
cmp -s "$dir/before" "$SHOP_REGISTRY_FILE" || { echo "FAIL a refused name changed the store"; fails=$((fails+1)); }
"$tool" list >/dev/null; check "store still reads" "$?" 0

# A value in another encoding (here Latin-1) survives a write to another.
printf '; kept by hand\n[%s]\r\n"Name"="caf\xe9"\n\n' "$key" > "$SHOP_REGISTRY_FILE"
"$tool" set "$key" Barcode 1; check "set beside a Latin-1 value" "$?" 0
check "Latin-1 bytes kept" "$(LC_ALL=C grep -c $'^"Name"="caf\xe9"$' "$SHOP_REGISTRY_FILE")" 1
check "comment kept" "$(head -n 1 "$SHOP_REGISTRY_FILE")" "; kept by hand"

# Root changing another user's store leaves it theirs.
if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1; then
    chown nobody "$SHOP_REGISTRY_FILE"; chmod 0640 "$SHOP_REGISTRY_FILE"
    "$tool" set "$key" Barcode 0; check "root set" "$?" 0
    check "owner and mode kept" "$(stat -c '%U %a' "$SHOP_REGISTRY_FILE")" "nobody 640"
fi

# Two programs writing at once, each its own values: nothing is lost.
n=40
rm -f "$SHOP_REGISTRY_FILE"
"$tool" mkkey "$key"
for who in A B; do
    ( for i in $(seq 1 $n); do "$tool" set "$key" "$who$i" "$i" || echo "FAIL $who$i"; done ) > "$dir/loop$who" 2>&1 &
done
wait
check "loops reported no failure" "$(cat "$dir/loopA" "$dir/loopB")" ""
check "every value of both loops stored" "$("$tool" list "$key" | wc -l)" $((2 * n))
check "no lock file left" "$(ls "$dir" | grep -c '\.lock$')" 0

printf '[broken\n' > "$SHOP_REGISTRY_FILE"
msg=$("$tool" list 2>&1); check "damaged file reported" "$?" 1
contains "damaged file message" "$msg" "line 1"
exit $fails
