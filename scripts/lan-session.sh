#!/usr/bin/env bash
# A local-network match of three headless programs on 127.0.0.1: a host and two players that
# join, get ready, play the test level and leave when the host ends the match.
#   scripts/lan-session.sh [CORVEL_PROGRAM] [SECONDS]
# Exits 0 when every program exited 0 and every player got its character.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
corvel="${1:-$root/build/apps/corvel}"
seconds="${2:-10}"
work="$(mktemp -d /tmp/corvel-lan-XXXXXX)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

"$corvel" --headless --host --level 3 --port 0 --players 3 --seconds "$seconds" --data-dir "$work/host" \
  >"$work/host.log" 2>&1 &
host=$!
pids+=("$host")

# The host says where it listens once it does.
port=""
for _ in $(seq 100); do
  port="$(sed -n 's/.*net: listening on [^:]*:\([0-9][0-9]*\).*/\1/p' "$work/host.log" | head -n1)"
  [[ -n "$port" ]] && break
  kill -0 "$host" 2>/dev/null || break
  sleep 0.1
done
if [[ -z "$port" ]]; then
  echo "lan-session: the host did not start listening" >&2
  cat "$work/host.log" >&2
  exit 1
fi

players=(Ben Cleo)
for name in "${players[@]}"; do
  "$corvel" --headless --join "127.0.0.1:$port" --name "$name" --ready --seconds "$((seconds + 5))" \
    --data-dir "$work/$name" >"$work/$name.log" 2>&1 &
  pids+=("$!")
done

status=0
for pid in "${pids[@]}"; do
  if ! wait "$pid"; then status=1; fi
done
pids=()

check() {
  local log="$1" text="$2" want="$3"
  local got
  got="$(grep -c -F -- "$text" "$work/$log.log" || true)"
  if [[ "$got" -lt "$want" ]]; then
    echo "lan-session: $log logged '$text' $got times, expected at least $want" >&2
    status=1
  fi
}
check host "Game is begin.." 1
check host "Player Authorized" 3
for name in "${players[@]}"; do
  check "$name" "Game is begin.." 1
  check "$name" "Playing in testlevel as $name" 1
  check "$name" "The session has ended" 1
done
if [[ "$status" -ne 0 ]]; then
  for log in host "${players[@]}"; do
    echo "---- $log" >&2
    grep -v "Starting match\.\." "$work/$log.log" >&2 || true
  done
fi
exit "$status"
