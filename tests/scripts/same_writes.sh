#!/usr/bin/env bash
# Runs the same edits with two builds of vorlek-db and compares the files they write, byte for
# byte, then the exports of every table of those files and of the fixtures: for a change of the
# engine that must not change what it writes or reads.
#
#   tests/scripts/same_writes.sh OLD_VORLEK_DB NEW_VORLEK_DB [FIXTURES]
#
# `create` writes the time into the file, so both run at one faked time (faketime, from the
# Debian package of that name). FIXTURES, the folder of Access-made channel databases
# (../shared/fixtures/access), adds edits of files this engine did not make.
set -euo pipefail

old=$(realpath "$1")
new=$(realpath "$2")
fixtures=${3:-}
command -v faketime >/dev/null || { echo "same_writes: needs faketime" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/old" "$work/new"
compared=0

# run TOOL-SIDE ARGS...: the tool of that side, in that side's folder, at the faked time.
run() {
    local side=$1
    shift
    local tool=$old
    [ "$side" = new ] && tool=$new
    (cd "$work/$side" && faketime '2024-05-01 12:00:00' "$tool" "$@")
}

# Each edit must succeed on both sides, or the comparison would prove nothing.
both() {
    for side in old new; do
        run $side "$@" >"$work/$side.out" 2>&1 || {
            echo "same_writes: $side: vorlek-db $*" >&2
            cat "$work/$side.out" >&2
            exit 1
        }
    done
}

same() {
    cmp "$work/old/$1" "$work/new/$1"
    compared=$((compared + 1))
    echo "same_writes: $1 alike ($(stat -c %s "$work/new/$1") bytes)"
}

# New files, full and empty.
both create full.mdb
same full.mdb
both create --empty empty.mdb
same empty.mdb

# Rows that grow on full pages move to other pages and new ones: the maps are edited.
for s in $(seq 1 32); do
    both set empty.mdb T_SatList "ID=$s" "Descr=Satellite ${s} lng"
done
same empty.mdb
for s in 1 2 7 19 32; do
    for t in $(seq 1 8); do
        both set empty.mdb T_TPList "SatID=$s,ID=$t" "Descr=TP $s-$t name" Frequency=11500 \
            Polarisation=1 SymbolRate=27500
    done
done
same empty.mdb

# An import changing every transponder's name: one transaction of many moved rows.
renamed() {
    run old export "$1" T_TPList |
        sed -E '2,$ s/^([0-9]+),([0-9]+),("[^"]*"|[^,]*),/\1,\2,"TP \1 \2 new",/' >"$work/tp.csv"
    echo "$work/tp.csv"
}
both import full.mdb T_TPList "$(renamed full.mdb)"
same full.mdb
both import empty.mdb T_TPList "$(renamed empty.mdb)" # onto new pages
same empty.mdb

# Files made by another library and by Access: other maps, moved rows, long values.
if [ -n "$fixtures" ] && [ -d "$fixtures" ]; then
    for f in "$fixtures"/channels-*.mdb; do
        name=$(basename "$f")
        cp "$f" "$work/old/$name"
        cp "$f" "$work/new/$name"
        chmod u+w "$work/old/$name" "$work/new/$name"
        for s in 3 4 5; do
            both set "$name" T_SatList "ID=$s" "Descr=Uydu numarası $s"
        done
        both import "$name" T_TPList "$(renamed "$name")"
        same "$name"
    done
fi

# Every table of every file, exported by both.
exported=0
for f in "$work"/new/*.mdb "${fixtures:-/nonexistent}"/*.mdb "${fixtures:-/nonexistent}"/real/*.mdb; do
    [ -f "$f" ] || continue
    for t in $("$new" tables "$f") MSysObjects MSysACEs; do
        "$old" export "$f" "$t" >"$work/old.csv" 2>&1 || true
        "$new" export "$f" "$t" >"$work/new.csv" 2>&1 || true
        cmp "$work/old.csv" "$work/new.csv"
        exported=$((exported + 1))
    done
done

echo "same_writes: $compared files written alike by both, $exported tables exported alike"
