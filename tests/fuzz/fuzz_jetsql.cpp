// libFuzzer entry for the Jet SQL layer (built with -DZELVIK_FUZZ=ON and clang):
//   build/tests/store/fuzz_jetsql tests/fuzz/corpus -max_total_time=60
#include "FuzzJetSql.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    zelvik::fuzz::runJetSqlInput(data, size);
    return 0;
}
