# Start-up of the real program with three 100,000-item libraries, the saved node re-listed.
zelvik_bench(bench_startup ${CMAKE_CURRENT_LIST_DIR}/bench_startup.cpp)
target_compile_definitions(bench_startup PRIVATE ZELVIK_PROGRAM_PATH="$<TARGET_FILE:zelvik>")
add_dependencies(bench_startup zelvik)
