# The content index: indexing 100,000 stored copies of mixed types (throughput, the longest
# pause of the window's event loop meanwhile) and a content search, against a bare FTS5 query.
zelvik_bench(bench_fulltext ${CMAKE_CURRENT_LIST_DIR}/bench_fulltext.cpp)
target_link_libraries(bench_fulltext PRIVATE PkgConfig::LIBZIP)
