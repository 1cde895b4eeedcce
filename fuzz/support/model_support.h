// The part the two model targets share: load a model file, animate and skin it, write it as vqm
// and read that back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Writes header + input to a file and loads it as a model without textures.
void fuzz_model(const std::string &header, const uint8_t *data, size_t size);

} // namespace fuzz
