#!/usr/bin/env bash
# Checks the .deb that scripts/package.sh made with lintian (no error, no
# warning), installs it, checks that the installed program starts and keeps
# running (on Qt's offscreen platform, no display needed), and removes the
# package again.
set -euo pipefail
cd "$(dirname "$0")/.."

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

debs=(build/packages/tarnwick_*.deb)
[ -f "${debs[0]}" ] || { echo "no .deb in build/packages: run scripts/package.sh deb" >&2; exit 1; }
deb=$(realpath "${debs[-1]}")

bash scripts/install-deps.sh --for=package
echo "lintian $deb"
lintian --fail-on error,warning "$deb"
echo "lintian: no error, no warning"

as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb"
remove() { as_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq tarnwick >/dev/null; }
trap remove EXIT

program=$(dpkg -L tarnwick | grep '/bin/Tarnwick$')
echo "Starting $program"
QT_QPA_PLATFORM=offscreen timeout 60 "$program" </dev/null &
pid=$!
sleep 2
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid" || true
    echo "the installed Tarnwick did not keep running" >&2
    exit 1
fi
kill "$pid"
wait "$pid" 2>/dev/null || true
echo "The installed Tarnwick started and kept running"

cli=$(dpkg -L tarnwick | grep '/bin/tarnwick-cli$')
"$cli" --version
grep -q '/man1/tarnwick-cli\.1\.gz$' <<<"$(dpkg -L tarnwick)" \
    || { echo "the installed tarnwick-cli has no manual page" >&2; exit 1; }
completion=/usr/share/bash-completion/completions/tarnwick-cli
bash -c 'source "$1" && complete -p tarnwick-cli' _ "$completion" >/dev/null \
    || { echo "the installed tarnwick-cli has no bash completion at $completion" >&2; exit 1; }
echo "The installed tarnwick-cli runs and has its manual page and bash completion"
