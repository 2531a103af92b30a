#!/bin/bash
# Runs the program's slow operations beside the bare tools doing the same
# work on the same files, interleaved (the program, then its reference, then
# the next operation; all of it ROUNDS times), and prints the medians:
# wall time, processor time (user + system, all threads) and peak resident
# memory of each, the ratios program / reference, and the median of each
# round's own wall ratio, which a machine whose speed drifts moves least.
#
#   bench/compare.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR defaults to ./build, WORK_DIR to /tmp/vitrorama-compare. The
# bases are made once in WORK_DIR (7 bases of 100,000 records, 2 bases of
# 1,000,000, a workbook of 100,000 rows, a base of 100,000 and one of
# 1,000,000 records of words to search) and kept there for the next run;
# remove the folder to make them anew (ROUNDS=0 only makes them).
# Environment: ROUNDS (3), ONLY (a regular expression of the operations to
# run, e.g. "switch|html"), SMALL and LARGE (the record counts, 100000 and
# 1000000).
#
# The program's figures are those the benchmark programs measure around
# the operation alone (their "result" lines); the references' are those of
# the whole command (GNU time), process start included.
#
# Needs sqlite3, zip, unzip and GNU time (apt-get install sqlite3 zip unzip time).

set -euo pipefail

BUILD=$(cd "${1:-build}" && pwd)
WORK=${2:-/tmp/vitrorama-compare}
ROUNDS=${ROUNDS:-3}
ONLY=${ONLY:-.}
SMALL=${SMALL:-100000}
LARGE=${LARGE:-1000000}
BENCH=$BUILD/bench
export QT_QPA_PLATFORM=offscreen

for tool in sqlite3 zip unzip /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

mkdir -p "$WORK"
WORK=$(cd "$WORK" && pwd)
SMALLDIR=$WORK/install-$SMALL    # 7 bases: backups, restore, switch
LARGEDIR=$WORK/install-$LARGE    # bases 1 and 2: switch, text, HTML
BOOKDIR=$WORK/workbook-$SMALL    # COLLECT1.DB and Vitrorama_1.xlsx
SEARCHDIR=$WORK/search           # search-N/COLLECT1.DB, for each record count
SCRATCH=$WORK/scratch
RESULTS=$WORK/results
LOG=$WORK/log.txt
rm -rf "$RESULTS" "$SCRATCH"
mkdir -p "$RESULTS" "$SCRATCH"
: >"$LOG"

# The columns the main list reads and the order it shows them in.
LIST_COLUMNS='IndexUn, Reference, Alias, Country'
LIST_ORDER='Reference, Country'
# The 24 fields of the text file and of the HTML table, in their order.
SLOTS='Reference, Alias, Country, Year2, NumSerie, Tubes, Descriptio, Type, Frequency, Mode, Builder, Supply, Use, Power, Range, Weight, Doc, QteCollect, Etat, Quantity, Picture1, Picture2, Schema2'
TEXT_COLUMNS="$SLOTS, Note"
HTML_COLUMNS="IndexUn, $SLOTS"
# The searches of all fields bench_search times (its result search-NAME),
# each by the pattern the program binds, capitalised; the fields it tests,
# in its order.
SEARCHES=('few:%ZENITH 12%' 'start:DUCRETET%' 'most:%NOYER%' 'every:' 'none:NOTHING LIKE IT')
SEARCH_FIELDS='Reference Alias Builder Country Descriptio Doc Etat Frequency Mode Note NumSerie Picture1 Picture2 Power QteCollect Range Schema2 Supply Tubes Type Use Weight Year2'

say() { echo "$*" | tee -a "$LOG" >&2; }

