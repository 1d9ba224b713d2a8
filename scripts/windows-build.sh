#!/bin/bash
# Cross-builds VIMBO for Windows x86-64 on Debian 12 with MinGW-w64 and a prebuilt Qt 6.4.2:
# vimbo.exe and vimbo-cli.exe in build/win64/bin, then the portable zip
# vimbo-<version>-win64.zip and the installer vimbo-<version>-win64-setup.exe in build/win64.
#
#   scripts/windows-build.sh [--no-package]
#
# Environment:
#   VIMBO_QT_WIN64_TARBALL  the prebuilt Qt (default ../shared/toolchains/qt6.4.2-win64-mingw.tar.xz beside
#                           the checkout, else /work/shared/toolchains;
#                           SHA256SUMS beside it); scripts/windows-toolchain.sh makes one
#   VIMBO_WIN64_BUILD       the build folder (default build/win64)
#   VIMBO_JOBS              parallel compile jobs (default 1)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${VIMBO_WIN64_BUILD:-$here/build/win64}
jobs=${VIMBO_JOBS:-1}
qt_dir=$here/build/qt6-win64
package=1
[ "${1:-}" = --no-package ] && package=0

# Each phase's time, and the whole run's, on stdout.
source "$here/scripts/windows-common.sh"
tarball=${VIMBO_QT_WIN64_TARBALL:-$(toolchains_dir "$here")/qt6.4.2-win64-mingw.tar.xz}

# --- what the build needs from Debian ------------------------------------------------------
need=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix)
[ -x /usr/lib/qt6/libexec/moc ] || need+=(qt6-base-dev-tools)
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
if [ "$package" = 1 ]; then
    command -v makensis >/dev/null || need+=(nsis)
    command -v zip >/dev/null || need+=(zip)
fi
install_needed "${need[@]}"

# --- the prebuilt Qt: checked, then unpacked once -------------------------------------------
sums=$(dirname "$tarball")/SHA256SUMS
stamp=$qt_dir/.vimbo-unpacked-from
expected=$(awk -v f="$(basename "$tarball")" '$2 == f || $2 == "*" f { print $1 }' "$sums")
if [ -z "$expected" ]; then
    echo "$(basename "$tarball") is not listed in $sums" >&2
    exit 1
fi
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$expected" ]; then
    phase "checking $(basename "$tarball")"
    actual=$(sha256sum "$tarball" | cut -d' ' -f1)
    if [ "$actual" != "$expected" ]; then
        echo "checksum mismatch for $tarball: $actual, SHA256SUMS says $expected" >&2
        exit 1
    fi
    phase "unpacking Qt into $qt_dir"
    rm -rf "$qt_dir"
    mkdir -p "$(dirname "$qt_dir")"
    tar -xJf "$tarball" -C "$(dirname "$qt_dir")"
    [ -d "$qt_dir" ] || { echo "the tarball has no qt6-win64/ folder" >&2; exit 1; }
    echo "$expected" > "$stamp"
fi

# --- configure and build --------------------------------------------------------------------
phase "configuring $build"
cmake -S "$here" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$qt_dir/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" \
    -DQT_HOST_PATH=/usr \
    -DVIMBO_TESTS=OFF -DVIMBO_BENCH=OFF -DVIMBO_SIM=OFF -DVIMBO_PCH=ON

phase "building vimbo.exe and vimbo-cli.exe"
nice -n 19 cmake --build "$build" --parallel "$jobs" \
    --target vimbo vimbo-cli vimbo_windows_runtime
ls -l "$build/bin/vimbo.exe" "$build/bin/vimbo-cli.exe"

# --- packages --------------------------------------------------------------------------------
if [ "$package" = 1 ]; then
    # Everything the install rules name (the examples and the manual are copied at configure).
    nice -n 19 cmake --build "$build" --parallel "$jobs"
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
    cd "$build"
    phase "portable zip"
    rm -f "vimbo-$version-win64.zip"
    nice -n 19 cpack -G ZIP -B "$build"
    phase "installer"
    rm -f "vimbo-$version-win64-setup.exe"
    nice -n 19 cpack -G NSIS -B "$build"
    rm -rf "$build/_CPack_Packages"
    ls -l "$build/vimbo-$version-win64.zip" "$build/vimbo-$version-win64-setup.exe"
fi
phase "done"
