// The part the two sample targets share: load a sample file and mix it for a moment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Writes the input to the file `name` (its extension picks the decoder), loads it as a sample,
// plays it and mixes a few buffers, normally and stretched.
void fuzz_sample(const std::string &name, const uint8_t *data, size_t size);

} // namespace fuzz
