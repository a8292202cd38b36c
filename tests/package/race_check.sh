#!/usr/bin/env bash
# An installed program races course 0's golden practice race from the
# keyboard to its finish, frame for frame the golden trace, and leaves
# through EXIT; its record book, no longer the pristine one, and the race's
# replay are then in the player's data folder.
#   race_check.sh PROGRAM PRISTINE_BOOK WORK
# (WORK: an empty folder for the key scripts and traces; XDG_DATA_HOME
# names the data folder's parent.)
set -euo pipefail
program=$1
pristine=$2
work=$3
here=$(cd "$(dirname "$0")" && pwd)
golden=$here/../shell/golden
records=${XDG_DATA_HOME:?the data folder is to be named}/zoltrax
fail() { echo "race check: $*" >&2; exit 1; }
cd "$work"

# The first race frame's tick, from a run up to the race.
bash "$here/replay_keys.sh" "$golden/zoltvtr.000" >menu.keys
"$program" --headless -l --keys=menu.keys --trace=probe.txt --max-ticks=1000 >/dev/null 2>&1 || [ $? -eq 3 ] ||
    fail "$program did not start"
first_tick=$(sed -n 's/^frame 0 tick=\([0-9]*\) .*/\1/p' probe.txt)
[ -n "$first_tick" ] || fail "no race started within 1000 ticks"

bash "$here/replay_keys.sh" "$golden/zoltvtr.000" "$first_tick" >race.keys
"$program" --headless -l --keys=race.keys --trace=race.txt --max-ticks=20000 >race.out 2>&1 ||
    fail "the race did not end through EXIT (exit code $?): $(cat race.out)"
frames() { grep '^frame' "$1" | sed 's/ tick=[0-9]*//; s/ page=[0-9A-F]*//'; }
difference=$(diff <(frames race.txt) <(frames "$golden/trace.000") | head -3) ||
    fail "the race is not the recorded one: $difference"
[ "$(stat -c %s "$records/zoltvtr.000" 2>/dev/null)" = "$(stat -c %s "$golden/zoltvtr.000")" ] ||
    fail "no replay of the race's $(frames race.txt | wc -l) frames in $records"
cmp -s "$records/zolt.dat" "$pristine" && fail "the race left no record in $records/zolt.dat"
echo "race check passed: $(frames race.txt | wc -l) frames, records in $records"
