#!/usr/bin/env bash
# shellcheck disable=SC2034,SC2154  # $work and $sim come from the caller; sim_pty goes to it
# Sourced by scripts/windows-test.sh: a Wine prefix with the installed programs, its COM port on
# the board simulator, and the simulator itself. Needs $work (the smoke's folder) and $sim (the
# Linux vimbo_sim) set by the caller.

# Runs a command with the given Wine prefix, under a time limit.
in_wine() {
    local prefix=$1 limit=$2
    shift 2
    WINEPREFIX=$prefix timeout "$limit" "$@"
}

# A fresh prefix with the setup installed silently, and the fonts a Windows machine has:
# Tahoma (Wine ships it in its own fonts folder, which the prefix does not search) for the
# dialogs and the buttons, and Courier New, Arial and Times New Roman as their Liberation
# metric twins (Debian's fonts-liberation); without them everything draws in a serif face.
# Wine's bold Tahoma is left out: drawn large under Wine, some of its letters came out
# mangled (the GSM check's verdict), while Wine's emboldened regular Tahoma draws them well.
fresh_prefix_with_setup() {
    local prefix=$1 setup=$2
    rm -rf "$prefix"
    in_wine "$prefix" 120 wineboot -i >/dev/null 2>&1 || true
    in_wine "$prefix" 120 wine "$setup" /S
    cp /usr/share/wine/fonts/tahoma.ttf "$prefix/drive_c/windows/Fonts/"
    local key='HKCU\Software\Wine\Fonts\Replacements' font
    for font in "Courier New=Liberation Mono" "Arial=Liberation Sans" \
                "Times New Roman=Liberation Serif"; do
        in_wine "$prefix" 60 wine reg add "$key" /v "${font%%=*}" /t REG_SZ /d "${font#*=}" /f \
            >/dev/null
    done
    WINEPREFIX=$prefix wineserver -w
}

# Maps Wine's COM<n> for each n given to a fixed path (the simulator's comN link, which each
# simulator run and each replug points at its new pseudo-terminal). Wine's mount manager makes
# dosdevices/com<n> from HKLM\Software\Wine\Ports when a session starts, and may do so after
# a program has already opened the port (then the old /dev/ttyS<n-1> answers "Invalid
# function"): a session is started first and kept for the rest of the smoke (wineserver -p),
# and the links checked. Called once: the kept session never ends.
map_com_ports() {
    local prefix=$1 target=$2 n
    shift 2
    for n in "$@"; do
        in_wine "$prefix" 60 wine reg add 'HKLM\Software\Wine\Ports' /v "COM$n" /t REG_SZ \
            /d "$target" /f >/dev/null
    done
    WINEPREFIX=$prefix wineserver -w
    WINEPREFIX=$prefix wineserver -p >/dev/null 2>&1
    in_wine "$prefix" 60 wine cmd /c exit >/dev/null 2>&1 || true
    local mapped=0
    for n in "$@"; do
        local link=$prefix/dosdevices/com$n
        for _ in $(seq 50); do
            [ "$(readlink "$link")" = "$target" ] && break
            sleep 0.2
        done
        echo "Wine's COM$n: $(readlink "$link")"
        [ "$(readlink "$link")" = "$target" ] || mapped=1
    done
    return $mapped
}

# The simulator on COM<n>, linked as $work/sim/com<n>; its control commands come through a
# pipe (sim_command). Sets sim_pid and sim_pty.
sim_pid=""
sim_start() {
    local n=$1 log=$2
    shift 2
    mkdir -p "$work/sim"
    rm -f "$log" "$work/sim/control"
    mkfifo "$work/sim/control"
    "$sim" --dir "$work/sim" --port "$n" --quiet-lines "$@" < "$work/sim/control" > "$log" 2>&1 &
    sim_pid=$!
    exec 7>"$work/sim/control"
    sim_log=$log
    wait_for_line "$log" '^READY ' 10 || { echo "the simulator did not start" >&2; cat "$log" >&2; return 1; }
    sim_pty=$(sed -n 's/^READY //p' "$log" | tail -1)
}

# Sends one control command and waits (at most 10 s) for its "ok".
sim_command() {
    local before
    before=$(grep -c -x ok "$sim_log" || true)
    echo "$1" >&7
    for _ in $(seq 50); do
        [ "$(grep -c -x ok "$sim_log" || true)" -gt "$before" ] && return 0
        sleep 0.2
    done
    echo "the simulator did not take '$1'" >&2
    return 1
}

sim_stop() {
    if [ -n "$sim_pid" ]; then
        exec 7>&-
        kill "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
        sim_pid=""
    fi
}

# Waits until a file has a line matching the extended regex, at most the given seconds.
wait_for_line() {
    local file=$1 pattern=$2 limit=$3
    local tries=$((limit * 5))
    while [ "$tries" -gt 0 ]; do
        grep -a -q -E "$pattern" "$file" 2>/dev/null && return 0
        sleep 0.2
        tries=$((tries - 1))
    done
    return 1
}
