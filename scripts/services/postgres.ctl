#!/usr/bin/env bash
# Stops or starts again the server that postgres.start started under WORK, on the same port:
# tests of a store that goes out of reach and comes back. "stop" ends it at once, as an outage
# would (connections dropped, no goodbye); "start" waits until it takes connections.
# Usage: postgres.ctl WORK stop|start
set -euo pipefail
work=${1:?usage: postgres.ctl WORK stop|start}
action=${2:?usage: postgres.ctl WORK stop|start}
dir="$(cd "$work" && pwd)/postgres"
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
as_server=()
if [[ $(id -u) -eq 0 ]]; then
  as_server=(runuser -u postgres --)
fi
cd /tmp
case "$action" in
  stop)
    "${as_server[@]}" "$pgbin/pg_ctl" -D "$dir/data" -m immediate -w -t 30 stop >/dev/null ;;
  start)
    "${as_server[@]}" "$pgbin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
      -o "-p $(cat "$dir/port")" start >/dev/null ;;
  *)
    echo "postgres.ctl: unknown action $action (stop or start)" >&2
    exit 2 ;;
esac
