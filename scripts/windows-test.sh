#!/bin/bash
# Tests the Windows build under Wine on this Debian 12 machine:
#   1. builds the programs, the packages and the test suite with scripts/windows-build.sh --tests,
#   2. runs the tests that need no pseudo-terminal on Qt's offscreen platform under Wine,
#   3. the smoke: installs vimbo-<version>-win64-setup.exe silently in a fresh Wine prefix,
#      maps Wine's COM1 to the board simulator's pseudo-terminal, reads the board's EEPROM
#      with the installed vimbo-cli.exe and compares the backup with what the Linux vimbo-cli
#      reads from the same simulator, then uninstalls silently.
#
#   scripts/windows-test.sh [--no-suite] [--no-smoke]
#
# Everything goes under build/win64: the Windows build itself, linux/ (the simulator and
# vimbo-cli for Linux), wine-tests/ and wine-smoke/ (Wine prefixes), smoke/ (the backups),
# suite-fonts/ (the suite's fonts), windows-tests.log. Environment: VIMBO_JOBS (parallel
# compile jobs, default 1), VIMBO_LINUX_BIN (a Linux build's bin folder with vimbo_sim and
# vimbo-cli; default: built here).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
out=$here/build/win64
# Fonts for the suite's window (see the suite's run below).
liberation=/usr/share/fonts/truetype/liberation
jobs=${VIMBO_JOBS:-1}
suite=1
smoke=1
for arg in "$@"; do
    case $arg in
        --no-suite) suite=0 ;;
        --no-smoke) smoke=0 ;;
        *) echo "unknown option $arg" >&2; exit 2 ;;
    esac
done

# Each phase's time, and the whole run's, on stdout.
source "$here/scripts/windows-common.sh"

# --- what the tests need from Debian --------------------------------------------------------
need=()
command -v wine >/dev/null || need+=(wine64)
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix)
[ -f "$liberation/LiberationMono-Regular.ttf" ] || need+=(fonts-liberation)
install_needed "${need[@]}"

# The programs, the packages (for the smoke) and the suite (for the suite's run).
build_flags=()
[ "$suite" = 1 ] && build_flags+=(--tests)
[ "$smoke" = 1 ] || build_flags+=(--no-package)
"$here/scripts/windows-build.sh" "${build_flags[@]}"

export WINEDEBUG=-all
# No Mono or Gecko prompts in a fresh prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY

# Runs a command with the given Wine prefix, under a time limit.
in_wine() {
    local prefix=$1 limit=$2
    shift 2
    WINEPREFIX=$prefix timeout "$limit" "$@"
}

result=0

# --- the suite --------------------------------------------------------------------------------
if [ "$suite" = 1 ]; then
    phase "the suite under Wine (no pseudo-terminal tests)"
    prefix=$out/wine-tests
    [ -d "$prefix" ] || in_wine "$prefix" 120 wineboot -i >/dev/null 2>&1 || true
    # Qt's offscreen platform on Windows finds fonts only in QT_QPA_FONTDIR, and Wine has no
    # Courier New, the window's fixed font. Liberation Mono is its metric twin, Liberation Sans
    # Arial's. A family the folder lacks is matched with the folder's first family by name, so
    # Mono must come first: nothing else goes in the folder. Wine hands no QT_* variable to a
    # Windows program, but WINEQT_* on as QT_*; the folder is given as a Windows path.
    fonts=$out/suite-fonts
    rm -rf "$fonts"
    mkdir -p "$fonts"
    ln -s "$liberation/LiberationMono-Regular.ttf" "$liberation/LiberationSans-Regular.ttf" \
        "$fonts/"
    WINEQT_QPA_FONTDIR=$(in_wine "$prefix" 60 winepath -w "$fonts" | tr -d '\r')
    export WINEQT_QPA_FONTDIR
    # The pseudo-terminal tests drive the Linux simulator through a comN link: not here.
    filter='-*_pty_test.*:Pty_foundation.*'
    log=$out/windows-tests.log
    set +e
    (cd "$out/bin" && in_wine "$prefix" 1800 wine ./vimbo_tests.exe -platform offscreen \
        --gtest_filter="$filter") > "$log" 2>&1
    suite_rc=$?
    set -e
    sed -i 's/\r$//' "$log"  # Wine's console ends lines with CR LF
    echo "exit code $suite_rc; log $log"
    # The totals, then each failed and skipped test once.
    grep -E '^\[==========\] .* ran|^\[  PASSED  \]|^\[  (SKIPPED |FAILED  )\] [0-9]+ test' \
        "$log" || true
    grep -E '^\[  (FAILED  |SKIPPED )\] [A-Za-z_0-9]+\.[A-Za-z_0-9]+$' \
        "$log" | sort -u || true
    [ "$suite_rc" = 0 ] || result=1
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
fi

