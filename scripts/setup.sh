#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the reports need.
# Idempotent: packages already present are left alone, and the package lists
# are refreshed only when something is missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev nlohmann-json3-dev
  libcairo2-dev libpango1.0-dev fonts-dejavu-core
  libfreexl-dev libcurl4-openssl-dev libssl-dev
  clang libclang-rt-dev
  poppler-utils qpdf unrtf
  python3-aiosmtpd
  python3-xlrd libreoffice-calc-nogui
  chromium
  qt6-base-dev xvfb xauth fonts-dejavu-extra
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
