// The process-wide MT19937 generator (32-bit Mersenne Twister, standard seeding).
#include "sprock/mt19937ar.h"

#include <algorithm>
#include <cmath>

namespace tav::util {

namespace {

constexpr int n = 624;
constexpr int m = 397;
constexpr uint32_t matrix_a = 0x9908b0dfU;
constexpr uint32_t upper_mask = 0x80000000U;
constexpr uint32_t lower_mask = 0x7fffffffU;
constexpr uint32_t default_seed = 5489U;

uint32_t state[n];
// n + 1 means never seeded: the first draw seeds with the default seed.
int next_index = n + 1;

uint32_t twist(uint32_t upper, uint32_t lower, uint32_t far)
{
	uint32_t y = (upper & upper_mask) | (lower & lower_mask);
	return far ^ (y >> 1) ^ ((y & 1U) ? matrix_a : 0U);
}

void generate()
{
	int k = 0;
	for (; k < n - m; k++) {
		state[k] = twist(state[k], state[k + 1], state[k + m]);
	}
	for (; k < n - 1; k++) {
		state[k] = twist(state[k], state[k + 1], state[k + m - n]);
	}
	state[n - 1] = twist(state[n - 1], state[0], state[m - 1]);
	next_index = 0;
}

} // namespace

void srand(uint32_t seed)
{
	state[0] = seed;
	for (int i = 1; i < n; i++) {
		state[i] = 1812433253U * (state[i - 1] ^ (state[i - 1] >> 30)) + static_cast<uint32_t>(i);
	}
	next_index = n;
}

uint32_t rand()
{
	if (next_index >= n) {
		if (next_index == n + 1) {
			srand(default_seed);
		}
		generate();
	}
	uint32_t y = state[next_index++];
	y ^= y >> 11;
	y ^= (y << 7) & 0x9d2c5680U;
	y ^= (y << 15) & 0xefc60000U;
	y ^= y >> 18;
	return y;
}

int rand(int lo, int hi)
{
	return range_from_draw(rand(), lo, hi);
}

int range_from_draw(uint32_t r, int lo, int hi)
{
	if (r == 0xffffffffU) {
		return hi;
	}
	double x = r * (1.0 / 4294967295.0);
	// Floor equals the cut toward zero for every range starting at 0 or above,
	// and keeps a range that starts below 0 as even as the rest.
	double value = std::floor(lo + (static_cast<double>(hi) - lo + 1.0) * x);
	return static_cast<int>(std::min(value, static_cast<double>(hi)));
}

} // namespace tav::util
