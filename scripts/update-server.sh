#!/usr/bin/env bash
# The update service of the demo and the tests: nginx from Debian serving
# ROOT on a free 127.0.0.1 port, with its configuration, logs and temporary
# files in WORK. Prints "listening port=N" once nginx accepts connections and
# runs until it gets SIGTERM or SIGINT, which stop nginx too.
#   scripts/update-server.sh ROOT WORK
set -u
if [ $# -ne 2 ]; then
  echo "usage: $0 ROOT WORK" >&2
  exit 2
fi
root="$(cd "$1" && pwd)" || exit 2
mkdir -p "$2" || exit 2
work="$(cd "$2" && pwd)"
nginx="$(command -v nginx || true)"
[ -n "$nginx" ] || nginx=/usr/sbin/nginx
if [ ! -x "$nginx" ]; then
  echo "update-server: nginx is not installed (scripts/deps.sh installs it)" >&2
  exit 1
fi

port_answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

for _ in $(seq 30); do
  port=$(( 20000 + (RANDOM * 32768 + RANDOM) % 40000 ))
  port_answers "$port" && continue
  # One process, in the foreground and without changing user: the files it
  # serves belong to whoever runs this script.
  cat >"$work/nginx.conf" <<CONF
daemon off;
master_process off;
worker_processes 1;
pid $work/nginx.pid;
error_log $work/error.log warn;
events { worker_connections 64; }
http {
  access_log $work/access.log;
  client_body_temp_path $work/body;
  types { text/xml xml; application/zip zip; }
  default_type application/octet-stream;
  server {
    listen 127.0.0.1:$port;
    root $root;
  }
}
CONF
  "$nginx" -e "$work/error.log" -p "$work/" -c "$work/nginx.conf" &
  pid=$!
  for _ in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || break
    if port_answers "$port"; then
      trap 'kill -TERM "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; exit 0' TERM INT
      echo "listening port=$port"
      wait "$pid"
      exit 0
    fi
    sleep 0.05
  done
  kill -TERM "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
done
echo "update-server: nginx did not start" >&2
cat "$work/error.log" >&2 2>/dev/null
exit 1
