# tarnwick-cli as a user runs it: on chunks built by the tests, on real chunks
# that luac5.1 compiles (narrowed to single numbers by the tests' own
# narrower), on a pseudo-terminal, and against the window's conversion.

# The window's conversion (WidenConstants fed a plan's answers), which the
# command line's output is compared with.
add_executable(tarnwick_window_conversion ${CMAKE_CURRENT_LIST_DIR}/WindowConversion.cpp)
target_link_libraries(tarnwick_window_conversion PRIVATE tarnwick_core tarnwick_warnings)

set(TARNWICK_CLI_TEST_DIR ${CMAKE_CURRENT_LIST_DIR})
# The Debian packages whose Lua sources the round trip compiles
# (scripts/install-deps.sh --for=test installs them).
set(TARNWICK_CLI_LUA_PACKAGES lua-penlight lua-inspect lua-json lua-say lua-argparse)

set(work ${CMAKE_CURRENT_BINARY_DIR}/cli-work)
if(NOT CMAKE_CROSSCOMPILING)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    set(cli $<TARGET_FILE:tarnwick-cli>)
    set(window --window-conversion $<TARGET_FILE:tarnwick_window_conversion>)
    add_test(NAME cli.Table
        COMMAND Python3::Interpreter ${TARNWICK_CLI_TEST_DIR}/cli_table.py
                --work ${work}/table --cli ${cli})
    # Limits and stops a user's shell or system sets: few descriptors
    # (prlimit, or taken by the parent), a file-size limit, temporaries that
    # cannot be linked (strace's injected faults) stopped by SIGINT, SIGTERM
    # and SIGHUP, a SIGKILL before a rename, stale and live temporaries.
    add_test(NAME cli.HostileLimitsAndStops
        COMMAND Python3::Interpreter ${TARNWICK_CLI_TEST_DIR}/hostile_run.py
                --work ${work}/hostile --cli ${cli})
    set_tests_properties(cli.HostileLimitsAndStops PROPERTIES LABELS cli TIMEOUT 300)
    add_test(NAME cli.RealChunks.DebianLibraries
        COMMAND Python3::Interpreter ${TARNWICK_CLI_TEST_DIR}/real_chunks.py
                --work ${work}/debian ${window} --debian ${TARNWICK_CLI_LUA_PACKAGES} --cli ${cli})
    add_test(NAME cli.RealChunks.OwnScripts
        COMMAND Python3::Interpreter ${TARNWICK_CLI_TEST_DIR}/real_chunks.py
                --work ${work}/own ${window} --run
                --cli ${cli} -- ${TARNWICK_CLI_TEST_DIR}/lua/numbers.lua ${TARNWICK_CLI_TEST_DIR}/lua/closures.lua)
    add_test(NAME cli.AskOnTerminal
        COMMAND Python3::Interpreter ${TARNWICK_CLI_TEST_DIR}/ask_terminal.py
                --work ${work}/ask ${window} --source ${TARNWICK_CLI_TEST_DIR}/lua/closures.lua
                --cli ${cli})
    add_test(NAME cli.ManPage
        COMMAND Python3::Interpreter ${TARNWICK_CLI_TEST_DIR}/man_page.py
                ${PROJECT_SOURCE_DIR}/man/tarnwick-cli.1 ${cli})
    # A big-endian chunk with a plan's or the terminal's answers (the window's
    # little-endian scan) and --fix-header: refused, nothing written.
    add_test(NAME cli.BigEndianPlanWithFixHeader
        COMMAND Python3::Interpreter ${TARNWICK_CLI_TEST_DIR}/cli_table.py
                --work ${work}/big-endian-plans --big-endian-plans --cli ${cli})
    # The window's scan where it could do harm (a chunk already double, standard
    # input with no line end) and names with control bytes in messages and plans.
    add_test(NAME cli.PlanAndAskSafety
        COMMAND Python3::Interpreter ${TARNWICK_CLI_TEST_DIR}/plan_safety.py
                --work ${work}/plan-safety --source ${TARNWICK_CLI_TEST_DIR}/lua/numbers.lua
                --cli ${cli})
    # info --json on real chunks of luac5.1 to luac5.4 and on files that are
    # not chunks, read by Python's json, checked against luac -l -l and lua.
    add_test(NAME cli.InfoJson
        COMMAND Python3::Interpreter ${TARNWICK_CLI_TEST_DIR}/info_json.py
                --work ${work}/info-json --cli ${cli})
    # The bash completion that the .deb installs, sourced and run by bash.
    add_test(NAME cli.BashCompletion
        COMMAND Python3::Interpreter ${TARNWICK_CLI_TEST_DIR}/completion.py
                ${PROJECT_SOURCE_DIR}/packaging/bash-completion/tarnwick-cli ${work}/completion)
    # A run stopped by SIGINT (Ctrl+C) or SIGTERM while it writes leaves only
    # whole files: no temporary file beside the target.
    add_test(NAME cli.InterruptedRunLeavesOnlyWholeFiles
        COMMAND Python3::Interpreter ${TARNWICK_CLI_TEST_DIR}/interrupted_run.py
                --work ${work}/interrupted --cli ${cli})
    # A large chunk converted straight into its file: the same bytes, a chunk
    # that fails mid-way and a write beyond ulimit -f told as for any file,
    # the old target kept, no temporary left.
    add_test(NAME cli.LargeFileStreamed
        COMMAND Python3::Interpreter ${TARNWICK_CLI_TEST_DIR}/large_file.py
                --work ${work}/large-file --cli ${cli})
    # A folder run's files converted several at once: every line in the
    # files' order as a run of each file alone tells it, with failures of
    # every kind mixed in (strace's injected faults), and large files among
    # small ones converted one at a time (peak memory by GNU time).
    add_test(NAME cli.TogetherRun
        COMMAND Python3::Interpreter ${TARNWICK_CLI_TEST_DIR}/together_run.py
                --work ${work}/together --cli ${cli})
    # Folders with unreadable files and subfolders (as user nobody when the
    # tests run as root), links, paths longer than PATH_MAX: the walk goes on.
    add_test(NAME cli.FolderWalk
        COMMAND Python3::Interpreter ${TARNWICK_CLI_TEST_DIR}/folder_walk.py
                --work ${work}/walk --cli ${cli})
    set_tests_properties(cli.Table cli.RealChunks.DebianLibraries cli.RealChunks.OwnScripts
                         cli.AskOnTerminal cli.ManPage cli.BigEndianPlanWithFixHeader
                         cli.InterruptedRunLeavesOnlyWholeFiles cli.LargeFileStreamed cli.FolderWalk
                         cli.PlanAndAskSafety cli.TogetherRun
                         cli.InfoJson cli.BashCompletion PROPERTIES LABELS cli TIMEOUT 300)
