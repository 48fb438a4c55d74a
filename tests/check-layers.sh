#!/usr/bin/env bash
# Fails when a lower layer includes a header of a layer above it.
set -uo pipefail
src="${1:?source folder}"
status=0
forbid() { # folder, then the folders it must not include
  local folder="$1"; shift
  local pattern
  pattern="#include \"($(IFS='|'; echo "$*"))/"
  if grep -rEn "$pattern" "$src/$folder"; then status=1; fi
}
forbid model fileio jobs solvers analysis mdbuild animation view app
for core in crystal fileio solvers analysis jobs mdbuild animation; do
  [ -d "$src/$core" ] && forbid "$core" view app
done
exit $status
