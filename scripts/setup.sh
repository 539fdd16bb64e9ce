#!/usr/bin/env bash
# Installs the Debian packages the build needs.
#
#   scripts/setup.sh demo   what building tds and running the demo need: the
#                           compiler and build tools, the libraries the
#                           component links (SQLite, cairo and pango with their
#                           fonts, freexl, libcurl, OpenSSL), Qt 6 for the
#                           desktop window and CUPS's lp, through which the
#                           report preview prints on a printer
#   scripts/setup.sh test   those, and what the tests and benchmarks need:
#                           googletest and Google Benchmark, ccache (which
#                           scripts/test compiles through) and LLVM's linker
#                           (which it links with), clang for the
#                           fuzzers, clang-format for the format check, the
#                           programs that read back what the component writes
#                           (poppler, qpdf, unrtf, xlrd, LibreOffice), the
#                           local mail peer, Chromium for the online payment,
#                           and the private X server of the desktop tests with
#                           openbox, the window manager they also run under
#                           (and xprop, with which a script waits for it)
#
# Idempotent: packages already present are left alone, and the package lists
# are refreshed only when something is missing.
set -euo pipefail

demo_packages=(
  g++ cmake ninja-build pkg-config
  libsqlite3-dev nlohmann-json3-dev
  libcairo2-dev libpango1.0-dev fonts-dejavu-core
  libfreexl-dev libcurl4-openssl-dev libssl-dev
  qt6-base-dev libxcb1-dev fonts-dejavu-extra
  cups-client
)
test_packages=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev ccache lld
  clang libclang-rt-dev clang-format
  poppler-utils qpdf unrtf
  python3-aiosmtpd
  python3-xlrd libreoffice-calc-nogui
  chromium
  xvfb xauth openbox x11-utils
  qt6-wayland
)

case "${1:-}" in
  demo) packages=("${demo_packages[@]}") ;;
  test) packages=("${demo_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: scripts/setup.sh demo|test" >&2
    exit 2
    ;;
esac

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
