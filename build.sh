#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds ZOLTRAX, and plays or tests it.
#   ./build.sh play [options]   build and start the game in a window
#   ./build.sh test             build and run the whole test suite
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(build-essential cmake pkg-config clang libclang-rt-14-dev libsdl2-dev libpng-dev unifont
          libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool libx11-dev
          desktop-file-utils cppcheck)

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

build() {
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build -j"$(jobs)"
}

# Layers point down only: SDL stays in src/host, and nothing below the host
# includes it.
layer_check() {
    local bad
    bad=$(grep -rnE '#\s*include\s*[<"](SDL|host/)' src --include='*.h' --include='*.cpp' | grep -v '^src/host/' || true)
    if [ -n "$bad" ]; then
        echo "layer check failed: SDL or host headers outside src/host:"
        echo "$bad"
        return 1
    fi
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
        echo "fuzzing $t for 20 s"
        "build-fuzz/fuzz/$t" -max_total_time=20 -print_final_stats=0 "$corpus" >"build-fuzz/$t.log" 2>&1 ||
            { tail -50 "build-fuzz/$t.log"; echo "$t failed"; return 1; }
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
    build
    (cd build && ctest --output-on-failure -j"$(jobs)" --timeout 600)
    fuzz_smoke
    echo "all tests passed"
    ;;
*)
    echo "usage: $0 play [options] | test" >&2
    exit 2
    ;;
esac
