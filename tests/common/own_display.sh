#!/bin/bash
# Runs one test on an X server of its own. The program tests open the game's
# window, read it back and push input to it; on a shared display their windows
# would overlap and take each other's input, so each gets a display and they
# can run side by side.
set -u
ready=$(mktemp)
# -displayfd picks a free display and writes its number once the server listens.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$ready" >/dev/null 2>&1 &
server=$!
for _ in $(seq 1 200); do
  [ -s "$ready" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
display=$(head -n 1 "$ready" | tr -dc '0-9')
rm -f "$ready"
if [ -z "$display" ]; then
  echo "own_display: the X server did not start" >&2
  kill "$server" 2>/dev/null
  exit 1
fi
export DISPLAY=":$display"
"$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