# --- the smoke: installer, COM1 on the simulator, a backup compared with Linux's -----------------
if [ "$smoke" = 1 ]; then
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/CMakeCache.txt")
    setup=$out/vimbo-$version-win64-setup.exe
    [ -f "$setup" ] || { echo "no $setup: run scripts/windows-build.sh first" >&2; exit 1; }

    linux_bin=${VIMBO_LINUX_BIN:-}
    if [ -z "$linux_bin" ]; then
        phase "the simulator and vimbo-cli for Linux"
        if [ ! -f "$out/linux/CMakeCache.txt" ]; then
            cmake -S "$here" -B "$out/linux" -G Ninja -DCMAKE_BUILD_TYPE=Release \
                -DVIMBO_BENCH=OFF >/dev/null
        fi
        nice -n 19 cmake --build "$out/linux" --parallel "$jobs" --target vimbo_sim vimbo-cli
        linux_bin=$out/linux/bin
    fi
    sim=$linux_bin/vimbo_sim
    linux_cli=$linux_bin/vimbo-cli

    work=$out/smoke
    rm -rf "$work"
    mkdir -p "$work/sim" "$work/linux"
    sim_pid=""
    stop_sim() {
        if [ -n "$sim_pid" ]; then
            kill "$sim_pid" 2>/dev/null || true
            wait "$sim_pid" 2>/dev/null || true
            sim_pid=""
        fi
    }
    trap 'stop_sim' EXIT
    # Starts the simulator for COM1 in $work/sim and waits for its READY line; sets sim_pid
    # and sim_pty (in this shell, so that stop_sim can stop it).
    start_sim() {
        local log=$1
        rm -f "$log"
        "$sim" --dir "$work/sim" --port 1 --quiet-lines < /dev/null > "$log" 2>&1 &
        sim_pid=$!
        for _ in $(seq 100); do
            grep -q '^READY ' "$log" 2>/dev/null && break
            sleep 0.1
        done
        grep -q '^READY ' "$log" || { echo "the simulator did not start" >&2; cat "$log" >&2; exit 1; }
        sim_pty=$(sed -n 's/^READY //p' "$log" | head -1)
    }

    phase "silent install in a fresh Wine prefix"
    prefix=$out/wine-smoke
    rm -rf "$prefix"
    in_wine "$prefix" 120 wineboot -i >/dev/null 2>&1 || true
    in_wine "$prefix" 120 wine "$setup" /S
    WINEPREFIX=$prefix wineserver -w
    installed=$prefix/drive_c/Vimbo
    ls "$installed"
    for f in vimbo.exe vimbo-cli.exe vimbo_info.txt Qt6Core.dll platforms/qwindows.dll \
             styles/qwindowsvistastyle.dll Uninstall.exe; do
        [ -f "$installed/$f" ] || { echo "not installed: C:\\Vimbo\\$f" >&2; result=1; }
    done
    echo "Start menu:"
    (cd "$prefix/drive_c" && find . -path '*Start Menu*' -name '*.lnk' | grep -i vimbo) \
        || { echo "no Start-menu entry" >&2; result=1; }

    phase "COM1 on the simulator's pty, read under Wine"
    start_sim "$work/sim-wine.log"
    pty=$sim_pty
    echo "simulator on $pty"
    in_wine "$prefix" 60 wine reg add 'HKLM\Software\Wine\Ports' /v COM1 /t REG_SZ /d "$pty" /f \
        >/dev/null
    WINEPREFIX=$prefix wineserver -w
    # Wine's mount manager remakes dosdevices/com1 from that key when a session starts, and
    # it may do so after the program has already opened COM1 (then the old /dev/ttyS0
    # answers "Invalid function"): a session is started first and kept, and the link checked.
    WINEPREFIX=$prefix wineserver -p 60 >/dev/null 2>&1
    in_wine "$prefix" 60 wine cmd /c exit >/dev/null 2>&1 || true
    for _ in $(seq 50); do
        [ "$(readlink "$prefix/dosdevices/com1")" = "$pty" ] && break
        sleep 0.2
    done
    echo "Wine's COM1: $(readlink "$prefix/dosdevices/com1")"
    # In a fresh prefix Wine's serial device may refuse the first opening ("Invalid
    # function") while its mount manager still sets COM1 up: a port not opened (exit code 3)
    # is tried again, up to three times, a second apart.
    for attempt in 1 2 3; do
        set +e
        (cd "$work" && in_wine "$prefix" 120 wine 'C:\Vimbo\vimbo-cli.exe' read --port 1 \
            --out 2418.eep -q) > "$work/wine-read.log" 2>&1
        wine_rc=$?
        set -e
        [ "$wine_rc" = 3 ] || break
        echo "attempt $attempt: $(cat "$work/wine-read.log")"
        sleep 1
    done
    cat "$work/wine-read.log"
    echo "vimbo-cli.exe exit code $wine_rc (124: stopped after 120 s)"
    # What went over the wire, from the session record of the run under Wine.
    echo "session record under Wine:"
    grep -a -v '< #[0-9A-F]\{34\}' "$work"/logs/*.log 2>/dev/null | head -20 || true
    echo "dump lines received under Wine: $(cat "$work"/logs/*.log 2>/dev/null | grep -a -c '< #[0-9A-F]\{34\}' || true)"
    stop_sim
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true

    phase "the same read on Linux"
    start_sim "$work/sim-linux.log"
    set +e
    (cd "$work/sim" && timeout 180 "$linux_cli" read --port 1 --out "$work/linux/2418.eep" -q) \
        > "$work/linux-read.log" 2>&1
    linux_rc=$?
    set -e
    cat "$work/linux-read.log"
    echo "Linux vimbo-cli exit code $linux_rc"
    stop_sim

    # Byte for byte, but for the dump date, which each system writes in its own locale's format.
    undated() { grep -a -v '^Dump date; ' "$1"; }
    if [ "$wine_rc" = 0 ] && [ "$linux_rc" = 0 ] && grep -aq '^Dump date; ' "$work/2418.eep" &&
        cmp <(undated "$work/2418.eep") <(undated "$work/linux/2418.eep"); then
        echo "SMOKE OK: the backup read under Wine equals the Linux one but for the dump date" \
            "($(stat -c %s "$work/2418.eep") bytes):"
        grep -a '^Dump date; ' "$work/2418.eep" "$work/linux/2418.eep"
    else
        echo "SMOKE FAILED: see $work" >&2
        result=1
    fi

    phase "silent uninstall"
    in_wine "$prefix" 120 wine 'C:\Vimbo\Uninstall.exe' /S || true
    WINEPREFIX=$prefix wineserver -w
    sleep 2
    if [ -f "$installed/vimbo.exe" ]; then
        echo "the uninstaller left C:\\Vimbo\\vimbo.exe" >&2
        result=1
    else
        echo "uninstalled"
    fi
fi

phase done
exit $result
