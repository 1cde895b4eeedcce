// The doors of the world that set the party down off the exit leading back, on purpose: the map
// checker lets these arrivals stand, and refuses any other door arrival off its way back.
#pragma once

#include <string>
#include <vector>

#include "sprock/geometry.h"

namespace data_compile {

// One arrival tile of the doors of `area` into `to` that lies off `to`'s exits back to `area`.
struct Arrival_Apart {
	std::string area;
	std::string to;
	tav::util::Point<int> tile;
	std::string reason;
};

// The world's arrivals set apart, each with why.
const std::vector<Arrival_Apart> &world_arrivals_apart();

} // namespace data_compile
