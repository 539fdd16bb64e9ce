#!/usr/bin/env bash
# Checks that every C and C++ source of the project is in the project's own
# format (.clang-format, read by Debian's clang-format 14, which scripts/setup.sh
# installs): clang-format reads each file and changes nothing. A file out of
# format is named with its lines, and the check fails. To put a file in
# format: clang-format -i <file>.
#
# The sources are the files the layering check reads (scripts/check_layers.py
# --sources): every file of the tree outside the build folders whose name ends
# in a C or C++ suffix (.h, .hpp, .inc, .cc, .cpp, ...), whether git tracks it
# yet or not.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
  echo "scripts/check_format.sh: clang-format is not installed (scripts/setup.sh test" \
    "installs it); the sources' format was not checked" >&2
  exit 1
fi
sources=$(mktemp)
trap 'rm -f "$sources"' EXIT
python3 scripts/check_layers.py --sources . >"$sources"
if ! xargs -0 -r -n 50 -P "$(nproc)" clang-format --dry-run --Werror <"$sources"; then
  echo "scripts/check_format.sh: sources out of format (clang-format -i puts them right)" >&2
  exit 1
fi
