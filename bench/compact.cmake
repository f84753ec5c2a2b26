# "Compact" of a library of 100,000 items, against a bare VACUUM INTO of the same file and its
# flush.
zelvik_bench(bench_compact ${CMAKE_CURRENT_LIST_DIR}/bench_compact.cpp)
