// The one process-wide random generator: 32-bit MT19937.
#pragma once

#include <cstdint>

namespace tav::util {

void srand(uint32_t seed);
uint32_t rand();
// lo to hi inclusive; always consumes exactly one 32-bit output.
int rand(int lo, int hi);
// The rule of rand(lo, hi) for one output r: r / 4294967295 scaled onto the
// range and rounded down; the largest output gives hi.
int range_from_draw(uint32_t r, int lo, int hi);

} // namespace tav::util
