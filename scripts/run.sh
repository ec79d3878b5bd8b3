#!/usr/bin/env bash
# Installs what is missing, builds, starts the demo world on a free loopback
# port and the client pointed at it, with the world's sound pack server as the
# client's sound pack server. Closing the client stops the world.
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

build/tools/demo/vellmoor-demo --port 0 --http-port 0 --log "$demo_log" >"$run_dir/demo.out" &
demo_pid=$!

# The world's first line names its port, "listening on 127.0.0.1:PORT"; the
# second its sound pack server, "sound pack on http://127.0.0.1:PORT/soundpack/".
port=""
http_port=""
for _ in $(seq 1 300); do
  line=$(head -n 1 "$run_dir/demo.out" 2>/dev/null || true)
  http_line=$(sed -n 2p "$run_dir/demo.out" 2>/dev/null || true)
  case "$line" in
    "listening on "*) port=${line##*:} ;;
  esac
  case "$http_line" in
    "sound pack on http://"*) http_port=${http_line##*:}; http_port=${http_port%%/*} ;;
  esac
  [ -n "$port" ] && [ -n "$http_port" ] && break
  kill -0 "$demo_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$port" ] || [ -z "$http_port" ]; then
  echo "The demo world did not start; its log:" >&2
  cat "$demo_log" >&2 2>/dev/null || true
  exit 1
fi
echo "Demo world listening on 127.0.0.1:$port, sound pack on port $http_port (log: $demo_log)"

# The demo pack goes where the client looks for it, for files still missing
# there (the client's own updater fetches the rest). The folder follows the
# client's rules for its configuration directory.
config_dir=""
if [ -n "${APPDATA:-}" ]; then config_dir=$APPDATA/Vellmoor
elif [ -n "${USERPROFILE:-}" ]; then config_dir=$USERPROFILE/AppData/Roaming/Vellmoor
elif [ "${XDG_CONFIG_HOME:-}" != "${XDG_CONFIG_HOME#/}" ]; then config_dir=$XDG_CONFIG_HOME/Vellmoor
elif [ -n "${HOME:-}" ]; then config_dir=$HOME/.config/Vellmoor
fi
if [ -n "$config_dir" ] && [ -d build/tools/demo/soundpack ]; then
  (umask 077 && mkdir -p "$config_dir/soundpack" && cp -Rn build/tools/demo/soundpack/. "$config_dir/soundpack/")
fi

status=0
build/app/vellmoor --server "127.0.0.1:$port" --soundpack-server "127.0.0.1:$http_port" "$@" || status=$?
exit "$status"
