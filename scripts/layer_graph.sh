#!/usr/bin/env bash
# The folder graph of src/: which folder's files include which other
# folder's headers, counted per folder pair from the `#include "folder/..."`
# lines, checked against the layers that src/layers.txt declares.
#
#   scripts/layer_graph.sh                  prints the graph, checks it
#   scripts/layer_graph.sh --readme FILE    also checks that FILE holds the
#                                           printed table between its
#                                           "layer graph" markers
#   scripts/layer_graph.sh --update FILE    puts the printed table there
#
# A folder is a path under src/ (machine, host/window); an include's folder
# is the path of the header it names, less the file name. Fails on a folder
# of source files that src/layers.txt does not list, a listed folder that is
# not there, a declared use of a folder not declared below it (a cycle in
# the declaration), an include that goes up or sideways against the
# declaration, and a cycle among the includes.
set -euo pipefail
cd "$(dirname "$0")/.."

readme=
update=0
case "${1:-}" in
--readme) readme=${2:?--readme needs a file} ;;
--update) readme=${2:?--update needs a file} update=1 ;;
esac

layers_file=src/layers.txt
declare -a order=()           # folders, bottom first
declare -A declared=()        # folder -> the folders it may include
declare -A rank=()            # folder -> position in order
declare -A count=()           # "from to" -> includes
failed=0

fail() {
    echo "layer graph: $*" >&2
    failed=1
}

while IFS= read -r line; do
    line=${line%%#*}
    [[ $line =~ ^([a-z_/]+):(.*)$ ]] || continue
    folder=${BASH_REMATCH[1]}
    uses=${BASH_REMATCH[2]}
    [ -z "${rank[$folder]:-}" ] || fail "$layers_file lists $folder twice"
    for use in $uses; do
        [ -n "${rank[$use]:-}" ] || fail "$layers_file: $folder uses $use, which is not declared below it"
    done
    rank[$folder]=${#order[@]}
    order+=("$folder")
    read -ra use_list <<<"$uses"
    declared[$folder]=" ${use_list[*]} "
done <"$layers_file"

while IFS= read -r folder; do
    [ -n "${rank[$folder]:-}" ] || fail "src/$folder is not in $layers_file"
done < <(find src -name '*.h' -o -name '*.cpp' | sed 's|^src/||; s|/[^/]*$||' | sort -u)
for folder in "${order[@]}"; do
    [ -d "src/$folder" ] || fail "$layers_file lists $folder, which is no folder of src/"
done

while IFS= read -r hit; do
    file=${hit%%:*}
    from=${file#src/}
    from=${from%/*}
    [[ $hit =~ \"([a-z_/]+)/[^/\"]+\" ]] || continue
    to=${BASH_REMATCH[1]}
    [ "$from" != "$to" ] || continue
    key="$from $to"
    count[$key]=$((${count[$key]:-0} + 1))
    if [[ ${declared[$from]:-} != *" $to "* ]]; then
        if [ -n "${rank[$to]:-}" ] && [ -n "${rank[$from]:-}" ] && ((rank[$to] > rank[$from])); then
            fail "$hit: $from includes $to, a layer above it"
        else
            fail "$hit: $from includes $to, which $layers_file does not let it use"
        fi
    fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]+/' src --include='*.h' --include='*.cpp' | sort)

# Cycles among the includes: take away, again and again, every folder that
# includes no folder still left; whatever stays lies on a cycle.
declare -A left=()
for folder in "${order[@]}"; do left[$folder]=1; done
progress=1
while ((progress)); do
    progress=0
    for folder in "${!left[@]}"; do
        leaf=1
        for key in "${!count[@]}"; do
            [ "${key%% *}" = "$folder" ] && [ -n "${left[${key#* }]:-}" ] && { leaf=0; break; }
        done
        if ((leaf)); then
            unset "left[$folder]"
            progress=1
        fi
    done
done
if ((${#left[@]})); then
    # No picture of a graph that goes round.
    fail "the includes go round in a cycle among (or above) these folders: $(printf '%s\n' "${!left[@]}" | sort | tr '\n' ' ')"
    echo "layer graph: FAILED" >&2
    exit 1
fi

# reaches A B: 0 when A's includes lead to B, directly or through others.
reaches() {
    local key
    for key in "${!count[@]}"; do
        [ "${key%% *}" = "$1" ] || continue
        [ "${key#* }" = "$2" ] && return 0
        reaches "${key#* }" "$2" && return 0
    done
    return 1
}

# A folder's doors down: the folders it includes that it does not also reach
# through another of them (the graph without its shortcuts, as pictured).
doors() {
    local folder=$1 use other out=
    for use in ${declared[$folder]}; do
        [ -n "${count[$folder $use]:-}" ] || continue
        for other in ${declared[$folder]}; do
            [ "$other" != "$use" ] && [ -n "${count[$folder $other]:-}" ] && reaches "$other" "$use" && continue 2
        done
        out+="${out:+, }$use"
    done
    echo "${out:-(none)}"
}

# The table, top layer first; each folder's uses in the declared order, with
# how many includes each has ("counts"), or only the folders it includes
# ("pairs", the README's table, which an include more or less leaves alone).
table() {
    local mode=$1 i folder use cell
    if [ "$mode" = counts ]; then
        echo "| Folder | Doors down | Includes from (count of #include lines) |"
    else
        echo "| Folder | Doors down | Includes from |"
    fi
    echo "|---|---|---|"
    for ((i = ${#order[@]} - 1; i >= 0; i--)); do
        folder=${order[$i]}
        cell=
        for use in ${declared[$folder]}; do
            if [ "$mode" = counts ]; then
                cell+="${cell:+, }$use ${count[$folder $use]:-0}"
            elif [ -n "${count[$folder $use]:-}" ]; then
                cell+="${cell:+, }$use"
            fi
        done
        echo "| \`src/$folder\` | $(doors "$folder") | ${cell:-(none)} |"
    done
}

table counts
printed=$(table pairs)

for folder in "${order[@]}"; do
    for use in ${declared[$folder]}; do
        [ -n "${count[$folder $use]:-}" ] || echo "note: $folder may use $use but includes none of it"
    done
done

if ((update)); then
    begin='<!-- layer graph: begin -->'
    end='<!-- layer graph: end -->'
    awk -v begin="$begin" -v end="$end" -v table="$printed" '
        $0 == begin { print; print table; skip = 1; next }
        $0 == end { skip = 0 }
        !skip { print }' "$readme" >"$readme.new"
    mv "$readme.new" "$readme"
elif [ -n "$readme" ]; then
    in_readme=$(sed -n '/<!-- layer graph: begin -->/,/<!-- layer graph: end -->/p' "$readme" | sed '1d;$d')
    if [ "$in_readme" != "$printed" ]; then
        fail "$readme's layer graph differs from the folder pairs printed above; scripts/layer_graph.sh --update $readme puts the printed one there"
        diff <(echo "$in_readme") <(echo "$printed") >&2 || true
    fi
fi

if ((failed)); then
    echo "layer graph: FAILED" >&2
    exit 1
fi
echo "layer graph: acyclic, every include goes down as $layers_file declares"
