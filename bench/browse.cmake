# The item list: selecting a collection of 100,000 items, against the sqlite3 command line.
zelvik_bench(bench_itemlist ${CMAKE_CURRENT_LIST_DIR}/bench_itemlist.cpp)
