#!/usr/bin/env bash
# Runs README commands, each alone, on a fresh Debian 12 machine: a minimal
# root made by debootstrap (--variant=minbase bookworm), unpacked anew for each
# command from a tarball made once per run, entered with chroot (/proc, /sys
# and /dev bound in), with a copy of this source tree in /root/tarnwick and
# nothing else: no compiler, no CMake, no Qt, no display.
#
#   scripts/fresh-machine-check.sh [start|deb|windows]...   (all three when none is named)
#
#   start    bash scripts/start.sh: builds both programs; with no display it
#            says so in one line and stops; then the README's install command,
#            cmake --install build/app --prefix ~/.local, and the installed
#            ~/.local/bin/tarnwick-cli --help
#   deb      bash scripts/package.sh deb && bash scripts/check-deb.sh: the
#            .deb made, lintian-clean, installed with the dependencies it
#            names, started, removed
#   windows  bash scripts/install-windows-deps.sh, then
#            cmake --preset windows && cmake --build --preset windows
#
# What runs where: these are the commands that build from nothing, so they
# are the ones a missing install step breaks. The test suites (test.sh, the
# sanitizers, the fuzzers, test-windows.sh) run in .ci/run on the CI machine
# itself, installed there by the same scripts; running them again in each
# fresh root would add most of an hour and show no more about the scripts.
# Downloaded .deb files are shared between the roots (one apt archive folder
# bound into each): every root still installs every package itself.
# Time on the 2-core development machine: debootstrap 75 s, start 464 s, deb
# 815 s, windows 1058 s on a first run under a load of 10 - 13 (downloads,
# dpkg still syncing); 176, 101 and 174 s with the downloads kept from it.
#
# FRESH_WORK (default build/fresh-machine) holds the roots and the logs;
# FRESH_TARBALL=<file> uses a root tarball made before instead of debootstrap;
# DEBIAN_MIRROR (default http://deb.debian.org/debian).
set -euo pipefail
cd "$(dirname "$0")/.."

cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(start deb windows)
for c in "${cases[@]}"; do
    case "$c" in start|deb|windows) ;; *) echo "usage: $0 [start|deb|windows]..." >&2; exit 2 ;; esac
done
[ "$(id -u)" -eq 0 ] || { echo "fresh-machine-check.sh needs root (debootstrap, chroot, mount)" >&2; exit 2; }

bash scripts/install-deps.sh --for=fresh-check

work=$(realpath -m "${FRESH_WORK:-build/fresh-machine}")
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
mkdir -p "$work/apt-archives/partial"

root=
mounted=()
# Undoes the mounts in reverse order; the root is removed only once nothing
# is mounted below it any more, so that a bound /dev is never deleted through.
leave_root() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true
    done
    mounted=()
    if [ -n "$root" ]; then
        if grep -q " $root/" /proc/self/mounts; then
            echo "WARNING: still mounted below $root; left in place" >&2
        else
            rm -rf "$root"
        fi
        root=
    fi
}
trap leave_root EXIT
trap 'exit 130' INT TERM

elapsed() { echo "$(( $(date +%s) - $1 )) s"; }
timings=()

tarball=${FRESH_TARBALL:-}
if [ -z "$tarball" ]; then
    tarball="$work/bookworm-minbase.tar"
    root="$work/debootstrap"
    rm -rf "$root" "$tarball"
    echo "== debootstrap --variant=minbase bookworm =="
    started=$(date +%s)
    debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 \
        || { tail -n 30 "$work/debootstrap.log"; exit 1; }
    # What a Debian 12 machine has after installation: the updates and the
    # security archive too; no service is started by a package in a chroot.
    cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
EOF
    printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
    chmod 755 "$root/usr/sbin/policy-rc.d"
    tar -C "$root" -cf "$tarball" .
    rm -rf "$root"
    root=
    timings+=("debootstrap and tarball: $(elapsed "$started")")
fi

# The source tree as git sees it, uncommitted changes included, without build/.
source_tar="$work/source.tar"
git ls-files -z --cached --others --exclude-standard \
    | tar --null --ignore-failed-read -T - -cf "$source_tar" 2>/dev/null

