#!/usr/bin/env bash
# Flood benchmark of the real client: starts vellmoor-demo on a free loopback
# port, sending every connection a flood of coloured lines at once, and the
# vellmoor client under xvfb-run with a temporary APPDATA and
# VELLMOOR_PASS_STATS set, so the client times its main-loop passes, the
# storing of the game text, its repaints and the commands it sends. Prints
# the lines per second from the first to the last byte of text stored, the
# longest main-loop pass, the repaints per second during the flood and how
# long a command typed during the flood took to reach the world, against the
# targets (500,000 lines/s, no pass over 20 ms, at least 25 repaints a
# second, commands within 100 ms). A command "probe" is typed every 100 ms
# through the client's test control pipe; the world logs when each line
# arrived, on the same clock.
#
#   bench/flood/run.sh VELLMOOR VELLMOOR_DEMO [--lines N] [--stats-out FILE] [--speech SINK]
#
# --speech runs the client with speech on (a character whose settings say
# so), speaking to SINK (vellmoor-speech-sink, built with the benchmark), a
# stand-in speech service on a private socket; it prints what the service
# was given. It also prints the processor time the client used.
# --stats-out keeps the client's timing file (summary and one line per pass).
# It also prints the client's resident memory once the flood is stored; for a
# flood of more than 1,000 lines it runs a 1,000-line flood first, so that the
# growth per stored line is the difference over the difference in lines.
# Exit status: 0 when the flood was measured (targets met or not), 1 when it
# could not be.
set -uo pipefail

if [ $# -lt 2 ]; then
  sed -n '2,19p' "$0" >&2
  exit 1
fi
client=$1
demo=$2
shift 2
lines=200000
stats_out=""
speech_sink=""
while [ $# -gt 0 ]; do
  case "$1" in
    --lines) lines=${2:-}; shift 2 || shift ;;
    --stats-out) stats_out=${2:-}; shift 2 || shift ;;
    --speech) speech_sink=${2:-}; shift 2 || shift ;;
    *) echo "unknown argument '$1'" >&2; exit 1 ;;
  esac
done
case "$lines" in
  '' | *[!0-9]*) echo "--lines wants a number" >&2; exit 1 ;;
esac
if [ -n "$speech_sink" ] && [ ! -x "$speech_sink" ]; then
  echo "--speech wants the speech sink program" >&2
  exit 1
fi

target_lines_per_second=500000
target_longest_pass_us=20000
target_repaints_per_second=25
target_command_us=100000
start_timeout_s=30
flood_timeout_s=300

work=$(mktemp -d "${TMPDIR:-/tmp}/vellmoor-flood.XXXXXX")
demo_pid=""
client_group=""
speech_pid=""

stop_all() {
  # The client first (its xvfb-run then stops the X server), then the world.
  if [ -n "$client_group" ]; then
    local client_pid
    client_pid=$(cat "$work/client.pid" 2>/dev/null || true)
    [ -n "$client_pid" ] && kill -TERM "$client_pid" 2>/dev/null
    for _ in $(seq 1 100); do
      kill -0 "$client_group" 2>/dev/null || break
      sleep 0.1
    done
    # Whatever of the group is left (xvfb-run, its X server) goes now.
    kill -TERM -- "-$client_group" 2>/dev/null
    sleep 0.2
    kill -KILL -- "-$client_group" 2>/dev/null
    wait "$client_group" 2>/dev/null
    client_group=""
  fi
  if [ -n "$demo_pid" ]; then
    kill -TERM "$demo_pid" 2>/dev/null
    for _ in $(seq 1 50); do
      kill -0 "$demo_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$demo_pid" 2>/dev/null
    wait "$demo_pid" 2>/dev/null
    demo_pid=""
  fi
  # Last, so that it heard everything the client said; it prints its summary.
  if [ -n "$speech_pid" ]; then
    kill -TERM "$speech_pid" 2>/dev/null
    wait "$speech_pid" 2>/dev/null
    speech_pid=""
  fi
}
probe_pid=""
cleanup() {
  [ -n "$probe_pid" ] && kill "$probe_pid" 2>/dev/null
  stop_all
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

"$demo" --port 0 --flood-on-connect "$lines" --log "$work/demo.log" >"$work/demo.out" &
demo_pid=$!

# first_line_after FILE PID PREFIX: waits for the process to write a first
# line starting with PREFIX and prints the rest of it; prints nothing if the
# process ends or the time runs out first.
first_line_after() {
  local line
  for _ in $(seq 1 $((start_timeout_s * 10))); do
    line=$(head -n 1 "$1" 2>/dev/null || true)
    case "$line" in
      "$3"*) echo "${line#"$3"}"; return ;;
    esac
    kill -0 "$2" 2>/dev/null || return
    sleep 0.1
  done
}

