#!/usr/bin/env bash
# Set-up, build, run and test on Debian 12.
#   scripts/velmora.sh run    install what is missing, build, start the program
#   scripts/velmora.sh test   install what is missing, build, run every test
#   scripts/velmora.sh build  install what is missing, build
#   scripts/velmora.sh sanitize  the same tests under AddressSanitizer and UBSan
#   scripts/velmora.sh fuzz [NAME...]  the fuzzing harnesses, a million executions each
#   scripts/velmora.sh package  install what is missing, build the programs, make build/velmora_VERSION_amd64.deb
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${VELMORA_BUILD_DIR:-$here/build}

# Build and run time: compiler, Qt, OpenCV, MuPDF (and the libraries it was built against), AVIF,
# JSON, the potrace program, and fonts with Arial's metrics and the emoji the controls show.
# Tests: ezdxf (independent DXF reader), librsvg (independent SVG renderer), Xvfb, openssl
# (certificates for the test HTTPS server of the update check), LibreCAD (its 1 335 DXF drawings,
# which the import test reads), desktop-file-utils (the desktop entry's check), GNU parallel and
# rsync (the README's batch recipes, which a test runs; parallel sends files to other machines
# with rsync).
PACKAGES=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-image-formats-plugins qt6-translations-l10n libgl-dev
  libopencv-dev libavif-dev nlohmann-json3-dev
  libmupdf-dev libmujs-dev libgumbo-dev libopenjp2-7-dev libjbig2dec0-dev libjpeg-dev libharfbuzz-dev libfreetype-dev zlib1g-dev
  potrace fonts-liberation2 fonts-noto-color-emoji
  python3 python3-ezdxf librsvg2-bin xvfb xauth openssl librecad desktop-file-utils parallel rsync
)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build() {
  cmake -S "$here" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build_dir" -j"$(nproc)"
}

case "${1:-}" in
  run)
    install_missing
    build
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
      echo "No graphical display here (DISPLAY and WAYLAND_DISPLAY are unset), so the window cannot open."
      echo "Start it under a virtual X server instead:"
      echo "    xvfb-run -a $build_dir/velmora"
      exit 1
    fi
    exec "$build_dir/velmora"
    ;;
  test)
    install_missing
    build
    cd "$build_dir"
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
    ;;
  build)
    install_missing
    build
    ;;
  sanitize)
    # Every test under AddressSanitizer and UBSan, in a build folder of its own. A sanitizer report
    # ends the test process with an error, so the run fails on it. Leaks are not counted: Qt, fonts
    # and the graphics stack keep allocations until exit by design. Fatal signals are left to the
    # program's own crash handler, which the crash tests check.
    install_missing
    build_dir=${VELMORA_SANITIZE_BUILD_DIR:-$here/build-sanitize}
    cmake -S "$here" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE=ON >/dev/null
    cmake --build "$build_dir" -j"$(nproc)"
    cd "$build_dir"
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:handle_segv=0:handle_sigbus=0:handle_sigill=0:handle_sigfpe=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
    ;;
  fuzz)
    # The fuzzing harnesses (fuzz/), built with clang, libFuzzer, ASan and UBSan in a folder of
    # their own, each run over its seed corpus (fuzz/corpus/NAME, never written to) and a work
    # corpus in the build folder: scripts/velmora.sh fuzz [NAME...], with FUZZ_RUNS executions
    # each (default 1 000 000). A crash leaves its input as crash-* in the build folder.
    install_missing
    command -v clang++ >/dev/null || { PACKAGES=(clang); install_missing; }
    build_dir=${VELMORA_FUZZ_BUILD_DIR:-$here/build-fuzz}
    CC=clang CXX=clang++ cmake -S "$here" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_FUZZ=ON -DVELMORA_BUILD_TESTS=OFF >/dev/null
    names=("${@:2}")
    [ ${#names[@]} -eq 0 ] && names=(dxf svg_path presets update edits picture job readback)
    cmake --build "$build_dir" -j"$(nproc)" --target "${names[@]/#/fuzz_}"
    cd "$build_dir"
    for n in "${names[@]}"; do
      mkdir -p "corpus-$n"
      echo "== fuzz_$n"
      # DXF inputs need room for nested blocks and arrays: a chain of 1 000 blocks is 60 KB.
      max_len=65536
      [ "$n" = dxf ] && max_len=1048576
      ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 QT_QPA_PLATFORM=offscreen \
        "./fuzz/fuzz_$n" -runs="${FUZZ_RUNS:-1000000}" -max_len="$max_len" -timeout=10 -rss_limit_mb=2560 -print_final_stats=1 \
        "corpus-$n" "$here/fuzz/corpus/$n"
    done
    ;;
  package)
    # The Debian package of both programs (CPack; cmake/packaging.cmake): dpkg-shlibdeps names the
    # libraries' packages, and it needs file(1) to tell the programs from data.
    PACKAGES+=(dpkg-dev file)
    install_missing
    cmake -S "$here" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build_dir" -j"$(nproc)" --target velmora velmora-trace
    cd "$build_dir"
    cpack -G DEB
    ls "$build_dir"/velmora_*_amd64.deb
    ;;
  *)
    echo "usage: $0 run|test|build|sanitize|fuzz [NAME...]|package" >&2
    exit 1
    ;;
esac
