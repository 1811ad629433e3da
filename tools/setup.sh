#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Quiet and quick when everything is already there.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache
  qtbase5-dev qtbase5-dev-tools libqt5serialport5-dev libqt5charts5-dev qtmultimedia5-dev libqt5svg5-dev
  libssl-dev openssl libxlsxwriter-dev libbenchmark-dev
  xvfb xauth
  fonts-crosextra-carlito fonts-liberation2
  # the openssl tool (run.sh's demo key pair; tests: key and image interoperability); tests only:
  # openpyxl (reads a workbook back independently, run as /usr/bin/python3), clang with libFuzzer
  # (fuzz targets)
  openssl python3 python3-openpyxl clang libclang-rt-14-dev
  # bench/instructions.sh counts instructions under callgrind
  valgrind
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
