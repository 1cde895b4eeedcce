// Which score the game plays now.
#pragma once

#include <string>

#include "sprock/mml.h"
#include "sprock/sprock.h"

namespace game_test {

// The name of the score the platform plays now, "" when none.
inline std::string music_name()
{
	return tav::sprock::music ? tav::sprock::music->get_name() : "";
}

} // namespace game_test
