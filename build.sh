#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds ZOLTRAX, and plays or tests it.
#   ./build.sh play [options]   build and start the game in a window
#   ./build.sh test             build and run the whole test suite
#   ./build.sh install [PREFIX] build and install (default prefix ~/.local)
#   ./build.sh deb              build the Debian package build/zoltrax_VERSION_ARCH.deb
#   ./build.sh web              build the browser page (build-web/site/) and the node program
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(build-essential cmake pkg-config clang libclang-rt-14-dev libsdl2-dev libpng-dev unifont
          libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool libx11-dev
          desktop-file-utils cppcheck clang-format imagemagick openbox x11-utils
          debhelper dpkg-dev fakeroot lintian appstream groff man-db
          emscripten nodejs chromium)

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

# The browser build (emscripten) beside the native one, whose data build it
# takes: the page in build-web/site/, the node program in build-web/node/.
build_web() {
    export EMSDK_PYTHON=/usr/bin/python3 NODE_PATH=/usr/share/nodejs
    emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DZOLTRAX_NATIVE_BUILD="$PWD/build" >/dev/null
    cmake --build build-web -j"$(jobs)"
}

# Layers point down only: every folder's includes go down the graph
# src/layers.txt declares (scripts/layer_graph.sh prints it; the README shows
# it), and the system headers of one front-end stay in its folder: SDL in
# the window's, emscripten in the browser page's.
declare -A HEADER_FOLDER=([SDL]=src/host/window [emscripten]=src/host/web)
layer_check() {
    local header bad failed=0
    for header in "${!HEADER_FOLDER[@]}"; do
        bad=$(grep -rnE "#\s*include\s*[<\"]$header" src --include='*.h' --include='*.cpp' |
            grep -v "^${HEADER_FOLDER[$header]}/" || true)
        if [ -n "$bad" ]; then
            echo "layer check failed: $header headers outside ${HEADER_FOLDER[$header]}:"
            echo "$bad"
            failed=1
        fi
    done
    ((failed == 0)) || return 1
    scripts/layer_graph.sh --readme README.md
}

# One formatting style: every C and C++ file as .clang-format has it.
format_check() {
    git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format --dry-run -Werror
}

# The suite of a build folder, every test run once; the window tests, which
# each drive an X server of their own, one after another.
suite() {
    (cd "$1" && ctest --output-on-failure -j"$(jobs)" --timeout 900 -E '^host_window_' &&
        ctest --output-on-failure --timeout 900 -R '^host_window_')
}

# The whole suite again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer (any report fails the test that made it).
sanitized_suite() {
    cmake -S . -B build-sanitize -DZOLTRAX_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" >/dev/null
    cmake --build build-sanitize -j"$(jobs)"
    suite build-sanitize
}

# cppcheck over every source folder, with the project file kept in the
# repository; any finding fails.
static_analysis() {
    cppcheck --project=zoltrax.cppcheck --enable=warning,performance,portability --std=c++20 --language=c++ \
        --inline-suppr --quiet --error-exitcode=1 -j"$(jobs)"
}

