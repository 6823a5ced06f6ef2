#!/usr/bin/env bash
# A load run: a headless host of the test level (or --level N) with B bots and K joined headless
# clients that walk about, for S seconds; each writes a match report, and the key figures are
# printed at the end. Without clients the host runs at a fixed frame time as fast as the machine
# allows; with them every program runs in real time (clients are players), and the host's frame
# cost against the frame time says how far it is from its limit.
#   scripts/load-run.sh [--bots B] [--clients K] [--seconds S] [--frame-time DT] [--level N]
#                       [--corvel PATH] [--keep DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
bots=0 clients=2 seconds=60 frame=0.0166667 level=3 corvel="build/apps/corvel" keep=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --bots) bots="$2"; shift 2 ;;
    --clients) clients="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --frame-time) frame="$2"; shift 2 ;;
    --level) level="$2"; shift 2 ;;
    --corvel) corvel="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    -h|--help) sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "load-run: unknown option $1 (--help lists them)" >&2; exit 2 ;;
  esac
done
[[ -x "$corvel" ]] || { echo "load-run: no game program at $corvel (./run build makes it)" >&2; exit 2; }
source scripts/session-common.sh load

# Clients get a little longer than the host, so they are still there when it ends the match.
pace=()
[[ "$clients" -eq 0 ]] && pace=(--frame-time "$frame")
# With clients, the host's seconds include the lobby's wait for them.
host_seconds="$seconds"
[[ "$clients" -gt 0 ]] && host_seconds="$(awk -v s="$seconds" 'BEGIN { print s + 5 }')"
"$corvel" --headless --host --level "$level" --port 0 --bots "$bots" --bot-max "$bots" --players $((clients + 1)) "${pace[@]}" \
  --max-players $((clients + 1 > 8 ? clients + 1 : 8)) --connections-per-address $((clients + 1 > 8 ? clients + 1 : 8)) \
  --seconds "$host_seconds" --report "$work/host.json" --data-dir "$work/host" >"$work/host.log" 2>&1 &
host_pid=$!
pids+=("$host_pid")
port=""
for _ in $(seq 100); do
  port="$(sed -n 's/.*net: listening on [^:]*:\([0-9][0-9]*\).*/\1/p' "$work/host.log" | head -n1)"
  [[ -n "$port" ]] && break
  kill -0 "$host_pid" 2>/dev/null || break
  sleep 0.1
done
[[ -n "$port" ]] || { echo "load-run: the host did not start:" >&2; cat "$work/host.log" >&2; exit 1; }
for i in $(seq "$clients"); do
  "$corvel" --headless --join "127.0.0.1:$port" --name "Walker$i" --ready --wander \
    --seconds "$(awk -v s="$host_seconds" 'BEGIN { print s + 5 }')" --report "$work/client$i.json" \
    --data-dir "$work/client$i" --log-level warning >"$work/client$i.log" 2>&1 &
  pids+=("$!")
  sleep 0.1  # players arrive one after another, not in one burst of handshakes
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
pids=()

python3 - "$work" "$clients" "$bots" "$frame" <<'PY'
import json, sys
work, clients, bots, frame = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
host = json.load(open(f"{work}/host.json"))
alive = [s["alive"] for s in host["charactersAlive"]]
print(f"host: {host['simulatedSeconds']:.1f} s simulated in {host['wallSeconds']:.1f} s "
      f"({host['speedOverRealTime']:.1f}x real time), {host['frames']} frames, "
      f"frame ms mean {host['frameMs']['mean']:.3f} p50 {host['frameMs']['p50']:.3f} "
      f"p99 {host['frameMs']['p99']:.3f} max {host['frameMs']['max']:.3f}; "
      f"{1000 * frame / max(host['frameMs']['mean'], 1e-6):.0f}x the frame rate's budget")
print(f"host: {bots} bots, {clients} clients, characters alive {min(alive, default=0)}..{max(alive, default=0)}, "
      f"kills {host['kills']}, deaths {host['deaths']}")
for i in range(1, clients + 1):
    c = json.load(open(f"{work}/client{i}.json"))
    wire = c.get("wire") or {}
    conn = (c.get("connections") or [{}])[0]
    kinds = ", ".join(f"{k} {v['bytes']}" for k, v in sorted(conn.get("receivedByKind", {}).items(),
                                                          key=lambda kv: -kv[1]["bytes"])[:4])
    print(f"client{i}: connected {c['connectedSeconds']:.0f} of {c['simulatedSeconds']:.0f} s; down {wire.get('bytesReceivedPerSecond', 0):.0f} B/s on the wire, "
          f"{conn.get('receivedBytesPerSecond', 0):.0f} B/s of messages ({kinds})")
PY
if [[ -n "$keep" ]]; then mkdir -p "$keep" && cp "$work"/*.json "$work"/*.log "$keep"/; fi
exit "$status"