port=$(first_line_after "$work/demo.out" "$demo_pid" "listening on ")
port=${port##*:}
if [ -z "$port" ]; then
  echo "flood: the demo world did not start" >&2
  cat "$work/demo.log" >&2 2>/dev/null
  exit 1
fi

mkdir -p "$work/appdata"
speech_env=()
if [ -n "$speech_sink" ]; then
  "$speech_sink" >"$work/speech.out" 2>&1 &
  speech_pid=$!
  address=$(first_line_after "$work/speech.out" "$speech_pid" "speech service on ")
  if [ -z "$address" ]; then
    echo "flood: the speech sink did not start" >&2
    cat "$work/speech.out" >&2 2>/dev/null
    exit 1
  fi
  speech_env=(SPEECHD_ADDRESS="$address")
  # The character the client starts with has speech on; a settings file
  # holds only the leaves it changes, the rest load with their defaults.
  mkdir -p "$work/appdata/Vellmoor/char_configs"
  printf '<?xml version="1.0" encoding="ISO-8859-1"?>\n<system_config_list>\n  <curr_config>Bench</curr_config>\n</system_config_list>\n' \
    >"$work/appdata/Vellmoor/vellmoor.cfg"
  printf '<single_config>\n  <name>Bench</name>\n  <speech_output>1</speech_output>\n</single_config>\n' \
    >"$work/appdata/Vellmoor/char_configs/Bench.cfg"
fi
stats="$work/pass_stats.txt"
control="$work/control"
mkfifo "$control" || exit 1
# Held open for reading and writing, so writes never block on the client.
exec 9<>"$control"
# Its own process group, so that everything xvfb-run starts can be stopped.
setsid env "${speech_env[@]}" APPDATA="$work/appdata" VELLMOOR_PASS_STATS="$stats" VELLMOOR_TEST_CONTROL="$control" GDK_SCALE=1 \
  xvfb-run -a -s "-screen 0 1280x1024x24" \
  sh -c 'echo $$ >"$1"; shift; exec "$@"' flood-client "$work/client.pid" "$client" --server "127.0.0.1:$port" \
  >"$work/client.out" 2>&1 &
client_group=$!

value() { awk -v key="$1" '$1 == key { print $2; exit }' "$stats" 2>/dev/null; }

# A probe command every 100 ms until the flood has been measured.
( while :; do echo "type probe" >&9; sleep 0.1; done ) &
probe_pid=$!

# The client writes its timing file once the text has been quiet for a second.
measured=0
for _ in $(seq 1 $((flood_timeout_s * 10))); do
  stored=$(value text_lines)
  if [ -n "$stored" ] && [ "$stored" -ge "$lines" ]; then
    measured=1
    break
  fi
  kill -0 "$client_group" 2>/dev/null || break
  sleep 0.1
done
kill "$probe_pid" 2>/dev/null
wait "$probe_pid" 2>/dev/null
resident_kb=""
cpu_ticks=""
main_thread_ns=""
client_pid=$(cat "$work/client.pid" 2>/dev/null || true)
if [ "$measured" = 1 ] && [ -n "$client_pid" ]; then
  resident_kb=$(awk '$1 == "VmRSS:" { print $2 }' "/proc/$client_pid/status" 2>/dev/null || true)
  # User and system time (fields 14 and 15, after the parenthesised name).
  cpu_ticks=$(sed 's/^.*) //' "/proc/$client_pid/stat" 2>/dev/null | awk '{ print $12 + $13 }')
  # The main thread's time on a processor, in nanoseconds: where the game
  # text is stored, drawn and spoken.
  main_thread_ns=$(awk '{ print $1 }' "/proc/$client_pid/task/$client_pid/schedstat" 2>/dev/null || true)
fi
# As written once the flood was stored (the client writes it again at exit).
if [ -f "$stats" ]; then cp "$stats" "$work/kept_stats.txt"; fi
stop_all
if [ -n "$stats_out" ] && [ -f "$stats" ]; then cp "$stats" "$stats_out"; fi
if [ "$measured" != 1 ]; then
  echo "flood: the client stopped or did not store $lines lines within ${flood_timeout_s}s (stored: $(value text_lines))" >&2
  tail -n 20 "$work/client.out" >&2 2>/dev/null
  exit 1
fi

awk -v n="$lines" -v stored="$(value text_lines)" -v bytes="$(value text_bytes)" \
  -v first="$(value first_text_us)" -v last="$(value last_text_us)" \
  -v longest="$(value window_longest_pass_us)" -v gap="$(value window_longest_gap_us)" \
  -v passes="$(value window_passes)" -v over="$(value window_passes_over_20ms)" -v any="$(value longest_pass_us)" \
  -v busy="$(value window_busy_us)" -v most="$(value window_most_lines_in_a_pass)" \
  -v paints="$(value window_repaints)" -v paint_gap="$(value window_longest_repaint_gap_us)" \
  -v target_rate="$target_lines_per_second" -v target_pass="$target_longest_pass_us" \
  -v target_paints="$target_repaints_per_second" '
BEGIN {
  seconds = (last - first) / 1e6
  rate = 0; megabytes = 0
  if (seconds > 0) { rate = n / seconds; megabytes = bytes / seconds / 1e6 }
  rate_verdict = "MISSED"; if (rate >= target_rate) rate_verdict = "met"
  pass_verdict = "MISSED"; if (longest <= target_pass) pass_verdict = "met"
  printf "flood: %d coloured lines requested, %d game text lines (%d bytes) stored by the client\n", n, stored, bytes
  printf "flood: first to last byte stored: %.3f s, %.0f flood lines/s, %.2f MB/s (target >= %d lines/s: %s)\n", seconds, rate, megabytes, target_rate, rate_verdict
  printf "flood: %d main-loop passes during the flood, longest %.1f ms, %d over 20 ms (target <= %.0f ms: %s)\n", passes, longest / 1000, over, target_pass / 1000, pass_verdict
  printf "flood: longest time between two pass starts during the flood %.1f ms; longest pass of the whole run %.1f ms\n", gap / 1000, any / 1000
  if (seconds > 0 && stored > 0)
    printf "flood: where the time went: passes busy %.0f%% of the flood, %.2f us of pass time per line, at most %d lines in one pass\n", 100 * busy / (last - first), busy / stored, most
  if (seconds > 0) {
    paint_verdict = "MISSED"; if (paints / seconds >= target_paints) paint_verdict = "met"
    printf "flood: %d repaints of the main display during the flood, %.1f a second, longest without one %.1f ms (target >= %d a second: %s)\n", paints, paints / seconds, paint_gap / 1000, target_paints, paint_verdict
  }
}'
if [ -n "$cpu_ticks" ]; then
  awk -v ticks="$cpu_ticks" -v hz="$(getconf CLK_TCK)" -v main="$main_thread_ns" 'BEGIN {
    printf "flood: client processor time from start to the flood stored: %.2f s, of which the main thread %.3f s\n", ticks / hz, main / 1e9
  }'
