#!/bin/bash
# Runs a command beside Debian's nginx, started from a temporary folder on free loopback ports and
# stopped afterwards (never the system's service). Two servers share one root: one compresses as
# docs/publishing.md says, one keeps nginx's defaults (no compression for HTTP/1.0).
#   usage: with_nginx.sh COMMAND [ARGS...]
# The command gets JV_NGINX_PORT (compressing), JV_NGINX_PLAIN_PORT and JV_NGINX_DIR (the folder:
# www/ is the root, access.log has one line per request: status, bytes sent, body bytes sent,
# Content-Encoding).
set -u
if ! command -v nginx >/dev/null 2>&1; then
  echo "nginx is not installed: nothing to run against" >&2
  exit 1
fi
work=$(mktemp -d)
nginx_pid=
cleanup() {
  if [ -n "$nginx_pid" ]; then
    kill "$nginx_pid" 2>/dev/null
    wait "$nginx_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/www/kest" "$work/temp"

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# A port found free may be taken before nginx binds it: try again with others.
for attempt in 1 2 3 4 5; do
  port=$(free_port) plain=$(free_port)
  [ "$port" = "$plain" ] && continue
  cat >"$work/nginx.conf" <<EOF
daemon off; master_process off; worker_processes 1;
pid $work/nginx.pid; error_log $work/error.log;
events { worker_connections 64; }
http {
  include /etc/nginx/mime.types;
  client_body_temp_path $work/temp/body; proxy_temp_path $work/temp/proxy;
  fastcgi_temp_path $work/temp/fastcgi; uwsgi_temp_path $work/temp/uwsgi; scgi_temp_path $work/temp/scgi;
  log_format wire '\$status \$bytes_sent \$body_bytes_sent \$sent_http_content_encoding';
  access_log $work/access.log wire;
  root $work/www;
  server {
    listen 127.0.0.1:$port;
    gzip on;
    gzip_http_version 1.0;
    gzip_vary on;
  }
  server {
    listen 127.0.0.1:$plain;
  }
}
EOF
  nginx -p "$work" -c "$work/nginx.conf" &
  nginx_pid=$!
  deadline=$((SECONDS + 20))
  while [ $SECONDS -lt $deadline ] && kill -0 "$nginx_pid" 2>/dev/null; do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && (exec 3<>"/dev/tcp/127.0.0.1/$plain") 2>/dev/null; then
      break
    fi
    sleep 0.1
  done
  if kill -0 "$nginx_pid" 2>/dev/null; then
    break
  fi
  wait "$nginx_pid" 2>/dev/null
  nginx_pid=
done
if [ -z "$nginx_pid" ]; then
  echo "nginx did not start:" >&2
  cat "$work/error.log" >&2
  exit 1
fi
# The probes above are in the log: start it afresh.
: >"$work/access.log"
JV_NGINX_PORT=$port JV_NGINX_PLAIN_PORT=$plain JV_NGINX_DIR=$work "$@"
