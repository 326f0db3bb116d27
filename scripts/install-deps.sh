#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test Tarnwick.
# Only missing packages are installed; uses sudo when not root.
set -euo pipefail

packages=(
    cmake ninja-build g++ clang-14 libclang-rt-14-dev   # compilers and build
    qt6-base-dev qt6-base-dev-tools libgl-dev           # the window toolkit
    libgtest-dev libgmock-dev libbenchmark-dev          # tests and benchmarks
    xvfb xdotool x11-utils                              # the real-window test
    openbox imagemagick                                 # a framed window and its screenshots
    weston qt6-wayland                                  # the window on Wayland
    qt6ct qt6-gtk-platformtheme                         # the prompt under other platform themes
    locales                                             # a decimal-comma locale for tests
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# German locale, so that tests can check a decimal comma.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    echo "Generating the de_DE.UTF-8 locale for the tests"
    as_root sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    as_root locale-gen >/dev/null
fi
