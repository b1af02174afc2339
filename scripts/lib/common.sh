# Shared by scripts/run and scripts/test: install what is missing, then build.
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD="$ROOT/build"

# qt6-translations-l10n holds Qt's own Japanese texts, which the program loads at start-up; the
# picture engine decodes JPEGs with libjpeg-turbo; the window layer talks to the X server through
# libxcb for window-manager hints Qt does not set.
BUILD_PACKAGES=(cmake g++ make pkg-config qt6-base-dev libxcb1-dev libgtest-dev qt6-translations-l10n
    libjpeg62-turbo-dev)
# The beep is the desktop's bell sound, played through libcanberra.
BUILD_PACKAGES+=(libcanberra-dev)
# A test turns the wheel through Qt's entry for the platform's input, in its private headers.
BUILD_PACKAGES+=(qt6-base-private-dev)
TEST_PACKAGES=(xvfb xauth xdotool x11-utils imagemagick openbox wmctrl python3-xlib)
# The frames and buttons that Xfce's window manager gives each window.
TEST_PACKAGES+=(xfwm4)
# The package test: cpack's Debian package with its dependencies (dpkg-dev, file), the desktop
# entry and the AppStream metainfo validated, lintian's checks, and devscripts' hardening-check.
TEST_PACKAGES+=(dpkg-dev file desktop-file-utils appstream lintian devscripts)
# A medium that stops answering: a FUSE daemon in Python, unmounted by fusermount3.
TEST_PACKAGES+=(python3-fusepy fuse3)
# The interface is compared under these locales, which Debian's locales package generates.
TEST_PACKAGES+=(locales)
TEST_LOCALES=(en_US.UTF-8 ja_JP.UTF-8)
# The checks after the tests: clang-format's layout and clang-tidy's findings.
TEST_PACKAGES+=(clang-format clang-tidy)
# The Wayland smoke tests: the program natively (Qt's Wayland plugin) in a headless sway, keys
# through wtype's virtual keyboard, screenshots by grim.
TEST_PACKAGES+=(qt6-wayland sway grim wtype)
# The title bar the program draws itself where the compositor leaves it to the client: a
# headless weston and its screenshooter.
TEST_PACKAGES+=(weston)
# The bell heard: a private sound server's null sink, recorded and measured.
TEST_PACKAGES+=(pulseaudio pulseaudio-utils sox libcanberra-pulse)
# What a screen reader reads: the accessibility bus on a private D-Bus session, read by pyatspi.
TEST_PACKAGES+=(dbus at-spi2-core python3-pyatspi)
# bench/speed: djpeg for the decode limit, real photos from Debian's wallpaper packages, ImageMagick
# to read their sizes and Xvfb for runs through the X server.
BENCH_PACKAGES=(libjpeg-turbo-progs lomiri-wallpapers plasma-workspace-wallpapers mate-backgrounds
    imagemagick xvfb)
# scripts/fuzz only (CI does not fuzz): clang with libFuzzer and the sanitizer runtimes, and
# ImageMagick for seed pictures of the kinds Qt cannot write.
FUZZ_PACKAGES=(clang libclang-rt-dev imagemagick)

missing_packages() {
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
    done
}

install_packages() {
    local missing
    missing=$(missing_packages "$@")
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" != 0 ]; then
        echo "missing Debian packages: $missing (run as root, or install them)" >&2
        return 1
    fi
    echo "installing: $missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # shellcheck disable=SC2086
    apt-get install -y -qq --no-install-recommends $missing
}

# Japanese captions need a font that has the glyphs.
install_japanese_font() {
    if ! command -v fc-list >/dev/null || [ -z "$(fc-list :lang=ja 2>/dev/null)" ]; then
        install_packages fontconfig fonts-noto-cjk
    fi
}

# generate_locales LOCALE...: the way Debian keeps them, listed in /etc/locale.gen, so that a
# later locale-gen keeps them too.
generate_locales() {
    local wanted=() name
    for name in "$@"; do
        # locale -a spells UTF-8 as utf8.
        locale -a 2>/dev/null | grep -qixF "${name/UTF-8/utf8}" || wanted+=("$name")
    done
    [ ${#wanted[@]} -eq 0 ] && return 0
    if [ "$(id -u)" != 0 ]; then
        echo "missing locales: ${wanted[*]} (run as root, or generate them)" >&2
        return 1
    fi
    for name in "${wanted[@]}"; do
        if grep -q "^# *$name UTF-8\$" /etc/locale.gen; then
            sed -i "s/^# *\($name UTF-8\)\$/\1/" /etc/locale.gen
        elif ! grep -q "^$name UTF-8\$" /etc/locale.gen; then
            echo "$name UTF-8" >>/etc/locale.gen
        fi
    done
    locale-gen >/dev/null
}

# Options of the configure step; scripts/test adds its own (warnings as errors, the benchmarks).
BUILD_OPTIONS=(-DORVINDEL_WERROR=OFF)

# build [TARGET...]: configures, then builds the targets named, or everything.
build() {
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
        "${BUILD_OPTIONS[@]}" >/dev/null
    local targets=()
    [ $# -gt 0 ] && targets=(--target "$@")
    cmake --build "$BUILD" -j"$(nproc)" "${targets[@]}"
}

# The C++ sources the checks look at: everything of ours that the build compiles.
cxx_sources() {
    git -C "$ROOT" ls-files -- '*.cpp' '*.h' | grep -E '^(src|tests|bench|fuzz)/' | sed "s|^|$ROOT/|"
}

# Fails when a source is not laid out as .clang-format says, or clang-tidy finds anything
# (.clang-tidy); needs build() first, for the compile commands.
check_sources() {
    local sources
    mapfile -t sources < <(cxx_sources)
    echo "clang-format: ${#sources[@]} files"
    clang-format --dry-run --Werror "${sources[@]}"
    echo "clang-tidy: the sources the build compiles"
    # Headers are checked through the sources that include them (HeaderFilterRegex).
    run-clang-tidy -p "$BUILD" -quiet -j "$(nproc)" "$ROOT/(src|tests|bench|fuzz)/.*\.cpp$" \
        >"$BUILD/clang-tidy.log" 2>&1 || {
        grep -E '(error|warning): ' "$BUILD/clang-tidy.log" | sort -u >&2
        echo "clang-tidy found the above; the whole log is $BUILD/clang-tidy.log" >&2
        return 1
    }
    echo "clang-tidy: no findings"
}
