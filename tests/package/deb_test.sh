#!/usr/bin/env bash
# The Debian package as a player gets it: lintian finds no error and no
# warning; dpkg installs it into a fresh root, where it has its files, its
# manual page agrees with its --help and its store metadata is valid; the
# installed program, started headless from that root, races a recorded
# practice race from the keyboard to its finish, frame for frame the
# recorded one, and keeps the record book and the replay in
# $XDG_DATA_HOME/zoltrax, writing nothing into the root, and opens its
# window on an X server; removing and purging the package leave the
# player's records as they were.
#   deb_test.sh CHANGES    (the .changes file of the package build)
set -euo pipefail
changes=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }

deb=$(dirname "$changes")/$(sed -n 's/^ [0-9a-f]\{32\} [0-9]* [a-z]* [a-z]* \(zoltrax_[^_]*_[^_]*\.deb\)$/\1/p' "$changes")
[ -f "$deb" ] || fail "no zoltrax package named in $changes"

echo "lintian $(basename "$changes"):"
lintian --fail-on error,warning --display-info --pedantic "$changes" || fail "lintian reports errors or warnings"

# A fresh root with an empty package database.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
dpkg_options=(--root="$root" --log="$work/dpkg.log" --force-bad-path)
[ "$(id -u)" -eq 0 ] || dpkg_options+=(--force-not-root)
in_root() { dpkg "${dpkg_options[@]}" "$@"; }
# The libraries it depends on are the host's: the root holds only the package.
in_root --force-depends --install "$deb" >"$work/dpkg.out" 2>&1 ||
    fail "dpkg could not install $deb into $root: $(cat "$work/dpkg.out")"

program=$root/usr/games/zoltrax
page=$root/usr/share/man/man6/zoltrax.6.gz
for f in /usr/games/zoltrax /usr/lib/games/zoltrax/zoltrax-window.so /usr/share/games/zoltrax/zolt.dat \
         /usr/share/applications/zoltrax.desktop /usr/share/man/man6/zoltrax.6.gz \
         /usr/share/doc/zoltrax/copyright /usr/share/doc/zoltrax/changelog.gz; do
    in_root --listfiles zoltrax | grep -qx "$f" || fail "the package has no $f"
done
[ "$(in_root --listfiles zoltrax | grep -c '^/usr/share/icons/hicolor/[0-9]*x[0-9]*/apps/zoltrax.png$')" -ge 4 ] ||
    fail "the package has fewer than four icon sizes"
grep -qx 'Exec=/usr/games/zoltrax' "$root/usr/share/applications/zoltrax.desktop" ||
    fail "the desktop entry does not start /usr/games/zoltrax"
dpkg-deb --field "$deb" Depends | grep -q 'libsdl2-2\.0-0' || fail "the package does not depend on SDL 2 for its window"

# --version: the package's version, and the commit the package was built from.
version=$("$program" --version)
[ "$(head -1 <<<"$version")" = "ZOLTRAX $(dpkg-deb --field "$deb" Version)" ] ||
    fail "--version says '$(head -1 <<<"$version")', the package is $(dpkg-deb --field "$deb" Version)"
grep -qE '^commit [0-9a-f]{40}(-modified)?$' <<<"$version" || fail "--version names no commit: $version"

gunzip -c "$page" >"$work/zoltrax.6"
bash "$here/manual_check.sh" "$program" "$work/zoltrax.6" "$root"
bash "$here/metadata_check.sh" "$root/usr"

# The race, with the player's folders in the scratch folder.
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
records=$XDG_DATA_HOME/zoltrax
touch "$work/before_race"
mkdir "$work/race"
bash "$here/race_check.sh" "$program" "$root/usr/share/games/zoltrax/zolt.dat" "$work/race"

# A window, on an X server of its own: the program finds its window module
# in the root and runs to the tick limit.
said=$(SDL_AUDIODRIVER=dummy bash "$here/../host/window/under_xvfb.sh" "$program" -l --max-ticks=30 2>&1) || [ $? -eq 3 ] ||
    fail "the installed program opened no window: $said"
written=$(find "$root" -newer "$work/before_race" ! -path "$root/var/lib/dpkg*")
[ -z "$written" ] || fail "the program wrote into the root: $written"

# Removing and purging the package leave the player's records.
sums=$(sha256sum "$records"/zolt.dat "$records"/zoltvtr.000)
in_root --remove zoltrax >"$work/dpkg.out" 2>&1 || fail "dpkg could not remove the package: $(cat "$work/dpkg.out")"
[ ! -e "$program" ] || fail "the program is still there after removal"
in_root --purge zoltrax >"$work/dpkg.out" 2>&1 || fail "dpkg could not purge the package: $(cat "$work/dpkg.out")"
[ "$(sha256sum "$records"/zolt.dat "$records"/zoltvtr.000)" = "$sums" ] || fail "removal changed the records"
echo "package test passed: $(basename "$deb")"
