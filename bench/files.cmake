# Import of a generated folder tree, against cp -r of the same tree.
zelvik_bench(bench_import ${CMAKE_CURRENT_LIST_DIR}/bench_import.cpp)
