# The engine layer's benchmarks, and the fixture generator that every benchmark program may use
# (FixtureGenerator.h).
target_sources(zelvik_bench_support PRIVATE ${CMAKE_CURRENT_LIST_DIR}/FixtureGenerator.cpp)
zelvik_bench(bench_store ${CMAKE_CURRENT_LIST_DIR}/bench_store.cpp)
