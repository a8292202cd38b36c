#!/usr/bin/env bash
# The installed store metadata and desktop entry: the AppStream file is
# valid (no error, warning, info or pedantic note), named by its component
# ID, and launches a desktop entry of the install, which is valid too.
#   metadata_check.sh PREFIX
set -euo pipefail
prefix=$1
fail() { echo "metadata check: $*" >&2; exit 1; }

shopt -s nullglob
files=("$prefix"/share/metainfo/*.metainfo.xml)
[ ${#files[@]} -eq 1 ] || fail "expected one metainfo file in $prefix/share/metainfo, found ${#files[@]}"
metainfo=${files[0]}
said=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || fail "appstreamcli: $said"
[ "$(grep -cv 'Validation was successful' <<<"$said")" -eq 0 ] || fail "appstreamcli: $said"

id=$(sed -n 's|^ *<id>\(.*\)</id> *$|\1|p' "$metainfo")
[ "$(basename "$metainfo")" = "$id.metainfo.xml" ] || fail "$metainfo is not named by its ID $id"
launchable=$(sed -n 's|^ *<launchable type="desktop-id">\(.*\)</launchable> *$|\1|p' "$metainfo")
desktop=$prefix/share/applications/$launchable
[ -f "$desktop" ] || fail "the metadata launches $launchable, which the install does not have"
said=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $said"
[ -z "$said" ] || fail "desktop-file-validate: $said"
grep -q '<screenshot type="default">' "$metainfo" || fail "no default screenshot in $metainfo"
echo "metadata check passed: $id"