# The fuzz targets, built with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, each run for FUZZ_SECONDS from its seeds; up
# to FUZZ_JOBS (default: one per core) run at a time, each on one core.
# Every target's log is kept in build-fuzz/logs; any report fails.
fuzz_smoke() {
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -DZOLTRAX_FUZZ=ON -DZOLTRAX_WINDOW=OFF \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    local targets
    targets=$(cd fuzz && ls ./*.cpp 2>/dev/null | sed 's|^\./\(.*\)\.cpp$|fuzz_\1|')
    [ -n "$targets" ] || return 0
    # shellcheck disable=SC2086
    cmake --build build-fuzz -j"$(jobs)" --target $targets
    local fuzz_jobs=${FUZZ_JOBS:-$(jobs)}
    rm -rf build-fuzz/logs
    mkdir -p build-fuzz/logs
    local t
    for t in $targets; do
        mkdir -p "build-fuzz/corpus/${t#fuzz_}"
        [ -d "fuzz/corpus/${t#fuzz_}" ] && cp -n fuzz/corpus/"${t#fuzz_}"/* "build-fuzz/corpus/${t#fuzz_}"/ 2>/dev/null || true
    done
    # Each run leaves its exit status beside its log; a crash input lands in logs/.
    # shellcheck disable=SC2016
    printf '%s\n' "$targets" | xargs -P "$fuzz_jobs" -I{} sh -c '
        t=$1
        "build-fuzz/fuzz/$t" -max_total_time="$2" -print_final_stats=1 -artifact_prefix="build-fuzz/logs/$t-" \
            "build-fuzz/corpus/${t#fuzz_}" >"build-fuzz/logs/$t.log" 2>&1
        echo $? >"build-fuzz/logs/$t.status"' sh {} "$FUZZ_SECONDS"
    local failed=0 status
    for t in $targets; do
        status=$(cat "build-fuzz/logs/$t.status" 2>/dev/null || echo missing)
        if [ "$status" != 0 ]; then
            tail -50 "build-fuzz/logs/$t.log"
            echo "$t failed (exit $status), log in build-fuzz/logs/$t.log"
            failed=1
            continue
        fi
        echo "$t: $(sed -n 's/^stat::number_of_executed_units: *//p' "build-fuzz/logs/$t.log") runs in $FUZZ_SECONDS s, clean"
    done
    return $failed
}

# The Debian package, built by dpkg-buildpackage (source and binary) from a
# copy of the working tree in build/deb/ that carries the commit it comes
# from; the package and its source land in build/deb/ with the build's log,
# the package also in build/. Its checks are left to ./build.sh test unless
# DEB_BUILD_OPTIONS says otherwise.
debian_package() {
    local version stage
    version=$(dpkg-parsechangelog -S Version)
    stage=build/deb/zoltrax-$version
    rm -rf build/deb
    mkdir -p "$stage"
    git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' f; do if [ -e "$f" ]; then printf '%s\0' "$f"; fi; done |
        tar --null -T - -cf - | tar -xf - -C "$stage"
    cmake -DSOURCE_DIR=. -DEXPORT_TO="$stage" -P scripts/source_commit.cmake
    local options=${DEB_BUILD_OPTIONS-nocheck}
    [[ " $options " == *" parallel="* ]] || options+=" parallel=$(jobs)"
    local profiles=()
    if [[ " $options " == *" nocheck "* ]]; then profiles=(--build-profiles=nocheck); fi
    echo "dpkg-buildpackage in $stage (log: build/deb/build.log)"
    if ! (cd "$stage" && DEB_BUILD_OPTIONS="$options" dpkg-buildpackage -us -uc "${profiles[@]}") \
        >build/deb/build.log 2>&1; then
        tail -50 build/deb/build.log
        echo "the package build failed, log in build/deb/build.log"
        return 1
    fi
    cp "build/deb/$(package_stem).deb" build/
    echo "built build/$(package_stem).deb"
}

# zoltrax_VERSION_ARCH, the name of the package build's files.
package_stem() { echo "zoltrax_$(dpkg-parsechangelog -S Version)_$(dpkg-architecture -q DEB_HOST_ARCH)"; }

# The Debian package built, then installed into a throw-away root, raced
# and removed there (tests/package/deb_test.sh).
package_test() {
    debian_package
    bash tests/package/deb_test.sh "build/deb/$(package_stem).changes"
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
    build_web
    suite build
    package_test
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
deb)
    install_missing
    debian_package
    ;;
web)
    install_missing
    build
    build_web
    echo "the page is in build-web/site (serve it: python3 -m http.server --bind 127.0.0.1 -d build-web/site)"
    ;;
*)
    echo "usage: $0 play [options] | test | install [PREFIX] | deb | web" >&2
    exit 2
    ;;
esac
