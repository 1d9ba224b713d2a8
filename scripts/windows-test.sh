#!/bin/bash
# Tests the Windows build under Wine on this Debian 12 machine:
#   1. builds the programs, the packages and the test suite with scripts/windows-build.sh --tests,
#   2. runs the tests that need no pseudo-terminal on Qt's offscreen platform under Wine,
#   3. the smoke: installs vimbo-<version>-win64-setup.exe silently in a fresh Wine prefix,
#      maps Wine's COM1 to the board simulator's pseudo-terminal, reads the board's EEPROM
#      with the installed vimbo-cli.exe (through COM3, and through COM 5 whose port file
#      com5-port.txt names COM23, mapped to the same simulator) and compares the backups with
#      what the Linux vimbo-cli reads from the same simulator, drives the installed window,
#      then uninstalls silently.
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
if [ "$smoke" = 1 ]; then
    command -v Xvfb >/dev/null || need+=(xvfb)
    command -v xdotool >/dev/null || need+=(xdotool)
fi
install_needed "${need[@]}"

result=0

# The programs, the packages (for the smoke) and the suite (for the suite's run).
build_flags=()
[ "$suite" = 1 ] && build_flags+=(--tests)
[ "$smoke" = 1 ] || build_flags+=(--no-package)
"$here/scripts/windows-build.sh" "${build_flags[@]}"

# --- the programs' hardening ---------------------------------------------------------------------
# ASLR with 64-bit addresses and DEP in each executable's header, and the stack protector (its
# check comes from libssp-0.dll): a build without them fails here. Fortify leaves a mark
# (a __*_chk import) only where a checked call's size is unknown at compile time, so its
# flag is looked for in every compile line instead.
phase "hardening of the executables (objdump -p)"
unhardened=$(grep '"command"' "$out/compile_commands.json" | grep -c -v -E \
    -- '-D_FORTIFY_SOURCE=2 .*-fstack-protector-strong |-fstack-protector-strong .*-D_FORTIFY_SOURCE=2 ' || true)
if [ "$unhardened" != 0 ]; then
    echo "$unhardened sources compiled without -D_FORTIFY_SOURCE=2 -fstack-protector-strong" >&2
    result=1
