#!/bin/bash
# Rebuilds the prebuilt Qt 6.4.2 for Windows x86-64 (MinGW-w64) that scripts/windows-build.sh
# uses, from public sources, on Debian 12:
#   - Qt Base: Debian's source package qt6-base 6.4.2+dfsg-10 (apt-get source, through a
#     deb-src line for the same archive), Debian's patch series applied except cross.patch;
#   - Qt Serial Port 6.4.2 (the v6.4.2 tarball), with the one change that makes its
#     readyRead work under Wine (qtserialport-wine-waitcommevent.patch).
# Result: Qt installed in /opt/qt6-win64 (usable from any folder once copied), and in OUT_DIR
# qt6.4.2-win64-mingw.tar.xz with its one top folder qt6-win64/, plus SHA256SUMS, ready for
#   VIMBO_QT_WIN64_TARBALL=<out>/qt6.4.2-win64-mingw.tar.xz scripts/windows-build.sh
#
#   scripts/windows-toolchain.sh [OUT_DIR]      (default build/qt6-win64-from-source)
#
# Run as root: it installs Debian packages and writes /opt/qt6-win64. With two jobs it takes
# about 45 minutes of wall time on two cores (0.8 GB of memory at most); it runs at low
# priority, one job unless told. Environment: VIMBO_JOBS (parallel jobs, default 1; 2 on a
# machine of its own), VIMBO_TOOLCHAIN_SOURCES (the folder with the Qt Serial Port tarball,
# the patch and SHA256SUMS; default ../shared/toolchains beside the checkout,
# else /work/shared/toolchains).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/windows-common.sh"
sources=${VIMBO_TOOLCHAIN_SOURCES:-$(toolchains_dir "$here")}
out=${1:-$here/build/qt6-win64-from-source}
jobs=${VIMBO_JOBS:-1}
prefix=/opt/qt6-win64
qtbase_version=6.4.2+dfsg-10
serialport_tarball=$sources/qtserialport-6.4.2-src.tar.xz
serialport_patch=$sources/qtserialport-wine-waitcommevent.patch
toolchain=$here/cmake/mingw-w64-x86_64.cmake

# --- Debian packages: the cross compiler, the host Qt tools of the same version, the build
# tools, and the means to fetch and unpack a source package --------------------------------
need=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix)
[ -x /usr/lib/qt6/libexec/moc ] || need+=(qt6-base-dev-tools)
[ -d /usr/lib/x86_64-linux-gnu/cmake/Qt6 ] || need+=(qt6-base-dev)
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v dpkg-source >/dev/null || need+=(dpkg-dev)
command -v patch >/dev/null || need+=(patch)
command -v perl >/dev/null || need+=(perl)
command -v xz >/dev/null || need+=(xz-utils)
install_needed "${need[@]}"

# The host Qt must be the same version as the one built.
host_version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)
case $host_version in
    6.4.2*) ;;
    *) echo "qt6-base-dev-tools is $host_version, not 6.4.2" >&2; exit 1 ;;
esac

# --- the Qt Serial Port tarball and the patch: checked against SHA256SUMS -------------------
phase "checking the Qt Serial Port sources"
for file in "$serialport_tarball" "$serialport_patch"; do
    name=$(basename "$file")
    expected=$(awk -v f="$name" '$2 == f || $2 == "*" f { print $1 }' "$sources/SHA256SUMS")
    actual=$(sha256sum "$file" | cut -d' ' -f1)
    if [ -z "$expected" ] || [ "$actual" != "$expected" ]; then
        echo "$name does not match $sources/SHA256SUMS" >&2
        exit 1
    fi
done

mkdir -p "$out"
cd "$out"

# --- Qt Base from Debian's source package ---------------------------------------------------
if [ ! -d qtbase-everywhere-src-6.4.2 ]; then
    phase "fetching qt6-base $qtbase_version"
    if ! apt-get source --only-source --download-only "qt6-base=$qtbase_version" >/dev/null 2>&1; then
        [ "$(id -u)" = 0 ] || { echo "add a deb-src line for bookworm and run apt-get update" >&2; exit 1; }
        # The same archive as the binary packages, for sources only.
        uri=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)
        [ -n "$uri" ] || uri=$(awk '$1 == "deb" && $3 == "bookworm" { print $2; exit }' \
            /etc/apt/sources.list 2>/dev/null)
        [ -n "$uri" ] || uri=http://deb.debian.org/debian
        echo "deb-src $uri bookworm main" > /etc/apt/sources.list.d/vimbo-qt6-base-src.list
        apt-get update -qq
        apt-get source --only-source --download-only "qt6-base=$qtbase_version"
    fi
    phase "unpacking qt6-base and applying Debian's patches except cross.patch"
    dsc=$(ls qt6-base_6.4.2+dfsg-10.dsc)
    dpkg-source --skip-patches -x "$dsc" qtbase-debian
    mv qtbase-debian qtbase-everywhere-src-6.4.2
    (
        cd qtbase-everywhere-src-6.4.2
        grep -v -E '^\s*(#|$)' debian/patches/series | awk '{ print $1 }' | while read -r p; do
            [ "$(basename "$p")" = cross.patch ] && { echo "skipped $p"; continue; }
            patch -p1 --forward --quiet < "debian/patches/$p"
        done
    )
