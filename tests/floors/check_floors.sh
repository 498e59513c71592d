#!/bin/bash
# The game's floors only look down: no library may take a symbol that only a
# library above it defines. Includes are held by the include paths; this holds
# calls made through a declaration written by hand.
# Arguments: the libraries from the bottom floor up.
set -euo pipefail
libs=("$@")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for i in "${!libs[@]}"; do
  nm --defined-only "${libs[$i]}" 2>/dev/null | awk 'NF==3 && $2 ~ /[TDBRVW]/ {print $3}' | sort -u > "$tmp/d$i"
  nm --undefined-only "${libs[$i]}" 2>/dev/null | awk 'NF==2 {print $2}' | sort -u > "$tmp/u$i"
done
bad=0
for i in "${!libs[@]}"; do
  for j in "${!libs[@]}"; do
    [ "$j" -gt "$i" ] || continue
    up=$(comm -12 "$tmp/u$i" "$tmp/d$j" | c++filt)
    if [ -n "$up" ]; then
      echo "$(basename "${libs[$i]}") calls up into $(basename "${libs[$j]}"):"
      echo "$up" | sed 's/^/  /'
      bad=1
    fi
  done
done
[ "$bad" -eq 0 ] && echo "floors: no upward symbol in ${#libs[@]} libraries"
exit "$bad"
