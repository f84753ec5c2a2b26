# The library tree: building a library's branch, and start-up with three large libraries.
zelvik_bench(bench_tree ${CMAKE_CURRENT_LIST_DIR}/bench_tree.cpp)
