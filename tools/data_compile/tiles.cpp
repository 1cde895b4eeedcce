// Reading tile sheets.
#include "tiles.h"

#include <cctype>
#include <set>

namespace data_compile {

namespace {

// A name is one or more ASCII letters, digits, '_' or '-'. Each char goes to isalnum as unsigned
// char, so bytes above 127 never arrive as negative values.
bool is_tile_name(const std::string &word)
{
	if (word.empty())
		return false;
	for (char c : word) {
		if (!(std::isalnum((unsigned char)c) || c == '_' || c == '-'))
			return false;
	}
	return true;
}

// Copies one tile out of the assembled sheet. For the tile at column 2, row 1, pixel (x, y) is
// sheet pixel (24 + x, 12 + y), stored at index y * 12 + x.
Tile_Pixels tile_pixels(const Picture &sheet, const Tile_Place &place)
{
	Tile_Pixels out;
	for (int y = 0; y < tile_size; y++)
		for (int x = 0; x < tile_size; x++)
			out[y * tile_size + x] = sheet.at(place.column * tile_size + x, place.row * tile_size + y);
	return out;
}

} // namespace

Tile_Sheet read_tile_sheet(Source &source)
{
	Tile_Sheet sheet;
	Legend legend;
	// The header must come first: its size fixes the sheet picture, and every later column and row
	// is range-checked against it.
	Statement first = source.next("\"sheet <columns> <rows>\"");
	if (first[0] != "sheet")
		source.fail(first.line, "a tile sheet starts with \"sheet <columns> <rows>\"");
	source.expect_words(first, 3, 3, "sheet <columns> <rows>");
	// The map file keeps a tile's row in 7 bits on the first layer.
	sheet.columns = source.integer(first, 1, 1, 255, "the number of columns");
	// With at most 128 rows, a row index runs from 0 to 127 and so fits the 7 bits.
	sheet.rows = source.integer(first, 2, 1, 128, "the number of rows");
	sheet.picture = Picture(sheet.columns * tile_size, sheet.rows * tile_size);
	// Which tile name holds each (column, row), so two tiles cannot be drawn on one place.
	std::map<std::pair<int, int>, std::string> taken;

	while (!source.at_end()) {
		Statement s = source.next("a statement");
		if (s[0] == "legend") {
			source.expect_words(s, 1, 1, "legend");
			// The same legend object is handed to every later read_picture call, so a tile is read
			// with the legends that come before it.
			read_legend(source, legend);
		} else if (s[0] == "tile") {
			source.expect_words(s, 5, 5, "tile <name> at <column> <row>");
			if (!is_tile_name(s[1]) || s[2] != "at")
				source.fail(s.line, "expected \"tile <name> at <column> <row>\" (names use letters, digits, _ and -)");
			// The repeated name is caught before its place is checked, and the message points at
			// the line where the name was first drawn.
			if (sheet.tiles.count(s[1]))
				source.fail(s.line, "the tile " + s[1] + " is already drawn on line " +
				                        std::to_string(sheet.tiles[s[1]].line));
			Tile_Place place;
			place.column = source.integer(s, 3, 0, sheet.columns - 1, "the column");
			place.row = source.integer(s, 4, 0, sheet.rows - 1, "the row");
			place.line = s.line;
			// emplace leaves the map unchanged when the place is taken, so it->second names the
			// tile already there.
			auto [it, added] = taken.emplace(std::make_pair(place.column, place.row), s[1]);
			if (!added)
				source.fail(s.line, "the tile " + it->second + " already stands at that place");
			// The 12 rows of the picture follow the statement in the source and are pasted at
			// pixel (column * 12, row * 12).
			Picture tile = read_picture(source, legend, tile_size, tile_size, "tile " + s[1]);
			paste(sheet.picture, tile, place.column * tile_size, place.row * tile_size);
			sheet.tiles[s[1]] = place;
		} else if (s[0] == "animate") {
			// Six words is the shortest form, with one frame: "animate a delay 100 frames b".
			if (s.size() < 6 || s[2] != "delay" || s[4] != "frames")
				source.fail(s.line, "expected \"animate <tile> delay <ms> frames <tile> ...\"");
			Tile_Animation a;
			a.tile = s[1];
			a.delay = source.integer(s, 3, 1, 60000, "the delay");
			a.frames.assign(s.words.begin() + 5, s.words.end());
			// The animated tile is put in the set first, so it cannot also be one of its own
			// frames. Every name in the set must already be drawn above this statement.
			std::set<std::string> seen{a.tile};
			for (const std::string &name : a.frames)
				if (!seen.insert(name).second)
					source.fail(s.line, "the tile " + name + " appears twice in one animation");
			for (const std::string &name : seen)
				if (!sheet.tiles.count(name))
					source.fail(s.line, "no tile is named " + name);
			// A tile takes at most one animation, because its frames are appended under its name
			// in pictures.
			for (const Tile_Animation &other : sheet.animations)
				if (other.tile == a.tile)
					source.fail(s.line, "the tile " + a.tile + " is already animated");
			sheet.animations.push_back(a);
		} else if (s[0] == "own_ground") {
			if (s.size() < 3)
				source.fail(s.line, "expected \"own_ground <tile> <reason>\"");
			if (!sheet.tiles.count(s[1]))
				source.fail(s.line, "no tile is named " + s[1]);
			std::string reason;
			// The reason is every word after the tile name, joined again with single spaces.
			for (size_t i = 2; i < s.size(); i++)
				reason += (i > 2 ? " " : "") + s[i];
			if (!sheet.own_ground.emplace(s[1], reason).second)
				source.fail(s.line, "the tile " + s[1] + " is already named under own_ground");
		} else if (s[0] == "open_ground") {
			if (s.size() < 2)
				source.fail(s.line, "expected \"open_ground <tile> [<tile> ...]\"");
			for (size_t i = 1; i < s.size(); i++) {
				if (!sheet.tiles.count(s[i]))
					source.fail(s.line, "no tile is named " + s[i]);
				if (!sheet.open_ground.insert(s[i]).second)
					source.fail(s.line, "the tile " + s[i] + " is already named under open_ground");
			}
		} else {
			source.fail(s.line, "expected \"legend\", \"tile\", \"animate\", \"own_ground\" or \"open_ground\", "
			                    "not \"" + s[0] + "\"");
		}
	}
	if (sheet.tiles.empty())
		source.fail(0, "draws no tile");
	// Each tile gets its own picture first, then each animation appends its frames in order.
	// "animate water delay 200 frames water2 water3" gives pictures["water"] = water, water2,
	// water3.
	for (const auto &[name, place] : sheet.tiles)
		sheet.pictures[name].push_back(tile_pixels(sheet.picture, place));
	for (const Tile_Animation &a : sheet.animations)
		for (const std::string &frame : a.frames)
			sheet.pictures[a.tile].push_back(tile_pixels(sheet.picture, sheet.tiles.at(frame)));
	return sheet;
}

std::string animations_file(const Tile_Sheet &sheet)
{
	std::string out;
	for (const Tile_Animation &a : sheet.animations) {
		// at() finds every name here, since read_tile_sheet refused animations of undrawn tiles.
		const Tile_Place &tile = sheet.tiles.at(a.tile);
		// A tile at 3 4 with delay 200 and frames at 5 4 and 6 4 gives "animate 3 4 1 1 200 5 4 6
		// 4".
		out += "animate " + std::to_string(tile.column) + " " + std::to_string(tile.row) + " 1 1 " +
		       std::to_string(a.delay);
		for (const std::string &frame : a.frames) {
			const Tile_Place &place = sheet.tiles.at(frame);
			out += " " + std::to_string(place.column) + " " + std::to_string(place.row);
		}
		out += "\n";
	}
	return out;
}

} // namespace data_compile
