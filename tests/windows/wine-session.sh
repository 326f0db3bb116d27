# Sourced by the Wine test wrappers: one persistent wineserver for a prefix,
# started and stopped with every standard stream detached, so that no helper
# process holds the pipes of the caller (CTest) open.
# Needs WINEPREFIX; the prefix is made on first use.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

wine_session_start() {
    mkdir -p "$WINEPREFIX"
    # Fails when a wineserver already serves the prefix: that one is used.
    /usr/lib/wine/wineserver64 -p </dev/null >/dev/null 2>&1 || true
    /usr/lib/wine/wine64 wineboot --init </dev/null >/dev/null 2>&1
}

wine_session_stop() {
    /usr/lib/wine/wineserver64 -k </dev/null >/dev/null 2>&1 || true
}
