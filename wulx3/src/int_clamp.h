// Sizes and positions are summed in long long and brought back to int here, so that absurd
// widget sizes saturate instead of overflowing.
#pragma once

#include <algorithm>
#include <climits>

namespace wulx3_internal {

inline int clamp_to_int(long long v)
{
	return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

} // namespace wulx3_internal
