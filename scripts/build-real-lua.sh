#!/usr/bin/env bash
# Builds real Lua interpreters and compilers (lua, luac) from Debian's own
# source packages lua5.1 to lua5.4, for the tests that compare tarnwick-cli's
# conversions with what real builds write and load:
#   machines: host (gcc), le32 (i386: gcc -m32), be32 (32-bit big-endian
#             PowerPC: powerpc-linux-gnu-gcc -static, run by qemu-ppc)
#   kinds:    double (stock), single (float numbers; 5.3 and 5.4 with 8-byte
#             integers), 32bits (5.3 and 5.4 only: LUA_32BITS)
# Result: DIR/MACHINE/VV-KIND/{lua,luac}, DIR printed on standard output (all
# else goes to standard error). DIR is a cache,
#   ${XDG_CACHE_HOME:-$HOME/.cache}/tarnwick/real-lua/KEY
# KEY is made of this script's own hash and the source packages' versions, so
# a second run finds it and installs, removes and builds nothing.
# gcc-multilib and gcc-powerpc-linux-gnu cannot be installed together: the
# script installs one, builds with it, then the other (the last one stays).
#   build-real-lua.sh [--jobs N]
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
while [ $# -gt 0 ]; do
    case "$1" in
        --jobs) jobs=$2; shift 2 ;;
        --jobs=*) jobs=${1#--jobs=}; shift ;;
        *) echo "usage: $0 [--jobs N]" >&2; exit 2 ;;
    esac
done

started=$(date +%s)
log() { echo "build-real-lua: $*" >&2; }
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
apt_install() { # PACKAGE...: dpkg's chatter kept in a log, shown when it fails
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
        --no-install-recommends "$@" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; exit 1; }
    grep -E '^Removing ' "$work/apt.log" >&2 || true
}

versions=(5.1 5.2 5.3 5.4)
machines=(host le32 be32)
kinds_of() { case "$1" in 5.1|5.2) echo double single ;; *) echo double single 32bits ;; esac; }

# A deb-src entry beside the system's own (deb822 or one-line format), made
# from its first Debian entry, when apt knows no source of lua5.1.
source_version() {
    apt-cache showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -n1
}
ensure_deb_src() {
    [ -n "$(source_version lua5.1)" ] && return 0
    local deb822=/etc/apt/sources.list.d/debian.sources
    if [ -f "$deb822" ] && grep -q '^Types:.*\bdeb\b' "$deb822"; then
        log "adding a deb-src entry: /etc/apt/sources.list.d/tarnwick-deb-src.sources"
        # Every stanza of type deb, as deb-src.
        awk 'BEGIN { RS = ""; ORS = "\n\n" }
             /(^|\n)Types:[^\n]*deb([ \n]|$)/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$deb822" \
            | as_root tee /etc/apt/sources.list.d/tarnwick-deb-src.sources >/dev/null
    else
        log "adding a deb-src entry: /etc/apt/sources.list.d/tarnwick-deb-src.list"
        cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null \
            | sed -n 's/^deb \(.*\)/deb-src \1/p' | awk '!seen[$0]++' \
            | as_root tee /etc/apt/sources.list.d/tarnwick-deb-src.list >/dev/null
    fi
    as_root apt-get -o DPkg::Lock::Timeout=600 update -qq >&2
    [ -n "$(source_version lua5.1)" ] || { log "apt still knows no source package lua5.1"; exit 1; }
}

bash scripts/install-deps.sh --for=reallua >&2
ensure_deb_src

key_text=$(sha256sum "$0" | cut -c1-16)
for v in "${versions[@]}"; do key_text+=" lua$v=$(source_version "lua$v")"; done
key=$(printf '%s' "$key_text" | sha256sum | cut -c1-16)
root=${XDG_CACHE_HOME:-$HOME/.cache}/tarnwick/real-lua
dir=$root/$key
mkdir -p "$root"
# One build at a time (test runs may start this script together).
exec 9>"$root/.lock"
flock 9
if [ -f "$dir/complete" ]; then
    log "cached in $dir ($key_text) [$(($(date +%s) - started)) s]"
    echo "$dir"
    exit 0