enter_root() {
    root="$work/root-$1"
    rm -rf "$root"
    mkdir -p "$root"
    tar -C "$root" -xf "$tarball"
    mkdir -p "$root/root/tarnwick"
    tar -C "$root/root/tarnwick" -xf "$source_tar"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    # dpkg skips its fsync calls here: what is installed is the same, and a
    # root thrown away after one command needs no crash safety.
    echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/unsafe-io"
    local from
    for from in /proc /sys /dev /dev/pts "$work/apt-archives"; do
        local to="$root$from"
        [ "$from" = "$work/apt-archives" ] && to="$root/var/cache/apt/archives"
        mkdir -p "$to"
        mount --bind "$from" "$to"
        mounted+=("$to")
    done
}

# Runs one command line in the root as a fresh login of root would: no
# variable of this shell (no DISPLAY) reaches it.
in_root() {
    chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        bash -c "cd /root/tarnwick && $1"
}

failed=()
for c in "${cases[@]}"; do
    case "$c" in
        start) command='bash scripts/start.sh' ;;
        deb) command='bash scripts/package.sh deb && bash scripts/check-deb.sh' ;;
        windows) command='bash scripts/install-windows-deps.sh && cmake --preset windows && cmake --build --preset windows' ;;
    esac
    echo "== $c: $command =="
    log="$work/$c.log"
    started=$(date +%s)
    enter_root "$c"
    status=0
    in_root "$command" >"$log" 2>&1 || status=$?
    took=$(elapsed "$started")

    problem=
    case "$c" in
        start)
            # Built, then one line saying why it does not start, and a failure status.
            last=$(tail -n 1 "$log")
            if [ ! -x "$root/root/tarnwick/build/app/app/Tarnwick" ]; then
                problem="no build/app/app/Tarnwick was built"
            elif [ ! -x "$root/root/tarnwick/build/app/cli/tarnwick-cli" ]; then
                problem="no build/app/cli/tarnwick-cli was built"
            elif [ "$status" -eq 0 ] || [[ "$last" != *"cannot start: no graphical display"* ]]; then
                problem="expected one line saying there is no display, got status $status and: $last"
            else
                # The README's install command after the start command alone,
                # and the command line run from where it installed it.
                echo "== start: cmake --install build/app --prefix ~/.local; ~/.local/bin/tarnwick-cli --help ==" >>"$log"
                installed=0
                in_root 'cmake --install build/app --prefix ~/.local && ~/.local/bin/tarnwick-cli --help' \
                    >>"$log" 2>&1 || installed=$?
                if [ "$installed" -ne 0 ]; then
                    problem="the README's install command, or tarnwick-cli --help from ~/.local/bin, exited $installed"
                elif [ ! -x "$root/root/.local/bin/Tarnwick" ] || ! grep -q "^Usage: tarnwick-cli" "$log"; then
                    problem="the install left no ~/.local/bin/Tarnwick, or tarnwick-cli --help printed no usage"
                fi
            fi ;;
        deb)
            [ "$status" -eq 0 ] || problem="exit status $status" ;;
        windows)
            if [ "$status" -ne 0 ]; then
                problem="exit status $status"
            elif [ ! -f "$root/root/tarnwick/build/windows/app/Tarnwick.exe" ]; then
                problem="no build/windows/app/Tarnwick.exe"
            fi ;;
    esac
    leave_root
    if [ -n "$problem" ]; then
        echo "FAILED ($took): $problem; last lines of $log:"
        tail -n 30 "$log"
        failed+=("$c")
        timings+=("$c: FAILED after $took")
    else
        echo "passed ($took)"
        timings+=("$c: $took")
    fi
done

echo "== fresh Debian 12 roots, wall-clock time of each step =="
printf '  %s\n' "${timings[@]}"
if [ ${#failed[@]} -gt 0 ]; then
    echo "failed on a fresh machine: ${failed[*]}"
    exit 1
fi
