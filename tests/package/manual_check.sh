#!/usr/bin/env bash
# The installed manual page against the installed program: every option
# --help lists is in the page and every option the page lists is in --help
# (host and game options alike); the page renders without a warning from
# groff or man; every file of the install it names is there.
#   manual_check.sh PROGRAM PAGE [ROOT]
# (ROOT: where the install's absolute paths lie, for a package unpacked
# under another root.)
set -euo pipefail
program=$1
page=$2
root=${3:-}
fail() { echo "manual check: $*" >&2; exit 1; }
[ -f "$page" ] || fail "no manual page $page"

# Option names (-x, --name) in the text on standard input.
option_names() { grep -oE -- '(^|[ ",:])--?[a-z][a-z-]*' | sed -E 's/^[ ",:]//' | sort -u; }

# --help: the option column of each line under "Host options:", and the
# paragraph "Game options:".
help=$("$program" --help) || fail "$program --help failed"
help_host=$(awk '/^Host options:/ { on = 1; next } on && /^$/ { exit } on' <<<"$help" |
    sed -E 's/^  ([^ ]+( [^ ]+)*)  .*/\1/' | option_names)
help_game=$(awk '/^Game options:/ { on = 1 } on && /^$/ { exit } on' <<<"$help" | sed 's/^Game options://' | option_names)

# The page: the tag line of each item (the line after .TP) of a section.
page_items() {
    awk -v section="$1" '$0 == ".SH \"" section "\"" { on = 1; next } /^\.SH/ { on = 0 }
                         on && previous == ".TP" { print } { previous = $0 }' "$page" | sed 's/\\-/-/g' | option_names
}
page_host=$(page_items "HOST OPTIONS")
page_game=$(page_items "GAME OPTIONS")

compare() {
    local what=$1 from_help=$2 from_page=$3 least=$4
    [ "$(wc -l <<<"$from_help")" -ge "$least" ] || fail "fewer than $least $what in --help: $from_help"
    local missing extra
    missing=$(comm -23 <(echo "$from_help") <(echo "$from_page"))
    extra=$(comm -13 <(echo "$from_help") <(echo "$from_page"))
    [ -z "$missing" ] || fail "$what that --help lists and the page does not: $missing"
    [ -z "$extra" ] || fail "$what that the page lists and --help does not: $extra"
}
compare "host options" "$help_host" "$page_host" 18
compare "game options" "$help_game" "$page_game" 4

! grep -n '@[A-Z_]*@' "$page" || fail "the install left placeholders in the page"
warnings=$(groff -ww -z -man "$page" 2>&1) || fail "groff failed: $warnings"
[ -z "$warnings" ] || fail "groff warns: $warnings"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man -l failed: $warnings"
[ -z "$warnings" ] || fail "man -l warns: $warnings"

# The install's own files the page names (.I /absolute/path under FILES).
named=$(awk '/^\.SH FILES/ { on = 1; next } /^\.SH/ { on = 0 } on && /^\.I \// { print $2 }' "$page")
[ -n "$named" ] || fail "the page names no installed file"
for f in $named; do
    [ -f "$root$f" ] || fail "the page names $f, which the install does not have"
done
echo "manual check passed: $(wc -l <<<"$help_host") host and $(wc -l <<<"$help_game") game options"
