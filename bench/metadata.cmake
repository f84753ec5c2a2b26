# Summary editing: a several-item edit of 10,000 items, against a bare SQLite UPDATE loop.
zelvik_bench(bench_summary ${CMAKE_CURRENT_LIST_DIR}/bench_summary.cpp)