# Makes the files once; a folder left by an earlier run is used as it is.
prepare() {
    if [ ! -f "$SMALLDIR/Vitrorama.reg" ]; then
        say "making 7 bases of $SMALL records in $SMALLDIR"
        rm -rf "$SMALLDIR"
        "$BENCH/bench_backup" --keep "$SMALLDIR" --records "$SMALL" exit >>"$LOG" 2>&1
    fi
    if [ ! -f "$LARGEDIR/Vitrorama.reg" ]; then
        say "making 2 bases of $LARGE records in $LARGEDIR"
        rm -rf "$LARGEDIR"
        "$BENCH/bench_baseswitch" --keep "$LARGEDIR" --records "$LARGE" 1 >>"$LOG" 2>&1
    fi
    if [ ! -f "$BOOKDIR/Vitrorama_1.xlsx" ]; then
        say "making a workbook of $SMALL rows in $BOOKDIR"
        rm -rf "$BOOKDIR"
        "$BENCH/bench_excel" --keep "$BOOKDIR" --records "$SMALL" >>"$LOG" 2>&1
    fi
    local records
    for records in "$SMALL" "$LARGE"; do
        if [ ! -f "$SEARCHDIR/search-$records/COLLECT1.DB" ]; then
            say "making a base of $records records to search in $SEARCHDIR/search-$records"
            rm -rf "$SEARCHDIR/search-$records"
            "$BENCH/bench_search" --keep "$SEARCHDIR/search-$records" --records "$records" 0 >>"$LOG" 2>&1
        fi
    done
    # The searches' statements for the shell: the engine's LIKE in place of
    # the program's function, the same clauses in the same order.
    local search
    for search in "${SEARCHES[@]}"; do
        local name=${search%%:*} pattern=${search#*:} where="" field
        if [ -n "$pattern" ]; then
            for field in $SEARCH_FIELDS; do
                where+="${where:+ or }\"$field\" LIKE '$pattern'"
            done
            where="where $where"
        fi
        echo "select rowid, \"IndexUn\" from \"COLLECT1\" $where order by \"Reference\";" >"$WORK/search-$name.sql"
    done
    # The text import's reference data: the records of the text file as CSV,
    # every field quoted where it must be (a note's line break included),
    # and the statements that make the real table and its index.
    if [ ! -f "$WORK/import-$LARGE.csv" ]; then
        sqlite3 -csv "$LARGEDIR/bases/COLLECT1.DB" 'SELECT * FROM COLLECT1 ORDER BY rowid' >"$WORK/import-$LARGE.csv.part"
        mv "$WORK/import-$LARGE.csv.part" "$WORK/import-$LARGE.csv"
    fi
    sqlite3 "$LARGEDIR/bases/COLLECT1.DB" .schema >"$WORK/import-schema.sql"
    # The labels file the archives hold beside the base, for the references.
    if [ ! -f "$SMALLDIR/bases/Vitrorama_AutoSave1.zip" ]; then
        "$BENCH/bench_backup" --use "$SMALLDIR" exit >>"$LOG" 2>&1
    fi
    LABELS=$(unzip -Z1 "$SMALLDIR/bases/Vitrorama_AutoSave1.zip" | grep -v '^COLLECT' | head -1)
    unzip -o -q "$SMALLDIR/bases/Vitrorama_AutoSave1.zip" "$LABELS" -d "$WORK/labels"
}

# Figures of one operation: wall ms, processor ms, peak MiB, a line a run.
record() {
    grep -qxF "$1" "$RESULTS/order" 2>/dev/null || echo "$1" >>"$RESULTS/order"
    echo "$3" >>"$RESULTS/$1.$2"
}

# The figures of a result line of a benchmark program's output.
result_of() {
    sed -n "s/^result $1: wall \([0-9.]*\) ms, processor \([0-9.]*\) ms, peak \([0-9.]*\) MiB.*/\1 \2 \3/p" "$2"
}

# program 'OPERATION=RESULT'... -- COMMAND...: runs a benchmark program and
# keeps the figures of each result line named as those of the operation.
program() {
    local pairs=()
    while [ "$1" != "--" ]; do pairs+=("$1"); shift; done
    shift
    local out=$SCRATCH/out.txt
    "$@" >"$out" 2>&1 || { cat "$out" >>"$LOG"; say "FAILED: $*"; return 1; }
    cat "$out" >>"$LOG"
    local pair
    for pair in "${pairs[@]}"; do
        local line
        line=$(result_of "${pair##*=}" "$out")
        [ -n "$line" ] || { say "no result ${pair##*=} from: $*"; return 1; }
        record "${pair%=*}" prog "$line"
    done
}

# reference OPERATION 'SHELL COMMANDS': times the commands as one, the way
# a user would run them.
reference() {
    local op=$1 commands=$2
    local t=$SCRATCH/time.txt
    /usr/bin/time -f '%e %U %S %M' -o "$t" bash -c "$commands" >>"$LOG" 2>&1 || { say "FAILED: $commands"; return 1; }
    record "$op" ref "$(awk '{ printf "%.1f %.1f %.1f", $1 * 1000, ($2 + $3) * 1000, $4 / 1024 }' "$t")"
}

# reference_result OPERATION RESULT -- COMMAND...: a reference measured
# inside a program of its own (a result line).
reference_result() {
    local op=$1 name=$2; shift 3
    local out=$SCRATCH/out.txt
    "$@" >"$out" 2>&1 || { cat "$out" >>"$LOG"; say "FAILED: $*"; return 1; }
    cat "$out" >>"$LOG"
    record "$op" ref "$(result_of "$name" "$out")"
}

wanted() { [[ $1 =~ $ONLY ]]; }

# The VACUUM INTO copy and zip of base n of the small installation.
backup_commands() {
    local n=$1
    echo "rm -f '$SCRATCH/COLLECT$n.DB' '$SCRATCH/save$n.zip' &&
          sqlite3 '$SMALLDIR/bases/COLLECT$n.DB' \"VACUUM INTO '$SCRATCH/COLLECT$n.DB'\" &&
          cp '$WORK/labels/$LABELS' '$SCRATCH/' &&
          (cd '$SCRATCH' && zip -q 'save$n.zip' 'COLLECT$n.DB' '$LABELS') &&
          rm -f '$SCRATCH/COLLECT$n.DB'"
}

round() {
    say "round $1 of $ROUNDS, load: $(cut -d' ' -f1-3 /proc/loadavg)"
    if wanted "workbook import" || wanted "workbook export"; then
        program "workbook import, $SMALL=import" "workbook export, $SMALL=export" -- "$BENCH/bench_excel" --use "$BOOKDIR"
        reference_result "workbook import, $SMALL" sheetread -- "$BENCH/bench_sheetread" "$BOOKDIR/Vitrorama_1.xlsx"
        reference "workbook export, $SMALL" "rm -f '$SCRATCH/export.xlsx' && '$BENCH/xlsxwriter_alone' '$BOOKDIR/COLLECT1.DB' '$SCRATCH/export.xlsx'"
        rm -f "$SCRATCH/export.xlsx"
    fi
    if wanted "exit backup"; then
        program "exit backup, 7 x $SMALL=exit" -- "$BENCH/bench_backup" --use "$SMALLDIR" exit
        local all=""
        for n in 1 2 3 4 5 6 7; do all+="$(backup_commands $n) && "; done
        reference "exit backup, 7 x $SMALL" "$all true"
        # The exit again with no base changed, with the largest changed and
        # with all seven changed; the reference of the last two is the
        # largest base's archive written alone, the same run.
        program "exit backup, none changed=exit-unchanged" "exit backup, 1 changed=exit-one" \
                "exit backup, 7 changed=exit-changed" -- "$BENCH/bench_backup" --use "$SMALLDIR" exit-unchanged exit-one exit-changed alone
        record "exit backup, 1 changed" ref "$(result_of alone "$SCRATCH/out.txt")"
        record "exit backup, 7 changed" ref "$(result_of alone "$SCRATCH/out.txt")"
    fi
    if wanted "manual backup"; then
        program "manual backup, $SMALL=manual" -- "$BENCH/bench_backup" --use "$SMALLDIR" manual
        reference "manual backup, $SMALL" "$(backup_commands 1)"
    fi
    if wanted "restore"; then
        program "restore, $SMALL=restore" "restore: reading the archive alone=restore-read" -- "$BENCH/bench_backup" --use "$SMALLDIR" restore
        reference "restore, $SMALL" "rm -rf '$SCRATCH/unzipped' && unzip -q '$SMALLDIR/bases/Vitrorama_AutoSave1.zip' -d '$SCRATCH/unzipped' &&
                                      cp '$SCRATCH/unzipped/COLLECT1.DB' '$SCRATCH/restored.DB'"
    fi
    for size in "$SMALL:$SMALLDIR:5" "$LARGE:$LARGEDIR:3"; do
        local records=${size%%:*} rest=${size#*:}
        local dir=${rest%%:*} switches=${rest#*:}
        if wanted "switch $records"; then
            program "base switch, $records=switch" -- "$BENCH/bench_baseswitch" --use "$dir" "$switches"
            reference "base switch, $records" "sqlite3 '$dir/bases/COLLECT2.DB' 'SELECT $LIST_COLUMNS FROM COLLECT2 ORDER BY $LIST_ORDER' >/dev/null"
        fi
    done
    for records in "$SMALL" "$LARGE"; do
        if wanted "search $records"; then
            # Each search just before its reference, so that the two meet
            # the machine alike.
            local search
            for search in "${SEARCHES[@]}"; do
                local name=${search%%:*}
                program "search $name, $records=search-$name" -- "$BENCH/bench_search" --use "$SEARCHDIR/search-$records" 1 "$name"
                reference "search $name, $records" "sqlite3 '$SEARCHDIR/search-$records/COLLECT1.DB' <'$WORK/search-$name.sql' >/dev/null"
            done
        fi
    done
    if wanted "text"; then
        program "text export, $LARGE=textexport" "text import, $LARGE=textimport" -- "$BENCH/bench_textexchange" --use "$LARGEDIR/bases"
        # The program sorts with two helper threads: so does the shell here.
        reference "text export, $LARGE" "sqlite3 -cmd 'PRAGMA threads=2' -list -separator '|' '$LARGEDIR/bases/COLLECT1.DB' 'SELECT $TEXT_COLUMNS FROM COLLECT1 ORDER BY Reference, rowid' >'$SCRATCH/export.txt'"
        reference "text import, $LARGE" "rm -f '$SCRATCH/import.db' && sqlite3 '$SCRATCH/import.db' '.read \"$WORK/import-schema.sql\"' '.import --csv \"$WORK/import-$LARGE.csv\" COLLECT1'"
        rm -f "$SCRATCH/export.txt" "$SCRATCH/import.db"
    fi
    if wanted "html"; then
        program "HTML table, $LARGE=html" -- "$BENCH/bench_html" --use "$LARGEDIR/bases"
        reference "HTML table, $LARGE" "sqlite3 -cmd 'PRAGMA threads=2' -html '$LARGEDIR/bases/COLLECT1.DB' 'SELECT $HTML_COLUMNS FROM COLLECT1 ORDER BY $LIST_ORDER, rowid' >'$SCRATCH/table.htm'"
        rm -f "$SCRATCH/table.htm"
    fi
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "-" }'; }
column() { awk -v c="$2" '{ print $c }' "$1" | median; }

# The median of the rounds' own ratios of wall times, program / reference:
# a round runs the two one after the other, so a machine that slows down
# or speeds up between rounds moves both.
round_ratio() { paste -d' ' "$1" "$2" | awk '$4 > 0 { print $1 / $4 }' | median; }

summary() {
    [ -f "$RESULTS/order" ] || return 0
    printf '\n%s, medians of %s; load at the end: %s\n' "$(date -u '+%F %H:%M UTC')" "$ROUNDS" "$(cut -d' ' -f1-3 /proc/loadavg)"
    printf '| operation | program wall | processor | peak | reference wall | processor | peak | wall ratio | processor ratio | wall ratio by round |\n'
    printf '|---|---|---|---|---|---|---|---|---|---|\n'
    local op
    while IFS= read -r op; do
        local f=$RESULTS/$op.prog
        local pw pc pm rw rc rm
        pw=$(column "$f" 1); pc=$(column "$f" 2); pm=$(column "$f" 3)
        if [ -f "$RESULTS/$op.ref" ]; then
            rw=$(column "$RESULTS/$op.ref" 1); rc=$(column "$RESULTS/$op.ref" 2); rm=$(column "$RESULTS/$op.ref" 3)
            local rr
            rr=$(round_ratio "$f" "$RESULTS/$op.ref")
            awk -v op="$op" -v pw="$pw" -v pc="$pc" -v pm="$pm" -v rw="$rw" -v rc="$rc" -v rm="$rm" -v rr="$rr" 'BEGIN {
                printf "| %s | %.0f ms | %.0f ms | %.0f MiB | %.0f ms | %.0f ms | %.0f MiB | %.2fx | %.2fx | %.2fx |\n",
                       op, pw, pc, pm, rw, rc, rm, (rw > 0 ? pw / rw : 0), (rc > 0 ? pc / rc : 0), rr }'
        else
            awk -v op="$op" -v pw="$pw" -v pc="$pc" -v pm="$pm" 'BEGIN {
                printf "| %s | %.0f ms | %.0f ms | %.0f MiB | | | | | | |\n", op, pw, pc, pm }'
        fi
    done <"$RESULTS/order"
}

prepare
for r in $(seq 1 "$ROUNDS"); do
    round "$r"
done
summary | tee -a "$LOG"
echo "(the programs' own output: $LOG)" >&2
