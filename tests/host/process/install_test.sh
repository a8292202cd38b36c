#!/usr/bin/env bash
# Installs the build into a scratch prefix and plays the installed program:
# its records must go to the data folder ($XDG_DATA_HOME/zoltrax), seeded
# from the pristine book, and nothing may be written beside the executable.
#   install_test.sh BUILD_DIR BINDIR DATADIR
# (BINDIR and DATADIR: the program's and the pristine book's folders in the
# prefix, as the build was configured.)
set -euo pipefail
build=$1
bindir=$2
datadir=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
export XDG_DATA_HOME=$work/data
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in "$bindir/zoltrax" "$datadir/zolt.dat" share/applications/zoltrax.desktop \
         share/icons/hicolor/{48x48,64x64,128x128,256x256}/apps/zoltrax.png; do
    [ -f "$prefix/$f" ] || fail "$f not installed"
done
[ -x "$prefix/$bindir/zoltrax" ] || fail "the program is not executable"
grep -qx "Exec=$prefix/$bindir/zoltrax" "$prefix/share/applications/zoltrax.desktop" ||
    fail "the desktop entry does not name the installed program"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/zoltrax.desktop" || fail "desktop entry not valid"
fi
for size in 48 64 128 256; do
    [ "$(head -c 8 "$prefix/share/icons/hicolor/${size}x$size/apps/zoltrax.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
        fail "the $size icon is not a PNG"
done

records=$XDG_DATA_HOME/zoltrax
"$prefix/$bindir/zoltrax" --help | grep -qF "Record book and replays: $records" || fail "--help does not name $records"

# First start: to the main menu and out through EXIT.
cd "$work"
printf '0\n20 UP\n26\n40 Z\n46\n' > menu_exit.txt
"$prefix/$bindir/zoltrax" --headless -l --keys=menu_exit.txt --max-ticks=2000 >/dev/null ||
    fail "the installed program did not start and leave through EXIT"
cmp -s "$records/zolt.dat" "$prefix/$datadir/zolt.dat" || fail "the data folder was not seeded with the pristine book"

# A practice race left with SHIFT+ESC saves the book: into the data folder.
touch -d '2001-01-01' "$records/zolt.dat"
printf '0\n40 Z\n48\n80 Z\n88\n1130 Z\n1138\n1500 ESC SHIFT\n1510\n' > race_save.txt
"$prefix/$bindir/zoltrax" --headless -l --keys=race_save.txt --max-ticks=4000 >/dev/null ||
    fail "the race did not end the program through SHIFT+ESC"
[ "$(stat -c %Y "$records/zolt.dat")" -gt "$(date -d 2002-01-01 +%s)" ] || fail "the record book was not saved in $records"
[ -z "$(ls "$prefix/$bindir" | grep -v '^zoltrax$')" ] ||
    fail "files were written beside the installed program: $(ls "$prefix/$bindir")"
echo "install test passed"
