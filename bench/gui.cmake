# Benchmarks of the whole program: Open and Save through the window, start-up.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)

add_executable(bench_open_save OpenSaveBench.cpp BenchReport.h)
target_link_libraries(bench_open_save PRIVATE tarnwick_app tarnwick_gui_test_support
                                              benchmark::benchmark)
target_compile_options(bench_open_save PRIVATE ${TARNWICK_WARNINGS})

# The start-up probes: Tarnwick's entry and a bare window, both ending once shown.
add_executable(startup_probe_tarnwick startup/ProbeTarnwick.cpp startup/ShownSignal.h)
target_link_libraries(startup_probe_tarnwick PRIVATE tarnwick_app)
add_executable(startup_probe_bare startup/ProbeBareWindow.cpp startup/ShownSignal.h)
target_link_libraries(startup_probe_bare PRIVATE Qt6::Widgets)
add_executable(startup_probe_plain_controls startup/ProbePlainControls.cpp startup/ShownSignal.h)
target_link_libraries(startup_probe_plain_controls PRIVATE Qt6::Widgets)
foreach(probe startup_probe_tarnwick startup_probe_bare startup_probe_plain_controls)
    target_compile_options(${probe} PRIVATE ${TARNWICK_WARNINGS})
endforeach()

add_executable(bench_startup StartupBench.cpp BenchReport.h)
target_link_libraries(bench_startup PRIVATE benchmark::benchmark)
target_compile_options(bench_startup PRIVATE ${TARNWICK_WARNINGS})
add_dependencies(bench_startup startup_probe_tarnwick startup_probe_bare startup_probe_plain_controls)
