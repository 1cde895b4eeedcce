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
// - on layer 0, nothing lies beneath, so a tile with clear pixels (in any picture of its
//   animation) leaves holes in the map;
// - on layers above 0, a tile stands over a cell whose layer 0 holds a tile;
// - a tile's own ground is the part of it outside its outline, reached from the tile's edge (an
//   edge pixel that runs on into a thing drawn in the next cell belongs to that thing). Where more
//   of that ground along the tile's edges is opaque than clear, the tile draws a square of ground
//   of its own, and each opaque pixel of it must be what the layers beneath show, in every picture
//   of their animated tiles: otherwise the thing stands on a square of some other ground. Tiles
//   the sheet names under own_ground are meant to cover what lies beneath and are left alone.
// Throws a Source_Error at the line of the cell's row, naming the layer, the cell and the tile.
void check_grounds(const Source &source, const Map_Source &map, const Tile_Sheet &sheet);

} // namespace data_compile
