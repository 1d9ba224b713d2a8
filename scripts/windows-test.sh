#!/bin/bash
# Tests the Windows build under Wine on this Debian 12 machine:
#   1. builds GoogleTest (Debian's /usr/src/googletest) and the test suite with MinGW-w64,
#   2. runs the tests that need no pseudo-terminal on Qt's offscreen platform under Wine,
#   3. the smoke: installs vimbo-<version>-win64-setup.exe silently in a fresh Wine prefix,
#      maps Wine's COM1 to the board simulator's pseudo-terminal, reads the board's EEPROM
#      with the installed vimbo-cli.exe and compares the backup with what the Linux vimbo-cli
#      reads from the same simulator, then uninstalls silently.
#
#   scripts/windows-test.sh [--no-suite] [--no-smoke]
#
# Run scripts/windows-build.sh first (the installer and the unpacked Qt come from it).
# Everything goes under build/win64: gtest/ (GoogleTest for Windows), tests/ (the suite's build),
# linux/ (the simulator and vimbo-cli for Linux), wine-tests/ and wine-smoke/ (Wine prefixes),
# smoke/ (the backups). Environment: VIMBO_JOBS (parallel compile jobs, default 1).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
out=$here/build/win64
qt_dir=$here/build/qt6-win64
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
[ -d /usr/src/googletest/googletest ] || need+=(googletest)
command -v ninja >/dev/null || need+=(ninja-build)
install_needed "${need[@]}"
[ -f "$qt_dir/lib/cmake/Qt6/qt.toolchain.cmake" ] || {
    echo "no Qt in $qt_dir: run scripts/windows-build.sh first" >&2
    exit 1
}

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
    phase "GoogleTest for Windows"
    if [ ! -f "$out/gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
        cmake -S /usr/src/googletest -B "$out/gtest-build" -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" \
            -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$out/gtest" \
            -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_force_shared_crt=ON >/dev/null
        nice -n 19 cmake --build "$out/gtest-build" --parallel "$jobs"
        cmake --install "$out/gtest-build" >/dev/null
    fi

    phase "building the test suite for Windows"
    cmake -S "$here" -B "$out/tests" -G Ninja \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$qt_dir/lib/cmake/Qt6/qt.toolchain.cmake" \
        -DQT_CHAINLOAD_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" \
        -DQT_HOST_PATH=/usr \
        -DGTest_DIR="$out/gtest/lib/cmake/GTest" \
        -DVIMBO_TESTS=ON -DVIMBO_BENCH=OFF -DVIMBO_SIM=OFF >/dev/null
    nice -n 19 cmake --build "$out/tests" --parallel "$jobs" \
        --target vimbo_tests vimbo_windows_runtime

    phase "the suite under Wine (no pseudo-terminal tests)"
    prefix=$out/wine-tests
    [ -d "$prefix" ] || in_wine "$prefix" 120 wineboot -i >/dev/null 2>&1 || true
    # The pseudo-terminal tests drive the Linux simulator through a comN link: not here.
    filter='-*_pty_test.*:Pty_foundation.*'
    report=$out/tests/windows-tests.xml
    rm -f "$report"
    set +e
    (cd "$out/tests/bin" && in_wine "$prefix" 1800 wine ./vimbo_tests.exe -platform offscreen \
        --gtest_filter="$filter" --gtest_output=xml:vimbo-tests.xml) \
        > "$out/tests/windows-tests.log" 2>&1
    suite_rc=$?
    set -e
    sed -i 's/\r$//' "$out/tests/windows-tests.log"  # Wine's console ends lines with CR LF
    cp -f "$out/tests/bin/vimbo-tests.xml" "$report" 2>/dev/null || true
    echo "exit code $suite_rc; log $out/tests/windows-tests.log"
    # The totals, then each failed and skipped test once.
    grep -E '^\[==========\] .* ran|^\[  PASSED  \]|^\[  (SKIPPED |FAILED  )\] [0-9]+ test' \
        "$out/tests/windows-tests.log" || true
    grep -E '^\[  (FAILED  |SKIPPED )\] [A-Za-z_0-9]+\.[A-Za-z_0-9]+$' \
        "$out/tests/windows-tests.log" | sort -u || true
    [ "$suite_rc" = 0 ] || result=1
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
fi

# --- the smoke: installer, COM1 on the simulator, a backup compared with Linux's -----------------
if [ "$smoke" = 1 ]; then
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/CMakeCache.txt")
    setup=$out/vimbo-$version-win64-setup.exe
    [ -f "$setup" ] || { echo "no $setup: run scripts/windows-build.sh first" >&2; exit 1; }

    phase "the simulator and vimbo-cli for Linux"
    if [ ! -f "$out/linux/CMakeCache.txt" ]; then
        cmake -S "$here" -B "$out/linux" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DVIMBO_BENCH=OFF >/dev/null
    fi
    nice -n 19 cmake --build "$out/linux" --parallel "$jobs" --target vimbo_sim vimbo-cli
    sim=$out/linux/bin/vimbo_sim
    linux_cli=$out/linux/bin/vimbo-cli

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
    WINEPREFIX=$prefix wineserver -p 60
    in_wine "$prefix" 60 wine cmd /c exit >/dev/null 2>&1 || true
    for _ in $(seq 50); do
        [ "$(readlink "$prefix/dosdevices/com1")" = "$pty" ] && break
        sleep 0.2
    done
    echo "Wine's COM1: $(readlink "$prefix/dosdevices/com1")"
    set +e
    (cd "$work" && in_wine "$prefix" 120 wine 'C:\Vimbo\vimbo-cli.exe' read --port 1 --out 2418.eep \
        -q) > "$work/wine-read.log" 2>&1
    wine_rc=$?
    set -e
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

    if [ "$wine_rc" = 0 ] && [ "$linux_rc" = 0 ] && cmp "$work/2418.eep" "$work/linux/2418.eep"; then
        echo "SMOKE OK: the backup read under Wine equals the Linux one ($(stat -c %s "$work/2418.eep") bytes)"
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
