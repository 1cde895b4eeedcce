// The data folder the build compiled, as the round-trip tests read it.
#pragma once

#include <string>

#include "build_paths.h"
#include "temp_dir.h"

namespace data_round_trip {

inline const std::string data_dir = test_support::game_data_dir();

// A file of the folder by its data name; "" when there is none.
inline std::string data_file(const std::string &name)
{
	auto bytes = test_support::read_file(data_dir + "/" + name);
	return bytes ? *bytes : std::string();
}

} // namespace data_round_trip
