// The places the build has checked on a map (misc/maps/<map>.marks): named marks, and the
// scroll and fade exits into other maps. Area scripts take their tiles from here.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "sprock/geometry.h"
#include "velk/general.h"

namespace demo {

struct Mark {
	tav::util::Point<int> position;
	tav::util::Size<int> size;
};

struct Scroll_Exit {
	Mark zone;
	std::string map;
	tav::util::Point<int> destination;
	velk::Direction direction;
};

struct Fade_Exit {
	Mark zone;
	std::string map;
	velk::Direction facing;
	std::vector<tav::util::Point<int>> destinations;
};

struct Map_Marks {
	std::map<std::string, Mark> marks;
	std::vector<Scroll_Exit> scrolls;
	std::vector<Fade_Exit> fades;

	// The mark's top-left tile; throws tav::util::Error when the map has no such mark.
	tav::util::Point<int> at(const std::string &name) const;
};

// Parses the text of a marks file; `name` labels errors. Throws tav::util::Error on a
// malformed line.
Map_Marks parse_marks(const std::string &text, const std::string &name);
// Reads "misc/maps/<map>.marks" from the game data.
Map_Marks load_marks(const std::string &map);

} // namespace demo
