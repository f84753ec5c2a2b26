# The search dialog over 100,000 items, against the sqlite3 command line.
zelvik_bench(bench_search ${CMAKE_CURRENT_LIST_DIR}/bench_search.cpp)
