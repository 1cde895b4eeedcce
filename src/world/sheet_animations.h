// The animated tiles of the tile sheet (water, swaying flowers), as the data build lists them in
// gfx/images/tiles/tiles0.anim, registered with a map so that its tiles animate.
#pragma once

#include <string>
#include <vector>

#include "sprock/tilemap.h"

// The blocks of a tiles0.anim text, one "animate <column> <row> <w> <h> <ms> <column> <row> ..."
// a line. Throws tav::util::Error naming the line that is not one.
std::vector<tav::gfx::Tilemap::Animation_Data> parse_sheet_animations(const std::string &text,
	const std::string &name);

// Registers every animated block of the sheet with the map; a missing or bad list is logged and
// leaves the tiles still. Does nothing without a map.
void add_sheet_animations(tav::gfx::Tilemap *tilemap);
