#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine for Digital Vorlek, builds it, and then
#   ./setup.sh run    starts the program
#   ./setup.sh test   runs the whole test suite (sanitizer build, through ctest)
#   ./setup.sh windows  cross-builds vorlek-db.exe with mingw-w64 and checks it under Wine
#   ./setup.sh windows-window  builds Qt for Windows once (about an hour, kept in ~/.cache/vorlek),
#                       cross-builds the window and every command against it, makes
#                       build-windows-window/Digital-Vorlek-windows-x64.zip and checks it under Wine
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-}
case "$mode" in
run | test | windows | windows-window) ;;
*)
    echo "usage: $0 run|test|windows|windows-window" >&2
    exit 2
    ;;
esac

# qt6-l10n-tools runs lupdate/lrelease; qt6-tools-dev lets CMake find them. vorlek-db reads
# .xlsx with minizip and writes it with libxlsxwriter, both found through pkg-config.
packages=(cmake ninja-build g++ qt6-base-dev qt6-serialport-dev qt6-l10n-tools qt6-tools-dev
    libgl-dev fonts-wine fonts-dejavu-core pkg-config libminizip-dev libxlsxwriter-dev)
if [ "$mode" = windows ]; then
    # The cross compiler in its posix-threads flavour (std::thread), Wine to run what it makes,
    # mdbtools to read back what it writes.
    packages+=(g++-mingw-w64-x86-64-posix wine64 mdbtools)
fi
if [ "$mode" = windows-window ]; then
    # The cross compiler, Wine, and a screen for the window under Wine: Xvfb, a window manager,
    # xdotool to drive it and ImageMagick's import for its screenshots.
    packages+=(g++-mingw-w64-x86-64-posix wine64 xvfb openbox xdotool imagemagick)
fi
if [ "$mode" = test ]; then
    # dpkg-dev (dpkg-shlibdeps), lintian, appstream and desktop-file-utils check the package.
    # The round trip through LibreOffice (libreoffice-calc-nogui) runs where it is installed.
    packages+=(clang libclang-rt-14-dev mdbtools dpkg-dev lintian appstream desktop-file-utils)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    export DEBIAN_FRONTEND=noninteractive
    echo "Installing: ${missing[*]}"
    $sudo apt-get install -y --no-install-recommends "${missing[@]}" ||
        { $sudo apt-get update && $sudo apt-get install -y --no-install-recommends "${missing[@]}"; }
fi

if [ "$mode" = run ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORLEK_TESTS=OFF
    cmake --build build
    exec build/bin/vorlek
fi

if [ "$mode" = windows ]; then
    # The Linux build's vorlek-db is the reference: the test build's where there is one.
    linux_db=build-test/bin/vorlek-db
    if [ ! -x "$linux_db" ]; then
        cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORLEK_TESTS=OFF
        cmake --build build --target vorlek-db
        linux_db=build/bin/vorlek-db
    fi
    # Without Qt, minizip and libxlsxwriter, none of which Debian has for Windows: the engine,
    # the stand-ins and vorlek-db's commands that need nothing else.
    cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
        -DCMAKE_BUILD_TYPE=Release -DVORLEK_QT=OFF -DVORLEK_WERROR=ON
    cmake --build build-windows --target vorlek-db test_file_seam
    fixtures=../shared/fixtures
    if [ ! -d "$fixtures/access" ]; then
        echo "SKIPPED: no fixtures at $fixtures; the Windows build was not checked"
        exit 0
    fi
    exec tests/windows/check.sh build-windows "$linux_db" "$fixtures"
fi

if [ "$mode" = windows-window ]; then
    timed() {
        local what=$1 start=$SECONDS
        shift
        "$@"
        echo "== $what: $((SECONDS - start)) s"
    }
    # The Linux build's window, vorlek-db and vorlek-meter are the reference the check compares
    # with: the test build's or a developer's Release build where there is one.
    linux_bin=""
    for dir in build-test/bin build-rel/bin; do
        if [ -x $dir/vorlek ] && [ -x $dir/vorlek-db ] && [ -x $dir/vorlek-meter ]; then
            linux_bin=$dir
            break
        fi
    done
    if [ -z "$linux_bin" ]; then
        linux_build() {
            cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORLEK_TESTS=OFF
            cmake --build build --target vorlek vorlek-db vorlek-meter
        }
        timed "the Linux build (the reference)" linux_build
        linux_bin=build/bin
    fi
    # Qt 6.4.2 (Core, Gui, Widgets), minizip and libxlsxwriter for Windows: built once per
    # machine, then reused from the cache.
    qt=${VORLEK_WINDOWS_CACHE:-$HOME/.cache/vorlek/mingw64-qt-6.4.2}
    timed "Qt for Windows (packaging/windows/build-qt.sh)" packaging/windows/build-qt.sh
    windows_build() {
        cmake -S . -B build-windows-window -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE=packaging/windows/mingw-w64-qt.cmake \
            -DVORLEK_WINDOWS_PREFIX="$qt" -DCMAKE_PREFIX_PATH="$qt" -DQt6_DIR="$qt/lib/cmake/Qt6" \
            -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
            -DCMAKE_BUILD_TYPE=Release -DVORLEK_QT=ON -DVORLEK_TESTS=OFF -DVORLEK_WERROR=ON \
            -DCMAKE_CXX_FLAGS=-Wno-restrict
        cmake --build build-windows-window --target vorlek vorlek-db
    }
    timed "the cross build of vorlek.exe and vorlek-db.exe" windows_build
    timed "the zip" cmake --build build-windows-window --target windows_zip
    echo "Made build-windows-window/Digital-Vorlek-windows-x64.zip"
    timed "the check under Wine" tests/windows/window-check.sh build-windows-window "$linux_bin"
    exit 0
fi

# The fuzz targets replay their committed seeds here, the same on every run; fuzzing itself
# needs the instrumented build of its own: tests/fuzz/run-long.sh MINUTES.
CC=clang CXX=clang++ cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DVORLEK_SANITIZE=ON -DVORLEK_FUZZ=OFF -DVORLEK_WERROR=ON
cmake --build build-test
ctest --test-dir build-test --output-on-failure -j2
