#!/usr/bin/env bash
# Fails when an #include "..." of the tree crosses an arrow that docs/ARCHITECTURE.md
# does not draw. The drawing is the table between the two "include arrows" markers of
# that file: a row per folder, the folders (`core/`) or single headers
# (`numeric/Matrix.h`) it may include besides its own files, and why.
#
#   tests/IncludeArrows.sh [SOURCE_DIR]
#
# An include is looked up as the compiler would find it: beside the including file,
# in the including folder's own root (tests/support from tests/), then, for the
# folders of the layers' libraries (matrivo_layer in CMakeLists.txt), from the top of
# the tree. Every offending line is printed as file:line with the arrow it crosses;
# the exit status is 1 if there is any, 2 when the drawing cannot be read.
set -euo pipefail
root="$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)"
drawing="$root/docs/ARCHITECTURE.md"

declare -A allowed  # "from to" -> 1; `to` is a folder ending in / or a file
declare -a folders
in_table=0
while IFS= read -r line; do
  case "$line" in
    *'<!-- include arrows: begin -->'*) in_table=1; continue ;;
    *'<!-- include arrows: end -->'*) in_table=0; continue ;;
  esac
  ((in_table)) || continue
  # | `from/` | `to/`, `to/File.h` | why |
  [[ "$line" =~ ^\|[[:space:]]*\`([a-z]+)/\`[[:space:]]*\|([^|]*)\| ]] || continue
  from="${BASH_REMATCH[1]}"
  folders+=("$from")
  targets="${BASH_REMATCH[2]}"
  while [[ "$targets" =~ \`([^\`]+)\` ]]; do
    allowed["$from ${BASH_REMATCH[1]}"]=1
    targets="${targets#*\`"${BASH_REMATCH[1]}"\`}"
  done
done <"$drawing"
if ((${#folders[@]} == 0)); then
  echo "$drawing: no table between <!-- include arrows: begin --> and <!-- include arrows: end -->"
  exit 2
fi

# The folders the layers' libraries expose (matrivo_layer in CMakeLists.txt): only
# they are found from the top of the tree, as "core/...".
exposed=" "
while IFS= read -r line; do
  [[ "$line" =~ ^[[:space:]]*matrivo_layer\([[:space:]]*[A-Za-z_]+[[:space:]]+([a-z]+)[[:space:]]*\) ]] &&
    exposed+="${BASH_REMATCH[1]} "
done <"$root/CMakeLists.txt"

failures=0
fail() {
  echo "$1"
  failures=$((failures + 1))
}

# Every folder that holds C++ sources has its row, so that none goes unchecked.
for dir in "$root"/*/; do
  name="$(basename "$dir")"
  [[ "$name" == build* ]] && continue
  if [[ -n "$(find "$dir" -type f \( -name '*.h' -o -name '*.cpp' \) -print -quit)" ]]; then
    [[ " ${folders[*]} " == *" $name "* ]] ||
      fail "$name/: holds C++ sources but has no row in the include arrows of docs/ARCHITECTURE.md"
  fi
done

for from in "${folders[@]}"; do
  [[ -d "$root/$from" ]] || continue
  # One line per include: path:line:text.
  while IFS= read -r hit; do
    file="${hit%%:*}"
    rest="${hit#*:}"
    number="${rest%%:*}"
    relative="${file#"$root"/}"
    [[ "$rest" =~ \"([^\"]+)\" ]] || continue
    included="${BASH_REMATCH[1]}"
    found=""
    candidates=("${file%/*}/$included" "$root/$from/$included")
    [[ "$exposed" == *" ${included%%/*} "* ]] && candidates+=("$root/$included")
    for candidate in "${candidates[@]}"; do
      if [[ -f "$candidate" ]]; then
        if [[ "$included" == *..* ]]; then
          found="$(realpath -m --relative-to="$root" "$candidate")"
        else
          found="${candidate#"$root"/}"
        fi
        break
      fi
    done
    if [[ -z "$found" ]]; then
      # Qt's moc writes these into the build tree.
      [[ "$included" == *.moc ]] && continue
      fail "$relative:$number: #include \"$included\" names no file the build finds (beside it, in its folder's root or in a layer's folder)"
      continue
    fi
    to="${found%%/*}"
    [[ "$to" == "$from" ]] && continue
    [[ -n "${allowed["$from $to/"]+x}" || -n "${allowed["$from $found"]+x}" ]] && continue
    fail "$relative:$number: #include \"$included\" crosses the arrow $from/ -> $to/, which docs/ARCHITECTURE.md does not draw"
  done < <(grep -rnE --include='*.h' --include='*.cpp' \
             '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$root/$from" | sort -t: -k1,1 -k2,2n || true)
done

if ((failures > 0)); then
  echo "$failures include(s) outside the drawn arrows"
  exit 1
fi
echo "every include follows the arrows of docs/ARCHITECTURE.md"
