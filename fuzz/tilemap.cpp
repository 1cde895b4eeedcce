// Fuzz target: the tile-map file; a map that reads is written out and read again unchanged.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fuzz_support.h"
#include "sprock/error.h"
#include "sprock/tilemap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz::start();
	// This copy is the byte vector the Tilemap constructor takes.
	std::vector<unsigned char> bytes(data, data + size);
	try {
		tav::gfx::Tilemap map(bytes, "fuzz.map");
		std::vector<unsigned char> written = map.to_bytes();
		tav::gfx::Tilemap again(written, "written.map");
		// Writing must be stable: bytes written from the re-read map must equal the first write.
		// abort() turns a mismatch into a finding.
		if (again.to_bytes() != written) {
			std::fprintf(stderr, "a written map reads back differently\n");
			std::abort();
		}
		tav::util::Size<int> s = map.get_size();
		// The range runs from -1 (any layer) to get_num_layers(), one past the last layer.
		for (int layer = -1; layer <= map.get_num_layers(); layer++) {
			// The cells are the first corner, the last corner and one cell past the map. With an
			// empty map, the last two fall outside.
			for (tav::util::Point<int> cell : {tav::util::Point<int>{0, 0}, {s.w - 1, s.h - 1}, {s.w, s.h}}) {
				tav::util::Point<int> tile;
				bool solid = false;
				// The animated lookup runs only when get_tile reports a tile.
				if (map.get_tile(layer, cell, tile, solid)) {
					map.get_animated_tile(tile);
				}
				map.is_solid(layer, cell);
			}
		}
	} catch (const tav::util::Error &) {
	}
	return 0;
}
