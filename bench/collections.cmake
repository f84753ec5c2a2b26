# Copy of a collection into another library, against cp -r + sync; the collection picker.
zelvik_bench(bench_copy ${CMAKE_CURRENT_LIST_DIR}/bench_copy.cpp)
# Emptying a recycle bin of 10,000 files, against rm -r + the bare SQLite deletes.
zelvik_bench(bench_purge ${CMAKE_CURRENT_LIST_DIR}/bench_purge.cpp)
# The duplicate finder over 10,000 files with 1,000 duplicate pairs, against find | xargs sha256sum.
zelvik_bench(bench_duplicates ${CMAKE_CURRENT_LIST_DIR}/bench_duplicates.cpp)
