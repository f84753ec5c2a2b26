# Export of a collection of 10,000 files, against cp -r of their stored copies.
zelvik_bench(bench_export ${CMAKE_CURRENT_LIST_DIR}/bench_export.cpp)
