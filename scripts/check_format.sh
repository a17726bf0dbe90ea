#!/usr/bin/env bash
# Fails when a C++ file of src/, tools/, tests/ or bench/ differs from what
# clang-format makes of it (.clang-format); lists the files and the first lines that differ.
set -uo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
cd "$root" || exit 2
if ! command -v clang-format >/dev/null; then
  echo "clang-format is not installed (scripts/setup.sh installs it)"
  exit 1
fi
bad=0
while IFS= read -r -d '' f; do
  if ! out=$(clang-format --style=file "$f" | diff -u "$f" - 2>&1); then
    echo "$f: not formatted (clang-format -i $f)"
    printf '%s\n' "$out" | sed -n '3,12p'
    bad=$((bad + 1))
  fi
done < <(find src tools tests bench -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
if [ "$bad" -gt 0 ]; then
  echo "$bad file(s) not formatted"
  exit 1
fi
echo "every C++ file is formatted"
