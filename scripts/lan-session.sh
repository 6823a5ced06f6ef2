#!/usr/bin/env bash
# A local-network match of three headless programs on 127.0.0.1: a host and two players that
# join, get ready, play the test level and leave when the host ends the match. With a rogue
# program (tests' corvel-rogue), a fourth, hostile client joins too and tries everything a
# modified client could; the honest players must play on untouched.
#   scripts/lan-session.sh [CORVEL_PROGRAM] [SECONDS] [ROGUE_PROGRAM]
# Exits 0 when every program exited 0 and every player got its character.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
corvel="${1:-$root/build/apps/corvel}"
seconds="${2:-10}"
rogue="${3:-}"
players=3
[[ -n "$rogue" ]] && players=4
source "$root/scripts/session-common.sh" lan

# No bots: the check below is that nobody but the players themselves could hurt anyone.
"$corvel" --headless --host --level 3 --port 0 --bots 0 --players "$players" --seconds "$seconds" --data-dir "$work/host" \
  >"$work/host.log" 2>&1 &
host=$!
pids+=("$host")

# The host says where it listens once it does.
port="$(wait_for_host_port "$work/host.log" "$host")"
if [[ -z "$port" ]]; then
  echo "lan-session: the host did not start listening" >&2
  cat "$work/host.log" >&2
  exit 1
fi

names=(Ben Cleo)
for name in "${names[@]}"; do
  "$corvel" --headless --join "127.0.0.1:$port" --name "$name" --ready --seconds "$((seconds + 5))" \
    --data-dir "$work/$name" >"$work/$name.log" 2>&1 &
  pids+=("$!")
done
if [[ -n "$rogue" ]]; then
  "$rogue" --join "127.0.0.1:$port" --seconds "$((seconds + 5))" >"$work/rogue.log" 2>&1 &
  pids+=("$!")
fi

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
for name in "${names[@]}"; do
  check "$name" "Game is begin.." 1
  check "$name" "Playing in testlevel as $name" 1
  check "$name" "The session has ended" 1
done
logs=(host "${names[@]}")
if [[ -n "$rogue" ]]; then
  logs+=(rogue)
  check rogue "rogue: ClaimsAnotherPlayersCharacter" 1
  check rogue "rogue: FloodsTheChatWithHugeLines" 1
  # Every honest program saw the same list at the end: the three honest names, nobody killed.
  lists="$(for log in host "${names[@]}"; do grep -h -F "Player list at the end: " "$work/$log.log" | tail -n1; done |
    sed 's/.*Player list at the end: //' | sort -u)"
  if [[ "$(printf '%s\n' "$lists" | wc -l)" -ne 1 ]]; then
    echo "lan-session: the honest players saw different player lists at the end:" >&2
    printf '%s\n' "$lists" >&2
    status=1
  fi
  IFS='|' read -r -a fields <<<"$lists"
  for name in Ben Cleo; do
    [[ ",${fields[4]:-}" == *",$name,"* ]] || { echo "lan-session: $name is not in the list: $lists" >&2; status=1; }
  done
  if [[ "${fields[2]:-}${fields[3]:-}" =~ [1-9] ]]; then
    echo "lan-session: somebody scored or died: $lists" >&2
    status=1
  fi
  # Nobody took an honest player's character: three authorised, each exactly once.
  authorised="$(grep -c -F "Player Authorized" "$work/host.log" || true)"
  if [[ "$authorised" -ne 3 ]]; then
    echo "lan-session: the host authorised $authorised characters, expected 3" >&2
    status=1
  fi
fi
if [[ "$status" -ne 0 ]]; then
  for log in "${logs[@]}"; do
    echo "---- $log" >&2
    grep -v "Starting match\.\." "$work/$log.log" >&2 || true
  done
fi
exit "$status"
