#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what it carries for
# the player beside the program: the manual page against the program's
# --help, the store metadata and the desktop entry.
#   installed_test.sh BUILD_DIR BINDIR
set -euo pipefail
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$1" --prefix "$work/prefix" >/dev/null
bash "$here/manual_check.sh" "$work/prefix/$2/zoltrax" "$work/prefix/share/man/man6/zoltrax.6"
bash "$here/metadata_check.sh" "$work/prefix"
