#!/usr/bin/env bash
# Checks that every C and C++ source of the project is in the project's own
# format (.clang-format, read by Debian's clang-format 14, which scripts/setup.sh
# installs): clang-format reads each file and changes nothing. A file out of
# format is named with its lines, and the check fails. To put a file in
# format: clang-format -i <file>. Another version of clang-format writes some
# constructs otherwise, so the check refuses to run with one.
#
# The sources: every file of the tree whose name ends in a C or C++ suffix
# (.h, .hpp, .inc, .cc, .cpp, ...), whether git tracks it yet or not, outside
# the build folders at the top of the tree (build/, build-*/ and an IDE's
# cmake-build-*/).
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
  echo "scripts/check_format.sh: clang-format is not installed (scripts/setup.sh test" \
    "installs it); the sources' format was not checked" >&2
  exit 1
fi
version=$(clang-format --version)
if [[ ! $version =~ version\ 14\. ]]; then
  echo "scripts/check_format.sh: the sources' format is clang-format 14's, and this is" \
    "'$version' (scripts/setup.sh test installs Debian's clang-format 14); the sources'" \
    "format was not checked" >&2
  exit 1
fi
sources=()
while IFS= read -r -d '' source; do
  sources+=("$source")
done < <(find . \( -path ./build -o -path './build-*' -o -path './cmake-build-*' -o -path ./.git \) \
  -prune -o -type f \( -name '*.h' -o -name '*.hh' -o -name '*.hpp' -o -name '*.hxx' \
  -o -name '*.h++' -o -name '*.inc' -o -name '*.inl' -o -name '*.ipp' -o -name '*.tpp' \
  -o -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.cxx' -o -name '*.c++' \) -print0 |
  sort -z)
if ((${#sources[@]})) &&
  ! printf '%s\0' "${sources[@]}" |
  xargs -0 -n 50 -P "$(nproc)" clang-format --dry-run --Werror; then
  echo "scripts/check_format.sh: sources out of format (clang-format -i puts them right)" >&2
  exit 1
fi
