# Copy of a collection into another library, against cp -r + sync; the collection picker.
zelvik_bench(bench_copy ${CMAKE_CURRENT_LIST_DIR}/bench_copy.cpp)
