#!/usr/bin/env bash
# Checks every tracked C++ source and header against .clang-format with Debian's
# clang-format (installed when missing) and names the files that differ. With --fix it
# formats the same files in place with the same clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh clang-format
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
if [[ ${1:-} == --fix ]]; then
  clang-format -i --style=file "${files[@]}"
  exit
fi
# The first difference in a file is enough to name it.
status=0
report=$(clang-format --dry-run --Werror --ferror-limit=1 --style=file "${files[@]}" 2>&1) || status=$?
differing=$(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$report" | sort -u)
if [[ -n $differing ]]; then
  echo "$(wc -l <<<"$differing") of ${#files[@]} files are not formatted as .clang-format says" \
       "(bash scripts/check-format.sh --fix formats them):" >&2
  echo "$differing" >&2
  exit 1
fi
if ((status)); then
  echo "$report" >&2
  exit "$status"
fi
echo "format: all ${#files[@]} C++ files as .clang-format says"
