#pragma once
// One fuzz input through the Jet SQL layer: the tokenizer (whose tokens must give the text
// back), the translator, the date-literal and Find-criteria parsers, LIKE, and the translated
// text prepared and run on an in-memory library with the engine's functions and collation, under
// limits on work, memory and attached files. Aborts on a broken invariant; sanitizers catch
// the rest. Used by the libFuzzer target and replayed over the seed corpus by TestFuzzCorpus.

#include <cstddef>
#include <cstdint>

namespace zelvik::fuzz {

void runJetSqlInput(const std::uint8_t *data, std::size_t size);

} // namespace zelvik::fuzz