fi
[ -n "$speech_sink" ] && cat "$work/speech.out" | sed -n '2,$p'
# Commands sent during the flood, paired in order with the lines the world
# received (the probes are the only lines a flood connection sends).
{ awk '$1 == "command_us" { print "sent", $2 }' "$work/kept_stats.txt" 2>/dev/null
  sed -n 's/.*line of [0-9]* bytes received at \([0-9]*\) us.*/received \1/p' "$work/demo.log" 2>/dev/null; } |
  awk -v first="$(value first_text_us)" -v last="$(value last_text_us)" -v target="$target_command_us" '
    $1 == "sent" { sent[++s] = $2 }
    $1 == "received" { got[++r] = $2 }
    END {
      n = 0; worst = 0; total = 0
      for (i = 1; i <= s && i <= r; ++i) {
        if (sent[i] < first || sent[i] > last) continue
        d = got[i] - sent[i]; ++n; total += d; if (d > worst) worst = d
      }
      if (n == 0) { printf "flood: no command was sent during the flood\n"; exit }
      verdict = "MISSED"; if (worst <= target) verdict = "met"
      printf "flood: %d commands typed during the flood reached the world after %.1f ms on average, %.1f ms at most (target <= %.0f ms: %s)\n", n, total / n / 1000, worst / 1000, target / 1000, verdict
    }'
