#!/usr/bin/env bash
# Sourced by the Windows scripts.
# `phase NAME` ends the phase before it with its time and starts the next; `phase done` ends
# the last and prints the whole run's time.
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

# The prebuilt Qt for Windows and its sources: the shared folder beside the checkout (as CI
# lays it out), else the one beside the developers' work trees.
toolchains_dir() {
    local here=$1
    if [ -d "$here/../shared/toolchains" ]; then
        (cd "$here/../shared/toolchains" && pwd)
    else
        echo /work/shared/toolchains
    fi
}

# Installs the Debian packages named (none: nothing to do); needs root.
install_needed() {
    [ $# -gt 0 ] || return 0
    if [ "$(id -u)" != 0 ]; then
        echo "missing Debian packages: $* (run as root, or apt-get install them)" >&2
        exit 1
    fi
    phase "installing $*"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@"
}
