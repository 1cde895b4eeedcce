// The ground under the maps' things: a thing drawn over the ground shows that ground, not a
// square of its own.
#pragma once

#include "map.h"
#include "source.h"
#include "tiles.h"

namespace data_compile {

// The palette's outline black, which draws the edge of a thing.
constexpr int outline_colour = 27;

// Checks every cell of every layer of the map (read from `source`):
// - on layers above 0, a tile's own ground is the part of it outside its outline, reached from
//   the tile's edge (an edge pixel that runs on into a thing drawn in the next cell belongs to
//   that thing). Where that ground is opaque throughout, it must equal what the layers beneath
//   show: otherwise the thing stands on a square of some other ground. Tiles the sheet names
//   under own_ground are meant to cover what lies beneath and are left alone;
// - on layer 0, nothing lies beneath, so a tile with clear pixels leaves holes in the map.
// Throws a Source_Error at the line of the cell's row, naming the layer, the cell and the tile.
void check_grounds(const Source &source, const Map_Source &map, const Tile_Sheet &sheet);

} // namespace data_compile
