#!/usr/bin/env bash
# Builds, once per machine, what the window needs on Windows: Qt's base modules, minizip and
# libxlsxwriter, from Debian's own sources, cross-compiled with Debian's mingw-w64, installed
# into a cache folder outside the checkout. A later run finds the cache and does nothing.
#   packaging/windows/build-qt.sh            builds (or reuses) the cache, prints its folder
# VORLEK_WINDOWS_CACHE chooses the folder (default ~/.cache/vorlek/mingw64-qt-6.4.2).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prefix=${VORLEK_WINDOWS_CACHE:-$HOME/.cache/vorlek/mingw64-qt-6.4.2}
src=$(dirname "$prefix")/src
jobs=${VORLEK_JOBS:-$(nproc)}

if [ -f "$prefix/.complete" ]; then
    echo "Qt for Windows: reusing $prefix"
    exit 0
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive

# Debian's source packages come from the archive the machine already uses; the line that
# lets apt fetch them lives in a file of its own, so removing it undoes this.
list=/etc/apt/sources.list.d/vorlek-deb-src.sources
if ! apt-get source --print-uris qt6-base >/dev/null 2>&1; then
    echo "Adding Debian's source archive in $list"
    $sudo tee "$list" >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    $sudo apt-get update -qq
fi
# The host's own Qt tools (moc, rcc, uic) build the Windows Qt; they must be the same version.
need=(g++-mingw-w64-x86-64-posix cmake ninja-build qt6-base-dev qt6-base-dev-tools dpkg-dev)
missing=()
for p in "${need[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] || $sudo apt-get install -y --no-install-recommends "${missing[@]}"

mkdir -p "$src"
cd "$src"
for pkg in qt6-base zlib libxlsxwriter; do
    ls ${pkg}_*.dsc >/dev/null 2>&1 || apt-get source --download-only "$pkg"
done
[ -d qtbase-everywhere-src-6.4.2 ] || tar xf qt6-base_6.4.2+dfsg.orig.tar.xz
[ -d zlib-1.2.13.dfsg ] || tar xf zlib_1.2.13.dfsg.orig.tar.bz2
[ -d libxlsxwriter-RELEASE_1.1.4 ] || tar xf libxlsxwriter_1.1.4.orig.tar.gz

toolchain=(-DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64-qt.cmake" -DVORLEK_WINDOWS_PREFIX="$prefix"
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix")

timed() {
    local what=$1
    shift
    local start=$SECONDS
    "$@"
    echo "Built $what in $(((SECONDS - start) / 60)) min $(((SECONDS - start) % 60)) s"
}

build_qt() {
    # Only what the window uses: Core (with its XML reader), Gui, Widgets and the Windows
    # platform plugin. Debian's source lacks the wintab headers, so no tablet support.
    cmake -S qtbase-everywhere-src-6.4.2 -B build-qt -G Ninja "${toolchain[@]}" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_dbus=OFF -DFEATURE_sql=OFF \
        -DFEATURE_network=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF \
        -DFEATURE_xml=OFF -DFEATURE_testlib=OFF -DFEATURE_tabletevent=OFF \
        -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
        -DFEATURE_system_freetype=OFF -DFEATURE_system_libpng=OFF -DFEATURE_system_jpeg=OFF \
        -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF \
        -DFEATURE_vulkan=OFF -DFEATURE_icu=OFF
    nice -n 19 cmake --build build-qt -j "$jobs"
    cmake --install build-qt
}

build_zlib() {
    # zlib with its minizip (the .xlsx reader's unzip), as one static library each.
    cmake -S zlib-1.2.13.dfsg -B build-zlib -G Ninja "${toolchain[@]}"
    # Debian's source lacks zlib's Windows resource file, so only the static library is built.
    nice -n 19 cmake --build build-zlib -j "$jobs" --target zlibstatic
    mkdir -p "$prefix/lib" "$prefix/include"
    cp build-zlib/libzlibstatic.a "$prefix/lib/libz.a"
    cp build-zlib/zconf.h zlib-1.2.13.dfsg/zlib.h "$prefix/include/"
    local mz=zlib-1.2.13.dfsg/contrib/minizip
    mkdir -p build-minizip "$prefix/include/minizip"
    for f in unzip ioapi iowin32 zip; do
        x86_64-w64-mingw32-gcc-posix -O2 -c "$mz/$f.c" -I "$prefix/include" -I "$mz" \
            -o "build-minizip/$f.o"
    done
    rm -f "$prefix/lib/libminizip.a"
    x86_64-w64-mingw32-ar rcs "$prefix/lib/libminizip.a" build-minizip/*.o
    cp "$mz"/{unzip,ioapi,iowin32,zip}.h "$prefix/include/minizip/"
}

build_xlsxwriter() {
    cmake -S libxlsxwriter-RELEASE_1.1.4 -B build-xlsxwriter -G Ninja "${toolchain[@]}" \
        -DBUILD_SHARED_LIBS=OFF -DZLIB_ROOT="$prefix" -DUSE_SYSTEM_MINIZIP=OFF
    nice -n 19 cmake --build build-xlsxwriter -j "$jobs"
    cmake --install build-xlsxwriter
}

timed "zlib and minizip" build_zlib
timed "libxlsxwriter" build_xlsxwriter
timed "Qt 6.4.2 (Core, Gui, Widgets)" build_qt
touch "$prefix/.complete"
echo "Qt for Windows: installed in $prefix"
