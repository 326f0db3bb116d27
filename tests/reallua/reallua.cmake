# tarnwick-cli convert against real builds of Lua 5.1 to 5.4 for this machine,
# i386 and PowerPC (scripts/build-real-lua.sh, which each test runs: at once
# when its cache is there). One test per version and machine.
set(real_lua_dir ${CMAKE_CURRENT_LIST_DIR})
set(real_lua_own_exact ${real_lua_dir}/lua/exact.lua)
if(NOT CMAKE_CROSSCOMPILING)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    # The Debian packages whose Lua sources are compiled, per version
    # (scripts/install-deps.sh --for=reallua installs them).
    set(real_lua_packages lua-penlight lua-inspect lua-json lua-say lua-argparse)
    file(GLOB real_lua_own ${real_lua_dir}/lua/*.lua ${CMAKE_CURRENT_LIST_DIR}/../cli/lua/*.lua)
    foreach(version 5.1 5.2 5.3 5.4)
        string(REPLACE "." "" vv ${version})
        foreach(machine host le32 be32)
            set(name cli.RealLua.${vv}.${machine})
            add_test(NAME ${name}
                COMMAND Python3::Interpreter ${real_lua_dir}/real_lua.py
                        --cli $<TARGET_FILE:tarnwick-cli>
                        --work ${CMAKE_CURRENT_BINARY_DIR}/real-lua-work/${vv}-${machine}
                        --versions ${version} --machines ${machine}
                        --debian ${real_lua_packages} -- ${real_lua_own})
            set_tests_properties(${name} PROPERTIES LABELS "cli;reallua" TIMEOUT 900)
        endforeach()
    endforeach()
endif()

if(WIN32)
    # tarnwick-cli.exe under Wine (scripts/test-windows.sh): a chunk of each
    # version, written by the PowerPC float (and LUA_32BITS) builds, to the
    # host's layout, which on 64-bit Windows is Linux x86-64's for 5.1 to 5.4:
    # equal to this machine's double build's chunk, loaded and run by lua5.x.
    set(wine ${CMAKE_CURRENT_LIST_DIR}/../windows/run-in-wine.sh ${CMAKE_BINARY_DIR}/wine-prefix)
    add_test(NAME cli.WindowsRealLua
        COMMAND python3 ${real_lua_dir}/real_lua.py --windows-paths --cli ${wine} $<TARGET_FILE:tarnwick-cli>
                --work ${CMAKE_CURRENT_BINARY_DIR}/real-lua-work/windows
                --machines be32 --directions to-host --jobs 1 -- ${real_lua_own_exact})
    set_tests_properties(cli.WindowsRealLua PROPERTIES LABELS cli TIMEOUT 900)
endif()