endif()

if(WIN32)
    # tarnwick-cli.exe under Wine (scripts/test-windows.sh): the same table with
    # Windows paths and wildcards the program expands, and the round trip of
    # real chunks on the project's own scripts, luac5.1 and lua5.1 being the
    # Linux ones.
    set(wine ${CMAKE_CURRENT_LIST_DIR}/../windows/run-in-wine.sh ${CMAKE_BINARY_DIR}/wine-prefix)
    set(cli --windows-paths --cli ${wine} $<TARGET_FILE:tarnwick-cli>)
    set(window --window-conversion ${wine} $<TARGET_FILE:tarnwick_window_conversion>)
    add_test(NAME cli.WindowsTable
        COMMAND python3 ${TARNWICK_CLI_TEST_DIR}/cli_table.py --work ${work}/table --wildcards ${cli})
    add_test(NAME cli.WindowsRealChunks
        COMMAND python3 ${TARNWICK_CLI_TEST_DIR}/real_chunks.py --work ${work}/own --run ${window}
                ${cli} -- ${TARNWICK_CLI_TEST_DIR}/lua/numbers.lua ${TARNWICK_CLI_TEST_DIR}/lua/closures.lua)
    set_tests_properties(cli.WindowsTable cli.WindowsRealChunks PROPERTIES LABELS cli TIMEOUT 600)
endif()
