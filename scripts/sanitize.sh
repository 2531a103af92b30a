#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UndefinedBehaviorSanitizer in
# its own folder (build-sanitize) and runs the whole test suite there. The
# first fault stops its test with a stack trace. Run it by hand before a
# change that touches object lifetimes, pointers or casts; CI does not.
# VITRORAMA_JOBS caps the build's and the run's parallel jobs (default: every
# core), for a machine others are using: VITRORAMA_JOBS=4 nice bash ...
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing_packages
BUILD="${VITRORAMA_SANITIZE_DIR:-$ROOT/build-sanitize}"
FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
    -DCMAKE_CXX_FLAGS="$FLAGS" -DCMAKE_C_FLAGS="$FLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="$FLAGS" -DCMAKE_SHARED_LINKER_FLAGS="$FLAGS" >/dev/null
JOBS="${VITRORAMA_JOBS:-$(nproc)}"
cmake --build "$BUILD" -j "$JOBS"
cd "$BUILD"
# Qt and fontconfig keep some memory for the life of the process: leaks are
# not what this run looks for.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
# Under the sanitizers the workbook tests take several times their usual
# time: ctest's default limit of 300 s a program is too short for them.
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$JOBS" --timeout 1500 "$@"
