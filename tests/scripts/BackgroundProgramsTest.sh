#!/usr/bin/env bash
# A program scripts/run starts in the background (the game server, a LAN host, the store's stand-ins) ends with the
# script even when the script is killed outright: a stand-in script starts a stub program the way scripts/run does,
# the test kills the script with SIGKILL (no trap runs) and lists the processes it started until the stub is gone.
# Usage: BackgroundProgramsTest.sh REPOSITORY WORK_FOLDER
set -euo pipefail
repository=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
printf '#!/bin/sh\necho "[mp] session host port 4242"\nexec sleep 300\n' >"$work/stub-program"
chmod +x "$work/stub-program"

bash -c 'source "$1/scripts/background-programs.sh"
         start_background "$2/stub.log" "$2/stub-program"
         echo "$background_pid" >"$2/stub.pid"
         while true; do sleep 1; done' run-script "$repository" "$work" &
script_pid=$!
for _ in $(seq 1 100); do
    if [ -s "$work/stub.pid" ] && grep -q "session host port" "$work/stub.log" 2>/dev/null; then break; fi
    sleep 0.05
done
stub_pid=$(cat "$work/stub.pid" 2>/dev/null || true)
if [ -z "$stub_pid" ] || ! kill -0 "$stub_pid" 2>/dev/null; then
    echo "the stub program did not start" >&2
    kill -9 "$script_pid" 2>/dev/null || true
    exit 1
fi
echo "started: script $script_pid, program $stub_pid"
ps -o pid=,ppid=,args= -p "$script_pid,$stub_pid" || true

kill -9 "$script_pid"
wait "$script_pid" 2>/dev/null || true
for _ in $(seq 1 100); do
    if ! kill -0 "$stub_pid" 2>/dev/null; then
        echo "after the script's SIGKILL: the program $stub_pid has ended"
        exit 0
    fi
    sleep 0.05
done
echo "after the script's SIGKILL the program still runs:" >&2
ps -o pid=,ppid=,args= -p "$stub_pid" >&2 || true
kill "$stub_pid" 2>/dev/null || true
exit 1
