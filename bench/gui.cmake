# Benchmarks of the whole program: Open and Save, prompts, start-up. Their
# scripted user is their own (bench/support), never the tests' driver.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
find_package(X11 REQUIRED)
find_package(Threads REQUIRED)

add_library(tarnwick_bench_user STATIC support/ScriptedUser.cpp support/ScriptedUser.h)
target_include_directories(tarnwick_bench_user PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/support)
target_link_libraries(tarnwick_bench_user PUBLIC Qt6::Widgets PRIVATE tarnwick_warnings)

# Open and Save of the whole program, started afresh for each run, against dd
# and against a minimal reference copy of its own.
# The probe comes in three builds: prompts in real boxes, or answered in
# process; and the latter once more with its buffers on 4 KiB pages.
#
# The two variants replace one file of the program by their own. Each is
# linked from the program's object files, listed with the replaced file left
# out, not from its archives: there the linker would take whichever definition
# it met first, which link-time optimisation or shared libraries change. A
# definition left in twice fails the link instead.
set(tarnwick_program_libraries
    tarnwick_app tarnwick_platform tarnwick_platform_base tarnwick_files tarnwick_core tarnwick_buffer tarnwick_errors)
function(tarnwick_add_probe name)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;REPLACING")
    set(objects)
    set(includes)
    foreach(library IN LISTS tarnwick_program_libraries)
        set(list "$<TARGET_OBJECTS:${library}>")
        foreach(replaced IN LISTS ARG_REPLACING)
            string(REPLACE "." "\\." pattern "/${replaced}.o")
            set(list "$<FILTER:${list},EXCLUDE,${pattern}(bj)?$>")
        endforeach()
        list(APPEND objects "${list}")
        list(APPEND includes "$<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>")
    endforeach()
    add_executable(${name} ${ARG_SOURCES} ${objects})
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/whole ${includes})
    # The program's icons, compiled in by Qt's resource objects.
    foreach(index RANGE 1 9)
        if(TARGET tarnwick_app_resources_${index})
            target_link_libraries(${name} PRIVATE tarnwick_app_resources_${index})
        endif()
    endforeach()
    # What the program's libraries link privately: xcb for the focus of a
    # box shown, threads for the file access.
    target_link_libraries(${name} PRIVATE Qt6::Widgets X11::xcb Threads::Threads tarnwick_bench_user tarnwick_warnings)
endfunction()

add_executable(probe_open_save whole/ProbeOpenSave.cpp whole/PromptRoute.h whole/PromptsInBoxes.cpp)
target_include_directories(probe_open_save PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/whole)
target_link_libraries(probe_open_save PRIVATE tarnwick_app tarnwick_bench_user tarnwick_warnings)
# The answer function in place of the Qt backend's message box.
tarnwick_add_probe(probe_open_save_answering
    SOURCES whole/ProbeOpenSave.cpp whole/PromptRoute.h whole/PromptsAnsweredInProcess.cpp
    REPLACING qt/MessageBox.cpp)
# And the memory that files are read into on 4 KiB pages, in place of files/HugePageMemory.cpp.
tarnwick_add_probe(probe_open_save_small_pages
    SOURCES whole/ProbeOpenSave.cpp whole/PromptRoute.h whole/PromptsAnsweredInProcess.cpp
            whole/SmallPageBuffers.cpp
    REPLACING qt/MessageBox.cpp HugePageMemory.cpp)
add_executable(reference_copy whole/ReferenceCopy.cpp)
target_link_libraries(reference_copy PRIVATE tarnwick_warnings)
add_executable(bench_whole_program WholeProgramBench.cpp)
target_link_libraries(bench_whole_program PRIVATE tarnwick_bench_common tarnwick_warnings)
add_dependencies(bench_whole_program
    probe_open_save probe_open_save_answering probe_open_save_small_pages reference_copy)

# The start-up probes: Tarnwick's entry and a bare window, both ending once shown.
add_executable(startup_probe_tarnwick startup/ProbeTarnwick.cpp startup/ShownSignal.h)
target_link_libraries(startup_probe_tarnwick PRIVATE tarnwick_app)
add_executable(startup_probe_bare startup/ProbeBareWindow.cpp startup/ShownSignal.h)
target_link_libraries(startup_probe_bare PRIVATE Qt6::Widgets)
add_executable(startup_probe_plain_controls startup/ProbePlainControls.cpp startup/ShownSignal.h)
target_link_libraries(startup_probe_plain_controls PRIVATE Qt6::Widgets)
foreach(probe startup_probe_tarnwick startup_probe_bare startup_probe_plain_controls)
    target_link_libraries(${probe} PRIVATE tarnwick_warnings)
endforeach()

add_executable(bench_startup StartupBench.cpp)
target_link_libraries(bench_startup PRIVATE tarnwick_bench_common tarnwick_warnings)
add_dependencies(bench_startup startup_probe_tarnwick startup_probe_bare startup_probe_plain_controls)

# From one prompt's answer to the next prompt shown, against a bare box.
add_executable(bench_prompt_latency PromptLatencyBench.cpp)
target_link_libraries(bench_prompt_latency PRIVATE
    tarnwick_app tarnwick_bench_user tarnwick_bench_common tarnwick_warnings)