fi

work=$(mktemp -d "$root/.build-XXXXXX")
trap 'rm -rf "$work"' EXIT
log "building in $work for $dir ($key_text)"

log "apt-get source lua5.1 lua5.2 lua5.3 lua5.4"
(cd "$work" && apt-get source -qq "${versions[@]/#/lua}" >/dev/null 2>"$work/source.log") \
    || { cat "$work/source.log" >&2; exit 1; }

# One configured copy of src/ per version and kind.
declare -A triplet=([host]=$(gcc -dumpmachine) [le32]=i386-linux-gnu [be32]=powerpc-linux-gnu)
configure() { # SRC VERSION KIND MACHINE DEST
    local src=$1 v=$2 kind=$3 m=$4 dest=$5 conf=$5/luaconf.h
    mkdir -p "$dest"
    cp "$src"/src/*.c "$src"/src/*.h "$dest"/
    # Debian's patched luaconf.h names its module folders by the machine's
    # triplet, from a header that debian/rules writes.
    printf '#ifndef _LUA_DEB_MULTIARCH_\n#define _LUA_DEB_MULTIARCH_\n#define DEB_HOST_MULTIARCH "%s"\n#endif\n' \
        "${triplet[$m]}" >"$dest/lua$v-deb-multiarch.h"
    edit() { # SED-EXPRESSION: must change luaconf.h
        local before; before=$(cat "$conf")
        sed -i "$1" "$conf"
        [ "$before" != "$(cat "$conf")" ] || { log "lua$v $kind: no match for $1 in luaconf.h"; exit 1; }
    }
    case "$v-$kind" in
        5.1-single|5.2-single)
            edit 's/^#define LUA_NUMBER_DOUBLE$/\/* single numbers: not double *\//'
            edit 's/^#define LUA_NUMBER\tdouble$/#define LUA_NUMBER\tfloat/'
            edit 's/^#define LUA_NUMBER_SCAN\t\t"%lf"$/#define LUA_NUMBER_SCAN\t\t"%f"/'
            edit 's/^#define LUA_NUMBER_FMT\t\t"%.14g"$/#define LUA_NUMBER_FMT\t\t"%.7g"/'
            edit 's/^#define lua_str2number(s,p)\tstrtod((s), (p))$/#define lua_str2number(s,p)\tstrtof((s), (p))/'
            if [ "$v" = 5.2 ]; then
                edit 's/^#define lua_strx2number(s,p)\tstrtod((s), (p))$/#define lua_strx2number(s,p)\tstrtof((s), (p))/'
                edit 's/^#define l_mathop(x)\t\t(x)$/#define l_mathop(x)\t\t(x##f)/'
            fi ;;
        5.3-single) edit 's/^#define LUA_FLOAT_TYPE\tLUA_FLOAT_DOUBLE$/#define LUA_FLOAT_TYPE\tLUA_FLOAT_FLOAT/' ;;
        5.3-32bits) edit 's/^\/\* #define LUA_32BITS \*\/$/#define LUA_32BITS/' ;;
        5.4-single) edit 's/^#define LUA_FLOAT_DEFAULT\tLUA_FLOAT_DOUBLE$/#define LUA_FLOAT_DEFAULT\tLUA_FLOAT_FLOAT/' ;;
        5.4-32bits) edit 's/^#define LUA_32BITS\t0$/#define LUA_32BITS\t1/' ;;
    esac
}

declare -A compat=([5.1]="" [5.2]=-DLUA_COMPAT_ALL [5.3]=-DLUA_COMPAT_5_2 [5.4]=-DLUA_COMPAT_5_3)
for v in "${versions[@]}"; do
    src=$(ls -d "$work/lua$v"-*/ | head -n1)
    for m in "${machines[@]}"; do
        for kind in $(kinds_of "$v"); do
            configure "$src" "$v" "$kind" "$m" "$work/$m/${v/./}-$kind"
        done
    done
done

