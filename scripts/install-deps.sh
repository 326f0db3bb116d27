#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks for one job; only missing
# packages are installed, with sudo when not root.
#
#   install-deps.sh --for=start    build and run the program
#   install-deps.sh --for=package  + what the .deb is made and checked with
#                                    (its dependencies computed, lintian)
#   install-deps.sh --for=test     + the test suite (GoogleTest, Xvfb, a German locale, ...)
#                                    and what reallua needs
#   install-deps.sh --for=reallua  what scripts/build-real-lua.sh and the real-Lua
#                                    tests need (the PowerPC and i386 compilers are
#                                    swapped in by that script itself)
#   install-deps.sh --for=sanitize + clang and its sanitizer and libFuzzer runtimes
#   install-deps.sh --for=bench    + Google Benchmark and eatmydata (with the test
#                                    suite's, which the whole-program benchmarks build on)
#   install-deps.sh --for=fresh-check  debootstrap, for scripts/fresh-machine-check.sh
#   install-deps.sh                everything above
#
# --for may be given more than once.
set -euo pipefail

start=(
    cmake ninja-build g++                      # compiler and build
    qt6-base-dev qt6-base-dev-tools libgl-dev  # the window toolkit
    libxcb1-dev                                # a box taking the keyboard focus on X
    qt6-translations-l10n                      # Qt's own texts (buttons, file dialogs) in the user's language
)
package=(
    dpkg-dev file                              # CPack's dependencies: dpkg-shlibdeps on each ELF file
    lintian                                    # the .deb's check
)
test=(
    libgtest-dev libgmock-dev                  # the unit and window tests
    xvfb xdotool x11-utils python3             # the real-window test
    imagemagick                                # its screenshots (import)
    openbox                                    # a window manager's frame
    weston qt6-wayland                         # the window on Wayland
    qt6ct qt6-gtk-platformtheme                # other platform themes
    locales                                    # a decimal-comma locale
    lua5.1                                     # tarnwick-cli's reference: lua5.1, luac5.1
    lua-penlight lua-inspect lua-json          # real Lua sources for its round trip
    lua-say lua-argparse
    groff-base                                 # its manual page rendered (groff)
    strace util-linux                          # faults injected into its system calls; prlimit
)
reallua=(
    dpkg-dev make gcc                          # apt-get source, the build of Lua itself
    qemu-user                                  # qemu-ppc runs the PowerPC builds, qemu-i386 the i386 ones
                                               # where the kernel runs no 32-bit programs
    lua5.1 lua5.2 lua5.3 lua5.4                # stock interpreters, which load converted chunks
    lua-penlight lua-inspect lua-json          # real Lua sources of every version
    lua-say lua-argparse
    python3                                    # the tests
)
sanitize=(
    clang libclang-rt-dev                      # ASan, UBSan and libFuzzer
    python3                                    # the fuzzers' seed maker
)
bench=(
    libbenchmark-dev
    eatmydata                                  # tarnwick-cli's runs with flushes turned off
    time                                       # GNU time: the peak memory of tarnwick-cli's runs
    liburing-dev                               # bench_flush's io_uring way (measured, not used)
)
fresh_check=(
    debootstrap                                # a fresh Debian 12 root
)

usage() { echo "usage: $0 [--for=start|package|test|reallua|sanitize|bench|fresh-check]..." >&2; exit 2; }

jobs=()
for arg in "$@"; do
    case "$arg" in
        --for=start|--for=package|--for=test|--for=reallua|--for=sanitize|--for=bench|--for=fresh-check) jobs+=("${arg#--for=}") ;;
        *) usage ;;
    esac
done
[ ${#jobs[@]} -gt 0 ] || jobs=(start package test sanitize bench fresh-check)

packages=("${start[@]}")
german_locale=no
for job in "${jobs[@]}"; do
    case "$job" in
        package) packages+=("${package[@]}") ;;
        test) packages+=("${test[@]}" "${reallua[@]}"); german_locale=yes ;;
        reallua) packages+=("${reallua[@]}") ;;
        sanitize) packages+=("${test[@]}" "${reallua[@]}" "${sanitize[@]}"); german_locale=yes ;;
        bench) packages+=("${test[@]}" "${bench[@]}") ;;
        fresh-check) packages+=("${fresh_check[@]}") ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    grep -q "install ok installed" <<<"$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" || missing+=("$p")
done
# Each package once, in the order first listed.
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | awk 'NF && !seen[$0]++')

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    as_root apt-get -o DPkg::Lock::Timeout=600 update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
fi

# The German locale lets the tests check a decimal comma in the prompt.
has_german_locale() { grep -qi '^de_DE\.utf-\?8$' <<<"$(locale -a 2>/dev/null)"; }
if [ "$german_locale" = yes ] && ! has_german_locale; then
    echo "Generating the de_DE.UTF-8 locale for the tests"
    as_root sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen \
        || echo "de_DE.UTF-8 UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
    as_root locale-gen >/dev/null || true
    if ! has_german_locale; then
        echo "WARNING: locale-gen did not produce de_DE.UTF-8 (locale -a does not list it);" \
             "the German-locale tests will be skipped." >&2
    fi
fi
