#!/usr/bin/env bash
# Sourced by the Windows scripts: `phase NAME` ends the phase before it with its time and
# starts the next; `phase done` ends the last and prints the whole run's time.
start=$(date +%s)
phase_start=$start
phase_name=""
phase() {
    local now
    now=$(date +%s)
    [ -n "$phase_name" ] && echo "== $phase_name: $(( now - phase_start )) s"
    phase_start=$now
    phase_name=$1
    [ "$1" = done ] && echo "== total: $(( now - start )) s" || echo "== $1"
}