# A makefile per machine: every src/*.c but lua.c and luac.c makes the
# library, then lua and luac are linked with it.
write_makefile() { # MACHINE CC-AND-FLAGS
    local m=$1 cc=$2 mk=$work/$m/Makefile targets=()
    : >"$mk"
    for v in "${versions[@]}"; do
        for kind in $(kinds_of "$v"); do
            local d=$m/${v/./}-$kind lib=() c
            for c in "$work/$d"/*.c; do
                c=$(basename "$c" .c)
                case "$c" in lua|luac) continue ;; esac
                lib+=("$d/$c.o")
            done
            targets+=("$d/lua" "$d/luac")
            {
                echo "$d/%.o: $d/%.c"
                printf '\t%s -O2 -w -DLUA_USE_POSIX %s -c $< -o $@\n' "$cc" "${compat[$v]}"
                echo "$d/lua: $d/lua.o ${lib[*]}"
                printf '\t%s -o $@ $^ -lm\n' "$cc"
                echo "$d/luac: $d/luac.o ${lib[*]}"
                printf '\t%s -o $@ $^ -lm\n' "$cc"
            } >>"$mk"
        done
    done
    echo "all: ${targets[*]}" >>"$mk"
}

compiles() { # CC-AND-FLAGS
    # Headers too: without gcc-multilib, gcc -m32 still links but finds no <asm/errno.h>.
    printf '#include <errno.h>\n#include <math.h>\n#include <stdio.h>\nint main(void) { return errno; }\n' \
        >"$work/probe.c"
    $1 "$work/probe.c" -o "$work/probe" >/dev/null 2>&1
}
build_machine() { # MACHINE CC-AND-FLAGS PACKAGE
    local m=$1 cc=$2 package=$3 t=$(date +%s)
    if ! compiles "$cc"; then
        log "installing $package for $m (apt may remove the other cross compiler)"
        apt_install $package
        compiles "$cc" || { log "$cc cannot build a program even with $package"; exit 1; }
    fi
    write_makefile "$m" "$cc"
    make -s -C "$work" -f "$m/Makefile" -j"$jobs" all >&2
    log "$m built [$(($(date +%s) - t)) s]"
}

declare -A cc=([host]=gcc [le32]="gcc -m32" [be32]="powerpc-linux-gnu-gcc -static")
declare -A package=([host]=gcc [le32]=gcc-multilib [be32]="gcc-powerpc-linux-gnu libc6-dev-powerpc-cross")
# The cross compiler that is installed first, so that each is installed at most once.
order=(host le32 be32)
if ! compiles "${cc[le32]}" && compiles "${cc[be32]}"; then order=(host be32 le32); fi
for m in "${order[@]}"; do build_machine "$m" "${cc[$m]}" "${package[$m]}"; done

# Each interpreter runs (PowerPC under qemu-ppc, called by name: no binfmt;
# i386 under qemu-i386 where the kernel runs no 32-bit programs, as
# tests/reallua/real_lua.py does).
declare -A runner=([host]="" [le32]="" [be32]=qemu-ppc)
"$work/le32/51-double/lua" -v >/dev/null 2>&1 || runner[le32]=qemu-i386
for m in "${machines[@]}"; do
    for d in "$work/$m"/*/; do
        # shellcheck disable=SC2206 # an empty runner is no word
        run=(${runner[$m]} "$d/lua")
        out=$("${run[@]}" -e 'io.write(string.byte(string.dump(function() end), 5))') \
            || { log "$d/lua does not run"; exit 1; }
        name=$(basename "$d")
        [ "$out" = "$((16#${name:0:2}))" ] \
            || { log "$d/lua: wrong version byte $out"; exit 1; }
    done
done

# Only the programs go into the cache; it is complete once renamed into place.
stage=$root/.stage-$key
rm -rf "$stage" "$dir"
mkdir -p "$stage"
for m in "${machines[@]}"; do
    for d in "$work/$m"/*/; do
        mkdir -p "$stage/$m/$(basename "$d")"
        cp "$d/lua" "$d/luac" "$stage/$m/$(basename "$d")/"
    done
done
echo "$key_text" >"$stage/complete"
mv "$stage" "$dir"
log "built in $dir [$(($(date +%s) - started)) s]"
echo "$dir"
