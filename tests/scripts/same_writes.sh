#!/usr/bin/env bash
# Runs the same edits with two builds of vorlek-db and compares the files they write, byte for
# byte, with what each command printed and its exit status, then `check` and the exports of
# every table of those files and of the fixtures: for a change of the engine, or of what lies
# over it, that must not change what it writes, reads or says.
#
#   tests/scripts/same_writes.sh OLD_VORLEK_DB NEW_VORLEK_DB [FIXTURES]
#
# `create` writes the time into the file, so both run at one faked time (faketime, from the
# Debian package of that name). FIXTURES, the folder of Access-made channel databases
# (../shared/fixtures/access), adds edits and fills of files this engine did not make.
# Both builds need `fill`, which a build without Qt lacks.
set -euo pipefail

old=$(realpath "$1")
new=$(realpath "$2")
fixtures=${3:-}
command -v faketime >/dev/null || { echo "same_writes: needs faketime" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/old" "$work/new"
compared=0
outputs=0

# The faked clock stands still at one moment: an offset from now, to the nanosecond, with time
# passing at rate 0. A clock that runs on from a whole second (faketime's plain date) lets a
# slow start on a busy machine store the next second; an absolute date for libfaketime hangs a
# sanitizer build as it starts. The steady clock stays real, so a bounded wait still ends.
export FAKETIME_DONT_FAKE_MONOTONIC=1
faked=$(date -d '2024-05-01 12:00:00 UTC' +%s)
still_clock() {
    local back=$(($(date +%s%N) - faked * 1000000000))
    printf -- '-%d.%09d x0' $((back / 1000000000)) $((back % 1000000000))
}

# run TOOL-SIDE ARGS...: the tool of that side, in that side's folder, at the faked time.
run() {
    local side=$1
    shift
    local tool=$old
    [ "$side" = new ] && tool=$new
    (cd "$work/$side" && faketime -f "$(still_clock)" "$tool" "$@")
}

# said TOOL-SIDE ARGS...: runs the command on that side and keeps what it printed, each stream
# apart, and its exit status. A relative file is the side's own copy, so its folder is made
# alike before the two are compared.
said() {
    local side=$1 status=0
    shift
    run $side "$@" </dev/null >"$work/$side.out" 2>"$work/$side.err" || status=$?
    echo "exit status $status" >>"$work/$side.err"
    sed -i "s|$work/$side\b|$work/SIDE|g" "$work/$side.out" "$work/$side.err"
    return $status
}

said_alike() {
    diff -u "$work/old.out" "$work/new.out" && diff -u "$work/old.err" "$work/new.err" || {
        echo "same_writes: said differently: vorlek-db $*" >&2
        exit 1
    }
    outputs=$((outputs + 1))
}

# Each edit must succeed on both sides, or the comparison would prove nothing.
both() {
    for side in old new; do
        said $side "$@" || {
            echo "same_writes: $side: vorlek-db $*" >&2
            cat "$work/$side.out" "$work/$side.err" >&2
            exit 1
        }
    done
    said_alike "$@"
}

same() {
    cmp "$work/old/$1" "$work/new/$1"
    compared=$((compared + 1))
    echo "same_writes: $1 alike ($(stat -c %s "$work/new/$1") bytes)"
}

# A command that may fail, as a refusal or a check with findings does: the same words and the
# same exit status from both.
alike() {
    for side in old new; do
        said $side "$@" || true
    done
    said_alike "$@"
}

# The transponder list the fills read: transponders the meter cannot take among those it can,
# kHz and symbols per second to round, a frequency in both polarisations, names longer than a
# satellite's, one with letters the meter lacks and a channel listed twice, two satellites at
# one position, one with nothing that fits.
list=$work/satellites.xml
cat >"$list" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<satellites>
  <sat name="Turksat 3A/4A (42.0E)" flags="0" position="420">
    <transponder frequency="11096000" symbol_rate="30000000" polarization="0" fec_inner="3" system="0" modulation="1"/>
    <transponder frequency="3900000" symbol_rate="27500000" polarization="0"/>
    <transponder frequency="11054000" symbol_rate="30000000" polarization="0"/>
    <transponder frequency="11054000" symbol_rate="30000000" polarization="1"/>
    <transponder frequency="11794499" symbol_rate="29999600" polarization="1"/>
    <transponder frequency="12015000" symbol_rate="27500000" polarization="2"/>
    <transponder frequency="11916000" symbol_rate="1000000" polarization="1"/>
    <transponder frequency="12130000" symbol_rate="27500000" polarization="1"/>
    <transponder frequency="12605000" symbol_rate="34285000" polarization="1"/>
    <transponder frequency="10962000" symbol_rate="16666000" polarization="0"/>
    <transponder frequency="12720000" symbol_rate="45000000" polarization="0"/>
    <transponder frequency="11200000" symbol_rate="2000000" polarization="1"/>
  </sat>
  <sat name="Hispasat 30W-5/30W-6 (30.0W)" flags="0" position="-300">
    <transponder frequency="11811000" symbol_rate="27500000" polarization="1"/>
    <transponder frequency="12092000" symbol_rate="27500000" polarization="0"/>
  </sat>
  <sat name="Ελλάς Sat (39.0E)" flags="0" position="390">
    <transponder frequency="12524000" symbol_rate="30000000" polarization="1"/>
    <transponder frequency="12524000" symbol_rate="30000000" polarization="1"/>
    <transponder frequency="10806500" symbol_rate="2500000" polarization="0"/>
  </sat>
  <sat name="Twin A" flags="0" position="130"/>
  <sat name="Twin B" flags="0" position="130"/>
  <sat name="Far" flags="0" position="1">
    <transponder frequency="20000000" symbol_rate="27500000" polarization="3"/>
  </sat>
</satellites>
EOF
printf '<satellites>\n<sat name="A" position="420">\n<transponder frequency="11054000"/>\n' \
    >"$work/broken.xml"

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
        both fill "$name" 3 "$list" 42E
        both fill "$name" 4 "$list" 30W 11811V
        same "$name"
    done
fi

# Fills: the fill's own choice, naming those passed over; frequencies chosen, in the order
# given; fewer rows than a satellite has; rows made where a satellite had none, and rows that
# keep their names where the default list has their channels.
both fill full.mdb 1 "$list" 42E
both fill full.mdb 2 "$list" 30W 11811V 12092
both fill full.mdb 5 "$list" 42.0E 12605 11054H 11096
both fill full.mdb 4 "$list" 39E
same full.mdb
both fill empty.mdb 3 "$list" 39E
both fill empty.mdb 1 "$list" 42E
same empty.mdb

# Fills refused, with nothing written.
cp "$work/new/full.mdb" "$work/before.mdb"
while read -r -a args; do
    alike fill full.mdb "${args[@]}"
done <<EOF
6 $list 42E 11054
6 $list 42E 11055
6 $list 13E
6 $list 0.1E
6 $list north
0 $list 42E
40 $list 42E
6 $work/broken.xml 42E
6 missing.xml 42E
EOF
cmp "$work/before.mdb" "$work/new/full.mdb"
same full.mdb

# A file of findings: letters the meter lacks, empty names, a channel twice, and a frequency and
# a symbol rate outside the editor's limits. `set` refuses those two, so they are set within the
# limits and then the stored numbers changed in place in the file's bytes (no index holds them).
le32() {
    printf '\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255))
}
poke() {
    local at
    at=$(LC_ALL=C grep -obUaP "$(le32 "$2")" "$work/new/$1" | cut -d: -f1)
    [ "$(wc -w <<<"$at")" = 1 ] || { echo "same_writes: $2 not once in $1" >&2; exit 1; }
    for side in old new; do
        printf "$(le32 "$3")" | dd of="$work/$side/$1" bs=1 seek="$at" conv=notrunc status=none
    done
}
both create findings.mdb
both set findings.mdb T_SatList ID=5 "Descr=Ελλάς 39E"
both set findings.mdb T_SatList ID=6 Descr=
both set findings.mdb T_TPList SatID=3,ID=1 "Descr=Nāsā [x]"
both set findings.mdb T_TPList SatID=9,ID=1 Frequency=11054 Polarisation=0
both set findings.mdb T_TPList SatID=9,ID=2 Frequency=11054 Polarisation=0
both set findings.mdb T_TPList SatID=3,ID=2 Frequency=12345 SymbolRate=44444
same findings.mdb
poke findings.mdb 12345 9750
poke findings.mdb 44444 1000

# `check` of every file written here, the fixtures (the real Access files are no channel
# databases), and files it cannot read.
checked=0
for f in "$work"/new/*.mdb "${fixtures:-/nonexistent}"/*.mdb "${fixtures:-/nonexistent}"/real/*.mdb \
    "$list" missing.mdb; do
    case $f in "$work"/new/*) f=$(basename "$f") ;; esac
    alike check "$f"
    checked=$((checked + 1))
done
grep -q "Frequency: 9750 is sent as 10700" <(run new check findings.mdb) || {
    echo "same_writes: findings.mdb lacks the findings it was made for" >&2
    exit 1
}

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

echo "same_writes: $compared files written alike by both, $outputs commands said alike" \
    "($checked checks), $exported tables exported alike"