[ -n "$resident_kb" ] || exit 0
echo "flood: client resident memory with the flood stored: $resident_kb kB"
# The client's own account of its memory when it wrote the timing file, one
# "memory_PART BYTES" line per part.
memory_lines=$(grep '^memory_' "$work/kept_stats.txt" 2>/dev/null || true)
if [ -n "$memory_lines" ]; then
  echo "$memory_lines" | awk '{ printf "flood: memory %s %d\n", substr($1, 8), $2 }'
fi
if [ "$lines" -gt 1000 ]; then
  small_out=$("$0" "$client" "$demo" --lines 1000 ${speech_sink:+--speech "$speech_sink"})
  small_kb=$(echo "$small_out" | awk '/resident memory with the flood stored/ { print $(NF - 1) }')
  small_main_s=$(echo "$small_out" | awk '/client processor time/ { print $(NF - 1) }')
  if [ -n "$main_thread_ns" ] && [ -n "$small_main_s" ]; then
    # Start-up and connection cost the same in both runs: the difference is the flood's.
    awk -v big="$main_thread_ns" -v small="$small_main_s" -v n="$lines" 'BEGIN {
      printf "flood: main thread processor time for the flood beyond a 1,000-line one: %.3f s, %.2f us per line\n", big / 1e9 - small, (big / 1e9 - small) * 1e6 / (n - 1000)
    }'
  fi
  if [ -n "$small_kb" ]; then
    awk -v big="$resident_kb" -v small="$small_kb" -v n="$lines" 'BEGIN {
      printf "flood: a 1,000-line flood leaves %d kB resident; growth %.0f bytes per stored line (target <= 160)\n", small, (big - small) * 1024 / (n - 1000)
    }'
  fi
  if [ -n "$memory_lines" ]; then
    # Growth of each part over the lines beyond the small flood's 1,000.
    { echo "$small_out" | awk '$1 == "flood:" && $2 == "memory" { print "small", $3, $4 }'
      echo "$memory_lines" | awk '{ print "big", substr($1, 8), $2 }'; } |
      awk -v n="$lines" '
        $1 == "small" { small[$2] = $3 }
        $1 == "big" { big[$2] = $3; order[++count] = $2 }
        END {
          printf "flood: growth per stored line by part (bytes):"
          for (i = 1; i <= count; ++i) {
            name = order[i]
            if (name in small) printf " %s %.1f", name, (big[name] - small[name]) / (n - 1000)
          }
          printf "\n"
        }'
  fi
fi