fi
for exe in "$out"/bin/*.exe; do
    headers=$(x86_64-w64-mingw32-objdump -p "$exe")
    missing=()
    for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
        grep -q -E "^[[:space:]]+$flag\$" <<<"$headers" || missing+=("$flag")
    done
    grep -q 'DLL Name: libssp-0.dll' <<<"$headers" || missing+=("libssp-0.dll (stack protector)")
    grep -q -E '[[:space:]]__stack_chk_fail$' <<<"$headers" || missing+=(__stack_chk_fail)
    grep -E '^DllCharacteristics' -A3 <<<"$headers" | sed "s|^|$(basename "$exe"): |"
    if [ ${#missing[@]} -gt 0 ]; then
        echo "$(basename "$exe") lacks: ${missing[*]}" >&2
        result=1
    fi
done

export WINEDEBUG=-all
# No Mono or Gecko prompts in a fresh prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY

# Wine prefixes, the simulator behind a COM port, the window driven on a virtual display.
source "$here/scripts/windows-wine.sh"
source "$here/scripts/windows-window-smoke.sh"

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

# --- the smoke: installer, COM3 on the simulator, backups compared with Linux's -------------------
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
    prefix=$out/wine-smoke
    trap 'sim_stop; WINEPREFIX=$prefix wineserver -k 2>/dev/null || true; xvfb_stop' EXIT
    # The window's screenshots go into docs/ when asked for (VIMBO_SMOKE_SCREENSHOTS=docs;
    # needs ImageMagick).
    shots=${VIMBO_SMOKE_SCREENSHOTS:-}
    [ -z "$shots" ] || shots=$(realpath "$shots")

    # The prefix's Wine session belongs to the X display from its start on.
    phase "silent install in a fresh Wine prefix on a virtual display"
    xvfb_start
    fresh_prefix_with_setup "$prefix" "$setup"
    installed=$prefix/drive_c/Vimbo
    ls "$installed"
    for f in vimbo.exe vimbo-cli.exe vimbo_info.txt Qt6Core.dll libssp-0.dll \
             platforms/qwindows.dll styles/qwindowsvistastyle.dll Uninstall.exe; do
        [ -f "$installed/$f" ] || { echo "not installed: C:\\Vimbo\\$f" >&2; result=1; }
    done
    echo "Start menu:"
    (cd "$prefix/drive_c" && find . -path '*Start Menu*' -name '*.lnk' | grep -i vimbo) \
        || { echo "no Start-menu entry" >&2; result=1; }
    # COM3 is the simulator's link, wherever the simulator's pseudo-terminal is this time.
    # COM23 too, for a converter above COM16, which is reached through a port file.
    map_com_ports "$prefix" "$work/sim/com3" 3 23 || result=1

    phase "vimbo-cli.exe reads through COM3 under Wine"
    sim_start 3 "$work/sim-wine.log"
    echo "simulator on $sim_pty"
    # In a fresh prefix Wine's serial device may refuse the first opening ("Invalid
    # function") while its mount manager still sets COM3 up: a port not opened (exit code 3)
    # is tried again, up to three times, a second apart.
    for attempt in 1 2 3; do
        set +e
        (cd "$work" && in_wine "$prefix" 120 wine 'C:\Vimbo\vimbo-cli.exe' read --port 3 \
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

    phase "vimbo-cli.exe reads COM 5, whose port file names COM23"
    mkdir -p "$work/com23"
    printf 'COM23\r\n' > "$work/com23/com5-port.txt"
    set +e
    (cd "$work/com23" && in_wine "$prefix" 120 wine 'C:\Vimbo\vimbo-cli.exe' read --port 5 \
        --out 2418.eep -q) > "$work/wine-read-com23.log" 2>&1
    com23_rc=$?
    set -e
    cat "$work/wine-read-com23.log"
    echo "vimbo-cli.exe exit code $com23_rc"

    phase "the installed window under Wine: Initialize, Read EEP, unplug and return, Ctrl+G"
    window_smoke "$prefix" "$shots"
    [ "${window_result:?}" = 0 ] || result=1
    sim_stop

    phase "the same read on Linux"
    sim_start 3 "$work/sim-linux.log"
    set +e
    (cd "$work/sim" && timeout 180 "$linux_cli" read --port 3 --out "$work/linux/2418.eep" -q) \
        > "$work/linux-read.log" 2>&1
    linux_rc=$?
    set -e
    cat "$work/linux-read.log"
    echo "Linux vimbo-cli exit code $linux_rc"
    sim_stop

    # Byte for byte, but for the dump date, which each system writes in its own locale's format.
    undated() { grep -a -v '^Dump date; ' "$1"; }
    same_as_linux() {
        [ "$linux_rc" = 0 ] && [ -f "$1" ] && grep -aq '^Dump date; ' "$1" &&
            cmp <(undated "$1") <(undated "$work/linux/2418.eep")
    }
    if [ "$wine_rc" = 0 ] && same_as_linux "$work/2418.eep"; then
        echo "SMOKE OK: the backup vimbo-cli.exe read under Wine equals the Linux one but for" \
            "the dump date ($(stat -c %s "$work/2418.eep") bytes):"
        grep -a '^Dump date; ' "$work/2418.eep" "$work/linux/2418.eep"
    else
        echo "SMOKE FAILED: see $work" >&2
        result=1
    fi
    if [ "$com23_rc" = 0 ] && same_as_linux "$work/com23/2418.eep"; then
        echo "PORT FILE OK: COM 5 through com5-port.txt (COM23) read the same backup"
    else
        echo "PORT FILE FAILED: COM 5 through com5-port.txt (COM23), see $work/com23" >&2
        result=1
    fi
    if same_as_linux "$work/window/2418wine.eep"; then
        echo "WINDOW SMOKE: the backup the window read under Wine equals the Linux one but for" \
            "the dump date: $(grep -a '^Dump date; ' "$work/window/2418wine.eep")"
    else
        echo "WINDOW SMOKE FAILED: the window's backup differs from the Linux one (see $work)" >&2
        result=1
    fi
    [ "$result" = 0 ] && [ "$window_result" = 0 ] && echo "WINDOW SMOKE OK"

    phase "silent uninstall"
    in_wine "$prefix" 120 wine 'C:\Vimbo\Uninstall.exe' /S || true
    # The uninstaller runs on from a copy of itself: its work is done when the files go.
    for _ in $(seq 60); do
        [ -f "$installed/vimbo.exe" ] || break
        sleep 0.5
    done
    if [ -f "$installed/vimbo.exe" ]; then
        echo "the uninstaller left C:\\Vimbo\\vimbo.exe" >&2
        result=1
    else
        echo "uninstalled"
    fi
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    xvfb_stop
fi

phase done
exit $result
