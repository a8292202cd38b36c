#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds ZOLTRAX, and plays or tests it.
#   ./build.sh play [options]   build and start the game in a window
#   ./build.sh test             build and run the whole test suite
#   ./build.sh install [PREFIX] build and install (default prefix ~/.local)
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(build-essential cmake pkg-config clang libclang-rt-14-dev libsdl2-dev libpng-dev unifont
          libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool libx11-dev
          desktop-file-utils cppcheck clang-format imagemagick openbox x11-utils)

install_missing() {
    local missing=() p
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    ((${#missing[@]})) || return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
}

jobs() { nproc 2>/dev/null || echo 2; }
FUZZ_SECONDS=${FUZZ_SECONDS:-30}

build() {
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build -j"$(jobs)"
}

# Layers point down only: SDL stays in src/host, nothing below the host
# includes it, and every folder's includes go down the graph src/layers.txt
# declares (scripts/layer_graph.sh prints it; the README shows it).
layer_check() {
    local bad
    bad=$(grep -rnE '#\s*include\s*[<"](SDL|host/)' src --include='*.h' --include='*.cpp' | grep -v '^src/host/' || true)
    if [ -n "$bad" ]; then
        echo "layer check failed: SDL or host headers outside src/host:"
        echo "$bad"
        return 1
    fi
    scripts/layer_graph.sh --readme README.md
}

# One formatting style: every C and C++ file as .clang-format has it.
format_check() {
    git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format --dry-run -Werror
}

# The whole suite again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer (any report fails the test that made it).
sanitized_suite() {
    cmake -S . -B build-sanitize -DZOLTRAX_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" >/dev/null
    cmake --build build-sanitize -j"$(jobs)"
    (cd build-sanitize && ctest --output-on-failure -j"$(jobs)" --timeout 900)
}

# cppcheck over every source folder, with the project file kept in the
# repository; any finding fails.
static_analysis() {
    cppcheck --project=zoltrax.cppcheck --enable=warning,performance,portability --std=c++20 --language=c++ \
        --inline-suppr --quiet --error-exitcode=1 -j"$(jobs)"
}

# The fuzz targets, built with clang and AddressSanitizer, each run briefly.
fuzz_smoke() {
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -DZOLTRAX_FUZZ=ON -DZOLTRAX_WINDOW=OFF \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    local targets
    targets=$(cd fuzz && ls ./*.cpp 2>/dev/null | sed 's|^\./\(.*\)\.cpp$|fuzz_\1|')
    [ -n "$targets" ] || return 0
    # shellcheck disable=SC2086
    cmake --build build-fuzz -j"$(jobs)" --target $targets
    local t
    for t in $targets; do
        local corpus="build-fuzz/corpus/${t#fuzz_}"
        mkdir -p "$corpus"
        [ -d "fuzz/corpus/${t#fuzz_}" ] && cp -n fuzz/corpus/"${t#fuzz_}"/* "$corpus"/ 2>/dev/null || true
        "build-fuzz/fuzz/$t" -max_total_time=$FUZZ_SECONDS -print_final_stats=1 "$corpus" >"build-fuzz/$t.log" 2>&1 ||
            { tail -50 "build-fuzz/$t.log"; echo "$t failed"; return 1; }
        echo "$t: $(sed -n 's/^stat::number_of_executed_units: *//p' "build-fuzz/$t.log") runs in $FUZZ_SECONDS s, clean"
    done
}

case "${1:-}" in
play)
    shift
    install_missing
    build
    exec ./build/zoltrax "$@"
    ;;
test)
    install_missing
    layer_check
    format_check
    static_analysis
    build
    (cd build && ctest --output-on-failure -j"$(jobs)" --timeout 600)
    sanitized_suite
    fuzz_smoke
    echo "all tests passed"
    ;;
install)
    prefix=${2:-$HOME/.local}
    install_missing
    build
    cmake --install build --prefix "$prefix"
    echo "installed in $prefix: run $prefix/bin/zoltrax"
    ;;
*)
    echo "usage: $0 play [options] | test | install [PREFIX]" >&2
    exit 2
    ;;
esac
