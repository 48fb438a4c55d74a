#!/usr/bin/env bash
# Runs every reader fuzz target built in the given folder (default
# build-fuzz, configured with -DZELVANE_FUZZ=ON) for a bounded time each, on
# its hand-written seeds plus the small test files of its format. Inputs
# that crash are kept in <folder>/fuzz-artifacts/.
#   scripts/run-fuzz.sh [build folder] [seconds per target, default 20]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-fuzz}"
seconds="${2:-20}"
fixtures=tests/data
max_len=16384

# Fixture folder and file-name pattern that seed each target.
declare -A kinds=([MolReaderFuzz]="mol *.mol" [SdfReaderFuzz]="sdf *.sdf" [Mol2ReaderFuzz]="mol2 *.mol2"
                  [PdbReaderFuzz]="pdb *.pdb" [CifReaderFuzz]="cif *.cif" [PoscarReaderFuzz]="poscar *"
                  [MopacReaderFuzz]="mopac *.out" [XtcReaderFuzz]="traj *.xtc"
                  [GaussianOutputFuzz]="gaussian *.out" [QEReaderFuzz]="qe *"
                  [GamessOutputFuzz]="gamess *.out" [NWChemOutputFuzz]="nwchem *.out" [CndosOutputFuzz]="cndos *.lst"
                  [GroTopReaderFuzz]="top *.top" [MsiReaderFuzz]="msi *.msi" [XsdReaderFuzz]="xsd *.xsd"
                  [CarReaderFuzz]="car *.car" [LammpsDataFuzz]="lammps *.data" [LammpsLogDumpFuzz]="lammps *.[dl]*")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/fuzz-artifacts"
shopt -s nullglob
targets=("$build"/bin/*Fuzz)
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $build/bin" >&2; exit 2; }
# One target per core at a time: each still fuzzes for its full time.
fuzz() {
  local target=$1 name=$2 corpus=$3 rc=0
  "$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/$name-" "$corpus" > "$work/$name.out" 2>&1 || rc=$?
  { echo "== $name: $(ls "$corpus" | wc -l) seeds, ${seconds}s"; tail -n 12 "$work/$name.out"; } > "$work/$name.log"
  echo "$rc" > "$work/$name.rc"
}

for target in "${targets[@]}"; do
  name=$(basename "$target")
  corpus="$work/$name"
  mkdir -p "$corpus"
  [ -d "tests/fuzz/seeds/$name" ] && cp tests/fuzz/seeds/"$name"/* "$corpus"/
  if [ -n "${kinds[$name]:-}" ]; then
    read -r folder pattern <<< "${kinds[$name]}"
    for f in "$fixtures/$folder"/$pattern; do
      [ -f "$f" ] && [ "$(stat -c %s "$f")" -le "$max_len" ] && cp "$f" "$corpus"/
    done
  fi
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do sleep 0.2; done
  fuzz "$target" "$name" "$corpus" &
done
wait

failed=()
for target in "${targets[@]}"; do
  name=$(basename "$target")
  cat "$work/$name.log"
  [ "$(cat "$work/$name.rc")" = 0 ] || failed+=("$name")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets that failed: ${failed[*]} (inputs in $build/fuzz-artifacts/)" >&2
  exit 1
fi
