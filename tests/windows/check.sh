#!/usr/bin/env bash
# The Windows build under Wine against the Linux build: the same bytes out of every fixture, and
# what it writes read back by the Linux build and by mdb-export, also in a folder whose name has
# letters beyond ASCII.
#   tests/windows/check.sh BUILD_WINDOWS LINUX_VORLEK_DB FIXTURES
set -euo pipefail

build=$(realpath "$1")
linux=$(realpath "$2")
fixtures=$3
windows=$build/bin/vorlek-db.exe
wine=${VORLEK_WINE:-/usr/lib/wine/wine64}

export WINEPREFIX=$build/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

# Wine shows the Linux root as drive Z:.
winpath() {
    local p
    p=$(realpath -m "$1")
    echo "Z:${p//\//\\}"
}

win() {
    "$wine" "$windows" "$@"
}

# `same WHAT A B`: the two files are byte for byte the same.
same() {
    if cmp -s "$2" "$3"; then
        echo "ok   $1"
    else
        fail "$1"
        cmp "$2" "$3" | head -3 || true
    fi
}

# Every table of DB exported by both builds and by mdb-export, each into DIR/TABLE.{win,linux,mdb}.
export_all() {
    local db=$1 dir=$2
    mkdir -p "$dir"
    local table
    "$linux" tables "$db" >"$dir/tables"
    while IFS= read -r table; do
        "$linux" export "$db" "$table" >"$dir/$table.linux"
        mdb-export -D '%Y-%m-%d %H:%M:%S' "$db" "$table" >"$dir/$table.mdb"
    done <"$dir/tables"
}

seconds_since() {
    local now
    now=$(date +%s%N)
    printf '%d.%02d' $(((now - $1) / 1000000000)) $(((now - $1) / 10000000 % 100))
}
start=$(date +%s%N)
"$wine" wineboot --init >/dev/null 2>&1 || true
echo "wine started in $(seconds_since "$start") s"

# 1. Reading: tables and every table's export, byte for byte.
mapfile -t dbs < <(find "$fixtures/access" -name '*.mdb' | sort)
for db in "${dbs[@]}"; do
    name=$(basename "$db" .mdb)
    win tables "$(winpath "$db")" >"$scratch/$name.tables.win"
    "$linux" tables "$db" >"$scratch/$name.tables.linux"
    same "tables $name" "$scratch/$name.tables.win" "$scratch/$name.tables.linux"
    while IFS= read -r table; do
        win export "$(winpath "$db")" "$table" >"$scratch/$name.$table.win"
        "$linux" export "$db" "$table" >"$scratch/$name.$table.linux"
        same "export $name $table" "$scratch/$name.$table.win" "$scratch/$name.$table.linux"
    done <"$scratch/$name.tables.linux"
done

# 2. Writing, in a folder named with letters beyond ASCII: the same commands through both
# builds on copies of one file, then each copy read by the Linux build and by mdb-export.
folder="$scratch/Kanäle ş"
mkdir -p "$folder/win" "$folder/linux"
source_db=$fixtures/access/channels-a.mdb
printf 'ID,Descr\n3,Türksat 42E\n4,Astra 19.2E\n' >"$folder/satellites.csv"
for side in win linux; do
    db=$folder/$side/VorlekII.mdb
    cp "$source_db" "$db"
    if [ $side = win ]; then
        run() { win "$@"; }
        path() { winpath "$1"; }
    else
        run() { "$linux" "$@"; }
        path() { echo "$1"; }
    fi
    run set "$(path "$db")" T_SatList ID=1 Descr="Şebeke 46E" >/dev/null
    run import "$(path "$db")" T_SatList "$(path "$folder/satellites.csv")" >/dev/null
    run check "$(path "$db")" >"$folder/$side.check" || true
    run export "$(path "$db")" T_SatList -o "$(path "$folder/$side/T_SatList.csv")"
    run create "$(path "$folder/$side/New.mdb")"
    export_all "$db" "$folder/$side/read"
    export_all "$folder/$side/New.mdb" "$folder/$side/new"
done
for file in "$folder"/linux/read/* "$folder"/linux/new/*; do
    rel=${file#"$folder"/linux/}
    same "written: $rel" "$folder/win/$rel" "$file"
done
same "check" "$folder/win.check" "$folder/linux.check"
same "export -o" "$folder/win/T_SatList.csv" "$folder/linux/T_SatList.csv"
grep -q "Şebeke 46E" "$folder/win/read/T_SatList.mdb" || fail "mdb-export reads the name set under Wine"
grep -q "Türksat 42E" "$folder/win/read/T_SatList.mdb" || fail "mdb-export reads the name imported under Wine"

# 3. What this build leaves out says so.
if win fill "$(winpath "$folder/win/VorlekII.mdb")" 1 list.xml 42E 2>"$scratch/fill.err"; then
    fail "fill in a build without Qt"
elif grep -q "not in this build" "$scratch/fill.err"; then
    echo "ok   fill says it is not in this build"
else
    fail "fill's refusal: $(cat "$scratch/fill.err")"
fi

# 4. The file seam's own cases and the engine's round trips, on Windows' calls.
if "$wine" "$build/tests/test_file_seam.exe" "$(winpath "$fixtures")"; then
    echo "ok   test_file_seam"
else
    fail "test_file_seam"
fi

echo "windows check: $failures failed, $(seconds_since "$start") s"
[ "$failures" -eq 0 ]
