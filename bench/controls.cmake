zelvik_bench(bench_listview bench_listview.cpp)
