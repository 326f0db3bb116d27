#!/usr/bin/env bash
# Makes the packages: a .deb from the Linux release build and a .zip of
# Tarnwick.exe from the Windows cross build, both in build/packages/.
#   scripts/package.sh [deb|zip]...   (both when none is named)
set -euo pipefail
cd "$(dirname "$0")/.."

kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(deb zip)
out="$PWD/build/packages"
mkdir -p "$out"

for kind in "${kinds[@]}"; do
    case "$kind" in
        deb)
            # The program alone (no tests to find or build), plus what CPack
            # needs to compute the package's dependencies.
            bash scripts/install-deps.sh --for=package
            cmake --preset app
            cmake --build --preset app --target Tarnwick tarnwick-cli
            (cd build/app && cpack -G DEB -B "$out")
            ;;
        zip)
            if [ ! -f platform/win32/sources.cmake ]; then
                echo "No Win32 window backend yet: no Tarnwick.exe, no .zip"
                continue
            fi
            bash scripts/install-windows-deps.sh
            cmake --preset windows
            cmake --build --preset windows --target Tarnwick tarnwick-cli
            (cd build/windows && cpack -G ZIP -B "$out")
            ;;
        *) echo "usage: $0 [deb|zip]..." >&2; exit 2 ;;
    esac
done
rm -rf "$out/_CPack_Packages"
ls -l "$out"
