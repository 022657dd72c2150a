#!/usr/bin/env bash
# make-manpage.sh PROGRAM DESCRIPTION OUTPUT.gz: a manual page from the program's own
# --help and --version. A program that does not answer them within seconds
# (it would open its window instead) fails the package build rather than
# hanging it.
set -euo pipefail
program=${1:?program} what=${2:?one-line description} out=${3:?output}
name=$(basename "$program")
for option in --help --version; do
  if ! timeout 20 "$program" "$option" >/dev/null 2>&1; then
    echo "error: $name $option did not answer with exit status 0" >&2
    exit 1
  fi
done
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
timeout 60 help2man --no-info --no-discard-stderr --section=1 --name="$what" \
  --version-option=--version --help-option=--help "$program" > "$tmp"
# help2man names the page after the file it ran; the page is the program's.
gzip -9n -c "$tmp" > "$out"
