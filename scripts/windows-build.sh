#!/bin/bash
# Cross-builds VIMBO for Windows x86-64 on Debian 12 with MinGW-w64 and a prebuilt Qt 6.4.2:
# vimbo.exe and vimbo-cli.exe in build/win64/bin, then the portable zip
# vimbo-<version>-win64.zip and the installer vimbo-<version>-win64-setup.exe in build/win64.
#
#   scripts/windows-build.sh [--no-package] [--tests]
#
# --tests also builds the test suite, vimbo_tests.exe, in the same tree (GoogleTest for Windows
# is built first from Debian's googletest source); scripts/windows-test.sh runs it.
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
tests=0
for arg in "$@"; do
    case $arg in
        --no-package) package=0 ;;
        --tests) tests=1 ;;
        *) echo "unknown option $arg" >&2; exit 2 ;;
    esac
done

# Each phase's time, and the whole run's, on stdout.
source "$here/scripts/windows-common.sh"
tarball=${VIMBO_QT_WIN64_TARBALL:-$(toolchains_dir "$here")/qt6.4.2-win64-mingw.tar.xz}

# --- what the build needs from Debian ------------------------------------------------------
need=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix)
[ -x /usr/lib/qt6/libexec/moc ] || need+=(qt6-base-dev-tools)
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
[ "$tests" = 1 ] && [ ! -d /usr/src/googletest/googletest ] && need+=(googletest)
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

# --- GoogleTest for Windows, for the suite ---------------------------------------------------
gtest=$build/gtest
targets=(vimbo vimbo-cli vimbo_windows_runtime)
test_flags=(-DVIMBO_TESTS=OFF)
if [ "$tests" = 1 ]; then
    if [ ! -f "$gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
        phase "GoogleTest for Windows"
        cmake -S /usr/src/googletest -B "$build/gtest-build" -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" \
            -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$gtest" \
            -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_force_shared_crt=ON >/dev/null
        nice -n 19 cmake --build "$build/gtest-build" --parallel "$jobs"
        cmake --install "$build/gtest-build" >/dev/null
    fi
    targets+=(vimbo_tests)
    test_flags=(-DVIMBO_TESTS=ON -DGTest_DIR="$gtest/lib/cmake/GTest")
fi

# --- configure and build --------------------------------------------------------------------
# A unity build: the Qt headers that dominate each source are parsed a few times, not a hundred.
phase "configuring $build"
cmake -S "$here" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$qt_dir/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" \
    -DQT_HOST_PATH=/usr -DCMAKE_UNITY_BUILD=ON \
    "${test_flags[@]}" -DVIMBO_BENCH=OFF -DVIMBO_SIM=OFF -DVIMBO_PCH=ON >/dev/null

phase "building ${targets[*]}"
nice -n 19 cmake --build "$build" --parallel "$jobs" --target "${targets[@]}"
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
