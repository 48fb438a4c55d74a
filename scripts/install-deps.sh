#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Safe to run again; uses sudo when not root.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  libeigen3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libqt6opengl6-dev libgl-dev qt6-charts-dev
  xvfb xauth desktop-file-utils
  openbabel libopenbabel-dev gromacs packmol python3-parmed gemmi time
  python3-ase python3-scipy python3-mdanalysis python3-cclib
  libsymspg-dev gemmi-dev tao-pegtl-dev python3-spglib python3-pymatgen mopac
  quantum-espresso quantum-espresso-data openmpi-bin lammps nwchem
  clang libclang-rt-14-dev lld
  libssh2-1-dev openssh-server openssh-client qtkeychain-qt6-dev
  slurm-wlm slurm-wlm-torque munge
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