fi

# --- the prefix, with the toolchain file at its top -----------------------------------------
# Qt's own toolchain file (lib/cmake/Qt6/qt.toolchain.cmake) names the MinGW one relative to
# the prefix when it lies inside it: so it is put there first and configured from there.
marker=$prefix/.vimbo-toolchain
if [ -e "$prefix" ] && [ ! -e "$marker" ]; then
    echo "$prefix exists and was not made by this script: move it away first" >&2
    exit 1
fi
rm -rf "$prefix"
mkdir -p "$prefix"
touch "$marker"
cp "$toolchain" "$prefix/mingw-w64-x86_64.cmake"

# --- configure and build Qt Base ------------------------------------------------------------
# Test and Xml are in; the network, SQL, printing, concurrency, tablet, Vulkan and OpenGL
# parts are not. With -no-direct2d Qt 6.4.2's DirectWrite 3 font database leaves qwindows.dll
# with an undefined symbol, hence -no-feature-directwrite3. The dfsg tarball has no wintab
# and no iaccessible2 (no tablet events).
phase "configuring Qt Base"
rm -rf qtbase-build
mkdir qtbase-build
(
    cd qtbase-build
    ../qtbase-everywhere-src-6.4.2/configure -prefix "$prefix" -release -shared \
        -qt-host-path /usr -nomake tests -nomake examples \
        -no-opengl -no-dbus -no-icu -no-glib -no-pkg-config -no-zstd -no-ssl -no-direct2d \
        -qt-zlib -qt-libpng -no-libjpeg -no-gif -qt-freetype -qt-harfbuzz -qt-pcre \
        -qt-doubleconversion \
        -no-feature-network -no-feature-sql -no-feature-printsupport -no-feature-concurrent \
        -no-feature-tabletevent -no-feature-vulkan -no-feature-directwrite3 \
        -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw-w64-x86_64.cmake" \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
)
phase "building Qt Base (about 45 minutes)"
nice -n 19 cmake --build qtbase-build --parallel "$jobs"
phase "installing Qt Base into $prefix"
cmake --install qtbase-build >/dev/null

# --- Qt Serial Port, patched ------------------------------------------------------------------
phase "building Qt Serial Port"
rm -rf qtserialport-6.4.2 qtserialport-build
mkdir qtserialport-6.4.2
tar -xJf "$serialport_tarball" -C qtserialport-6.4.2 --strip-components=1
(cd qtserialport-6.4.2 && patch -p1 < "$serialport_patch")
mkdir qtserialport-build
(
    cd qtserialport-build
    "$prefix/bin/qt-configure-module" ../qtserialport-6.4.2 -- -G Ninja
    nice -n 19 cmake --build . --parallel "$jobs"
    cmake --install . >/dev/null
)

# --- the tarball --------------------------------------------------------------------------------
phase "packing qt6.4.2-win64-mingw.tar.xz"
for dll in Qt6Core Qt6Gui Qt6Widgets Qt6SerialPort Qt6Test Qt6Xml; do
    [ -f "$prefix/bin/$dll.dll" ] || { echo "missing $dll.dll" >&2; exit 1; }
done
for plugin in platforms/qwindows.dll platforms/qoffscreen.dll platforms/qminimal.dll \
              styles/qwindowsvistastyle.dll; do
    [ -f "$prefix/plugins/$plugin" ] || { echo "missing plugin $plugin" >&2; exit 1; }
done
rm -f qt6.4.2-win64-mingw.tar.xz
tar -C "$(dirname "$prefix")" --exclude="$(basename "$prefix")/.vimbo-toolchain" \
    --transform "s,^$(basename "$prefix"),qt6-win64," -cJf qt6.4.2-win64-mingw.tar.xz \
    "$(basename "$prefix")"
sha256sum qt6.4.2-win64-mingw.tar.xz > SHA256SUMS
ls -l qt6.4.2-win64-mingw.tar.xz
phase done
