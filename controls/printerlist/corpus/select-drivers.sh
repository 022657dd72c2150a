#!/bin/sh
# Chooses the driver files of the corpus run from what the CUPS server in
# CUPS_SERVER offers (`lpinfo -l -m`), and prints one "name<TAB>make and model"
# a line. Deterministic for one set of installed driver packages: every
# manufacturer once, then every driver family (the rendering driver a
# foomatic file wraps, the .drv file, the package) once, then more of each
# manufacturer in turn until there are COUNT (default 240).
#
#   CUPS_SERVER=... select-drivers.sh [COUNT] > drivers.txt
set -eu
count=${1:-240}
LC_ALL=C lpinfo -l -m 2>/dev/null | LC_ALL=C awk -v want="$count" '
function flush() {
    if (name == "" || name == "raw" || name == "everywhere") return
    n++; names[n] = name; models[n] = model
    split(model, w, " "); maker = tolower(w[1])
    if (maker == "hewlett-packard") maker = "hp"
    makers[n] = maker
    src = name; sub(/[:\/].*/, "", src)
    fam = src
    if (match(model, /Foomatic\/[^ ]+/)) fam = substr(model, RSTART + 9, RLENGTH - 9)
    else if (src == "drv" && match(name, /drv:\/\/\/[^\/]+/)) fam = substr(name, RSTART + 7, RLENGTH - 7)
    else if (src == "openprinting-ppds") fam = src ":" maker
    else if (src == "lsb") fam = name
    families[n] = src "|" fam
}
/^Model:/ { flush(); name = $0; sub(/^Model:[ \t]*name = /, "", name); model = ""; next }
/make-and-model = / { model = $0; sub(/^.*make-and-model = /, "", model); next }
END {
    flush()
    picked = 0
    for (i = 1; i <= n; i++) {
        if (!(makers[i] in seenMaker)) { seenMaker[makers[i]] = 1; take(i) }
    }
    for (i = 1; i <= n; i++) {
        if (!(families[i] in seenFamily)) { seenFamily[families[i]] = 1; take(i) }
    }
    for (i = 1; i <= n; i++) { byMaker[makers[i], ++perMaker[makers[i]]] = i }
    for (round = 2; picked < want; round++) {
        progress = 0
        for (m in perMaker) {
            if (picked >= want) break
            # spread the picks over the maker list, not its first entries
            k = int((round - 1) * perMaker[m] / 16) + 1
            if (k <= perMaker[m] && round <= 16) { progress = 1; take(byMaker[m, k]) }
        }
        if (!progress) break
    }
    for (i = 1; i <= n; i++) if (i in chosen) printf "%s\t%s\n", names[i], models[i]
}
function take(i) {
    if (i in chosen) return
    chosen[i] = 1; picked++
    seenFamily[families[i]] = 1; seenMaker[makers[i]] = 1
}
'
