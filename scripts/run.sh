#!/usr/bin/env bash
# Installs what is missing, builds, starts the demo world on a free loopback
# port and the client pointed at it. Closing the client stops the world.
#
#   scripts/run.sh                      demo world and client
#   scripts/run.sh --server HOST[:PORT] the client alone, against that server
#
# Other arguments go to the client. The demo world's log is build/vellmoor-demo.log.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build

for arg in "$@"; do
  case "$arg" in
    --server | --server=*) exec build/app/vellmoor "$@" ;;
  esac
done

run_dir=$(mktemp -d "${TMPDIR:-/tmp}/vellmoor-demo.XXXXXX")
demo_log=build/vellmoor-demo.log
demo_pid=""

stop_demo() {
  if [ -n "$demo_pid" ] && kill -0 "$demo_pid" 2>/dev/null; then
    kill -TERM "$demo_pid" 2>/dev/null || true
    wait "$demo_pid" 2>/dev/null || true
  fi
  rm -rf "$run_dir"
}
trap stop_demo EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

build/tools/demo/vellmoor-demo --port 0 --log "$demo_log" >"$run_dir/demo.out" &
demo_pid=$!

# The world's first line names its port: "listening on 127.0.0.1:PORT".
port=""
for _ in $(seq 1 300); do
  line=$(head -n 1 "$run_dir/demo.out" 2>/dev/null || true)
  case "$line" in
    "listening on "*) port=${line##*:}; break ;;
  esac
  kill -0 "$demo_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "The demo world did not start; its log:" >&2
  cat "$demo_log" >&2 2>/dev/null || true
  exit 1
fi
echo "Demo world listening on 127.0.0.1:$port (log: $demo_log)"

status=0
build/app/vellmoor --server "127.0.0.1:$port" "$@" || status=$?
exit "$status"
