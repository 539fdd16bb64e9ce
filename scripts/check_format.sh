#!/usr/bin/env bash
# Checks that every C++ source of the project is in the project's own format
# (.clang-format, read by Debian's clang-format 14, which scripts/setup.sh
# installs): clang-format reads each file and changes nothing. A file out of
# format is named with its lines, and the check fails. To put a file in
# format: clang-format -i <file>.
#
# The sources are those git tracks; outside a git checkout, every C++ source
# under the tree but the build folders.
set -euo pipefail
cd "$(dirname "$0")/.."
list_sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -- '*.cpp' '*.h' '*.hpp' '*.inc'
  else
    find . -path ./build -prune -o -type f \
      \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.inc' \) -print0
  fi
}
if ! list_sources | xargs -0 -r -n 50 -P "$(nproc)" clang-format --dry-run --Werror; then
  echo "scripts/check_format.sh: sources out of format (clang-format -i puts them right)" >&2
  exit 1
fi
