// Reading tile maps, compiling them through the engine's Tilemap and checking their marks
// with the engine's path finding.
#include "map.h"

#include <algorithm>
#include <map>
#include <set>

#include "sprock/a_star.h"
#include "sprock/tilemap.h"

namespace data_compile {

namespace {

// Parses a scroll or fade exit. Fade ends in "facing <n|e|s|w>", which is checked and stripped so
// both forms share one check. "fade door to inn hall stairs facing n" has 8 words and leaves 6:
// zone door, map inn, targets hall and stairs. A scroll takes exactly one target; read_map later
// sets its facing from its zone's edge.
Map_Exit read_exit(Source &source, const Statement &s)
{
	Map_Exit exit;
	exit.line = s.line;
	exit.scroll = s[0] == "scroll";
	const char *form = exit.scroll ? "scroll <zone> to <map> <mark>"
	                               : "fade <zone> to <map> <mark> [<mark> ...] facing <n|e|s|w>";
	std::vector<std::string> words = s.words;
	if (!exit.scroll) {
		// Seven words is the shortest fade: fade, zone, to, map, one mark, facing and the
		// direction.
		if (words.size() < 7 || words[words.size() - 2] != "facing")
			source.fail(s.line, std::string("expected \"") + form + "\"");
		const std::string &facing = words.back();
		if (facing != "n" && facing != "e" && facing != "s" && facing != "w")
			source.fail(s.line, "the party faces n, e, s or w, not " + facing);
		exit.facing = facing[0];
		words.resize(words.size() - 2);
	}
	if (words.size() < 5 || words[2] != "to" || (exit.scroll && words.size() != 5))
		source.fail(s.line, std::string("expected \"") + form + "\"");
	exit.zone = words[1];
	exit.map = words[3];
	exit.targets.assign(words.begin() + 4, words.end());
	return exit;
}

} // namespace

// Searches in order and returns the first match; read_map rejects a second mark of the same name.
// The pointer points into marks, so it stays usable only while that vector does not grow.
const Map_Mark *Map_Source::find_mark(const std::string &name) const
{
	for (const Map_Mark &m : marks)
		if (m.name == name)
			return &m;
	return nullptr;
}

// The layer is stored row by row, so the cell is at y * width + x, computed in size_t. An empty
// string is a cell the legend maps to "empty". Nothing is bounds-checked, so callers keep x, y and
// layer inside the map.
const std::string &Map_Source::tile_at(int layer, int x, int y) const
{
	return layer_tiles[layer][(size_t)y * width + x];
}

Source_Error Map_Source::cell_error(const Source &source, int layer, int x, int y, const std::string &reason) const
{
	return Source_Error(source.path(), layer_lines[layer] + y,
	                    "layer " + std::to_string(layer) + ", tile " + std::to_string(x) + "," + std::to_string(y) +
	                        ": " + reason);
}

// After size and layers, statements come in any order until the source ends. Layers must appear in
// number order, and every character they use must already be in the legend when the layer is read.
// Exits, the layer count and the solidity are checked only after everything is read, because an
// exit may name a mark set further down.
Map_Source read_map(Source &source, const Tile_Sheet &sheet)
{
	Map_Source map;
	Statement size = source.next("\"size <width> <height>\"");
	if (size[0] != "size")
		source.fail(size.line, "a map starts with \"size <width> <height>\"");
	source.expect_words(size, 3, 3, "size <width> <height>");
	map.width = source.integer(size, 1, 1, 1000, "the width");
	map.height = source.integer(size, 2, 1, 1000, "the height");
	Statement layers = source.next("\"layers <count>\"");
	if (layers[0] != "layers")
		source.fail(layers.line, "expected \"layers <count>\"");
	source.expect_words(layers, 2, 2, "layers <count>");
	map.layers = source.integer(layers, 1, 1, 255, "the number of layers");

	// One legend serves every layer and grows with each legend block. Empty maps to "", which
	// tile_at callers treat as no tile.
	std::map<char, std::string> legend;
	const size_t cells = (size_t)map.width * map.height;
	bool have_solid = false;
	while (!source.at_end()) {
		Statement s = source.next("a statement");
		if (s[0] == "legend") {
			source.expect_words(s, 1, 1, "legend");
			for (const auto &[line, text] : source.block_until("end")) {
				std::vector<std::string> words = split_words(text);
				if (words.empty())
					continue;
				if (words.size() != 2 || words[0].size() != 1)
					source.fail(line, "expected \"<character> <tile name | empty>\"");
				// A character cannot be given twice, even in a later legend block.
				if (legend.count(words[0][0]))
					source.fail(line, "the character " + words[0] + " is already in the legend");
				if (words[1] != "empty" && !sheet.tiles.count(words[1]))
					source.fail(line, "the tile sheet has no tile named " + words[1]);
				legend[words[0][0]] = words[1] == "empty" ? "" : words[1];
			}
		} else if (s[0] == "layer") {
			source.expect_words(s, 2, 2, "layer <n>");
			int n = source.integer(s, 1, 0, map.layers - 1, "the layer");
			// The number must equal the count of layers read so far, so layer 0 comes first and
			// none is skipped or repeated.
			if (n != (int)map.layer_tiles.size())
				source.fail(s.line, "layer " + std::to_string(map.layer_tiles.size()) + " comes next");
			// The line of the grid's first row, kept for cell_error and for the legend error
			// below.
			int first = source.line_number();
			std::vector<std::string> rows = source.grid(map.height, map.width, "layer " + s[1]);
			std::vector<std::string> tiles(cells);
			for (int y = 0; y < map.height; y++) {
				for (int x = 0; x < map.width; x++) {
					auto found = legend.find(rows[y][x]);
					if (found == legend.end())
						source.fail(first + y, "the character " + std::string(1, rows[y][x]) + " (column " +
						                           std::to_string(x + 1) + ") is not in the legend");
					tiles[(size_t)y * map.width + x] = found->second;
				}
			}
			map.layer_tiles.push_back(tiles);
			map.layer_lines.push_back(first);
		} else if (s[0] == "solid") {
			source.expect_words(s, 1, 1, "solid");
			if (have_solid)
				source.fail(s.line, "the solidity is already given");
			int first = source.line_number();
			std::vector<std::string> rows = source.grid(map.height, map.width, "the solidity");
			map.solid.assign(cells, false);
			for (int y = 0; y < map.height; y++) {
				for (int x = 0; x < map.width; x++) {
					char c = rows[y][x];
					if (c != '#' && c != '.')
						source.fail(first + y, "the solidity is drawn with # (solid) and . (free)");
					map.solid[(size_t)y * map.width + x] = c == '#';
				}
			}
			have_solid = true;
		} else if (s[0] == "mark") {
			Map_Mark mark;
			mark.line = s.line;
			std::vector<std::string> words = s.words;
			// A trailing "entity" word is dropped before the word count, so both forms take 4 or 6
			// words.
			if (words.back() == "entity") {
				mark.entity = true;
				words.pop_back();
			}
			if (words.size() != 4 && words.size() != 6)
				source.fail(s.line, "expected \"mark <name> <x> <y> [<width> <height>] [entity]\"");
			Statement m = s;
			m.words = words;
			mark.name = words[1];
			for (const Map_Mark &other : map.marks)
				if (other.name == mark.name)
					source.fail(s.line, "the mark " + mark.name + " is already set on line " + std::to_string(other.line));
			mark.x = source.integer(m, 2, 0, map.width - 1, "x");
			mark.y = source.integer(m, 3, 0, map.height - 1, "y");
			if (words.size() == 6) {
				// The bounds keep the mark on the map: x 7 on a map 10 wide allows a width of 1 to
				// 3.
				mark.width = source.integer(m, 4, 1, map.width - mark.x, "the width");
				mark.height = source.integer(m, 5, 1, map.height - mark.y, "the height");
			}
			map.marks.push_back(mark);
		} else if (s[0] == "scroll" || s[0] == "fade") {
			map.exits.push_back(read_exit(source, s));
		} else {
			source.fail(s.line,
				"expected \"legend\", \"layer\", \"solid\", \"mark\", \"scroll\" or \"fade\", not \"" + s[0] + "\"");
		}
	}
	for (Map_Exit &exit : map.exits) {
		const Map_Mark *zone = map.find_mark(exit.zone);
		if (zone == nullptr)
			source.fail(exit.line, "no mark is named " + exit.zone);
		if (zone->entity)
			source.fail(exit.line, "the exit " + exit.zone + " is an entity's place");
		if (exit.scroll) {
			// A scroll zone is one tile deep along one edge. A 1 by 1 zone at 0,0 is both west and
			// north, so the sum is 2 and it fails.
			bool west = zone->x == 0 && zone->width == 1;
			bool east = zone->x + zone->width == map.width && zone->width == 1;
			bool north = zone->y == 0 && zone->height == 1;
			bool south = zone->y + zone->height == map.height && zone->height == 1;
			if (west + east + north + south != 1)
				source.fail(exit.line, "a scroll exit is one tile deep along exactly one edge of the map");
			exit.facing = west ? 'w' : east ? 'e' : north ? 'n' : 's';
		}
		// Each clashing pair is met twice, and either way it is reported at the later of the two
		// lines.
		for (const Map_Exit &other : map.exits)
			if (&other != &exit && other.zone == exit.zone)
				source.fail(std::max(exit.line, other.line), "the zone " + exit.zone + " already leads elsewhere");
	}
	if ((int)map.layer_tiles.size() != map.layers)
		source.fail(0, "draws " + std::to_string(map.layer_tiles.size()) + " of its " + std::to_string(map.layers) +
		                   " layers");
	if (!have_solid)
		source.fail(0, "gives no solidity");
	return map;
}

// Each named cell becomes its tile's column and row in the sheet; empty cells get the point {255,
// 0}.
std::string compile_map(const Map_Source &map, const Tile_Sheet &sheet)
{
	tav::gfx::Tilemap tilemap({map.width, map.height}, map.layers);
	for (int layer = 0; layer < map.layers; layer++) {
		for (int y = 0; y < map.height; y++) {
			for (int x = 0; x < map.width; x++) {
				size_t i = (size_t)y * map.width + x;
				const std::string &name = map.layer_tiles[layer][i];
				tav::util::Point<int> tile{255, 0};
				if (!name.empty()) {
					const Tile_Place &place = sheet.tiles.at(name);
					tile = {place.column, place.row};
				}
				// Only layer 0 passes the map's solidity; the other layers pass false.
				tilemap.set_tile(layer, {x, y}, tile, layer == 0 ? (bool)map.solid[i] : false);
			}
		}
	}
	// Solidity lives in the first layer only; set_tile on the others leaves it alone.
	for (int y = 0; y < map.height; y++)
		for (int x = 0; x < map.width; x++)
			tilemap.set_solid(0, {x, y}, {1, 1}, map.solid[(size_t)y * map.width + x]);
	std::vector<unsigned char> bytes = tilemap.to_bytes();
	return std::string(bytes.begin(), bytes.end());
}

// Rebuilds a Tilemap from the compiled bytes, so the checks run on the data the game will read.
// The first mark is the origin. Every tile of every mark must be non-solid; every tile of an
// ordinary mark must be reachable from the origin. An entity mark needs one reachable tile that
// shares a side with it. A map without marks is not checked.
void check_marks(const Source &source, const Map_Source &map, const std::string &bytes)
{
	if (map.marks.empty())
		return;
	std::vector<unsigned char> data(bytes.begin(), bytes.end());
	tav::gfx::Tilemap tilemap(data, source.path());
	std::vector<tav::util::Rectangle<int>> entities;
	for (const Map_Mark &m : map.marks)
		if (m.entity)
			entities.push_back({m.x, m.y, m.width, m.height});
	tav::util::A_Star paths(&tilemap, entities, {});
	const Map_Mark &origin = map.marks.front();
	if (origin.entity)
		source.fail(origin.line, "the first mark is where reachability is measured from: it cannot be an entity");
	tav::util::Point<int> from{origin.x, origin.y};
	// The origin counts as reached without a path search. A tile for which checkcoll returns true
	// is never reachable.
	auto reachable = [&](tav::util::Point<int> to) {
		if (to.x == from.x && to.y == from.y)
			return true;
		if (paths.checkcoll(to, false))
			return false;
		return !paths.find_path(from, to).empty();
	};
	for (const Map_Mark &m : map.marks) {
		for (int y = m.y; y < m.y + m.height; y++) {
			for (int x = m.x; x < m.x + m.width; x++) {
				if (tilemap.is_solid(0, {x, y}))
					source.fail(m.line, "the mark " + m.name + " covers the solid tile " + std::to_string(x) + "," +
					                        std::to_string(y));
				if (!m.entity && !reachable({x, y}))
					source.fail(m.line, "the tile " + std::to_string(x) + "," + std::to_string(y) + " of the mark " +
					                        m.name + " cannot be reached from " + origin.name);
			}
		}
		if (m.entity) {
			bool beside = false;
			// Walks the ring one tile around the mark, skipping its inside and its four corners.
			// For a 2 by 1 mark at 4,4, that leaves 4,3, 5,3, 3,4, 6,4, 4,5 and 5,5.
			for (int y = m.y - 1; y <= m.y + m.height && !beside; y++) {
				for (int x = m.x - 1; x <= m.x + m.width && !beside; x++) {
					bool inside = x >= m.x && x < m.x + m.width && y >= m.y && y < m.y + m.height;
					bool corner = (x == m.x - 1 || x == m.x + m.width) && (y == m.y - 1 || y == m.y + m.height);
					if (!inside && !corner && reachable({x, y}))
						beside = true;
				}
			}
			if (!beside)
				source.fail(m.line, "no reachable tile lies beside " + m.name);
		}
	}
}

// Writes one line per mark, then one line per exit. Exit lines hold the zone's rectangle and the
// target's position in the other map, which must be among the maps already read. Faults are thrown
// as a Source_Error at the exit's line.
std::string link_map(const std::string &path, const Map_Source &map, const std::map<std::string, Map_Source> &maps)
{
	auto fail = [&](int line, const std::string &reason) { throw Source_Error(path, line, reason); };
	std::string out;
	for (const Map_Mark &m : map.marks)
		out += "mark " + m.name + " " + std::to_string(m.x) + " " + std::to_string(m.y) + " " + std::to_string(m.width) +
		       " " + std::to_string(m.height) + "\n";
	for (const Map_Exit &exit : map.exits) {
		// read_map has already rejected exits whose zone names no mark, so the pointer is not null
		// here.
		const Map_Mark &zone = *map.find_mark(exit.zone);
		auto other = maps.find(exit.map);
		if (other == maps.end())
			fail(exit.line, "no map is named " + exit.map + " (or it did not build)");
		std::string head = std::to_string(zone.x) + " " + std::to_string(zone.y) + " " + std::to_string(zone.width) +
		                   " " + std::to_string(zone.height) + " " + exit.map;
		std::vector<const Map_Mark *> targets;
		for (const std::string &name : exit.targets) {
			const Map_Mark *target = other->second.find_mark(name);
			if (target == nullptr)
				fail(exit.line, "the map " + exit.map + " has no mark named " + name);
			if (target->entity)
				fail(exit.line, "the mark " + name + " of " + exit.map + " is an entity's place");
			targets.push_back(target);
		}
		// The facing is the edge this zone lies on, and the target must lie along the opposite
		// edge of the other map, just as long. A zone 5 tall on the east edge needs a target at x
		// 0 that is 1 wide and 5 tall.
		if (exit.scroll) {
			// read_exit allows a scroll exactly one target, so targets holds one entry.
			const Map_Mark &to = *targets[0];
			const Map_Source &there = other->second;
			bool faces = false;
			switch (exit.facing) {
			case 'e': faces = to.x == 0 && to.width == 1 && to.height == zone.height; break;
			case 'w': faces = to.x == there.width - 1 && to.width == 1 && to.height == zone.height; break;
			case 's': faces = to.y == 0 && to.height == 1 && to.width == zone.width; break;
			case 'n': faces = to.y == there.height - 1 && to.height == 1 && to.width == zone.width; break;
			}
			if (!faces)
				fail(exit.line, "the mark " + to.name + " of " + exit.map +
				                    " must lie along the opposite edge and be as large as this zone");
			out += "scroll " + head + " " + std::to_string(to.x) + " " + std::to_string(to.y) + " " + exit.facing + "\n";
		} else {
			// A fade lists the x and y of each of its targets in the order they were written.
			out += "fade " + head + " " + exit.facing;
			for (const Map_Mark *to : targets)
				out += " " + std::to_string(to->x) + " " + std::to_string(to->y);
			out += "\n";
		}
	}
	return out;
}

} // namespace data_compile
