// The open ground of the maps runs on from tile to tile: two tiles of open ground side by side
// on a map's ground layer show the same ground where they touch, or a border between two.
#pragma once

#include "map.h"
#include "source.h"
#include "tiles.h"

namespace data_compile {

// Checks every two neighbouring cells of layer 0 whose tiles the sheet names under open_ground,
// unless a tile on a layer above covers either cell whole (their edge is never seen): at each
// position along the edge where they touch, the pixels of either tile within one position of it
// and three deep from the edge are compared, and where the two share no colour of one ramp of
// the palette (one ground in any shade) the ground breaks; three positions in a row that break,
// in any picture of either tile, fail.
// Throws a Source_Error at the line of the first cell's row naming the layer, both cells, both
// tiles and the pixels along the edge where the ground breaks.
void check_ground_edges(const Source &source, const Map_Source &map, const Tile_Sheet &sheet);

} // namespace data_compile
