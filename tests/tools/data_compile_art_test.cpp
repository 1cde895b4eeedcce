// The compilers of pixel art: legends and pictures, tile sheets, maps with their marks,
// sprites and fonts. Rejections name the line; outputs have the layout the game reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "font.h"
#include "ground_check.h"
#include "ground_edges.h"
#include "image.h"
#include "map.h"
#include "sprite.h"
#include "sprock/image_base.h"
#include "sprock/json.h"
#include "sprock/tilemap.h"
#include "tiles.h"

namespace data_compile {
namespace {

// Runs `read` on a source text and expects a Source_Error on `line` whose reason holds `part`.
template <typename F>
void expect_rejected(const std::string &text, int line, const std::string &part, F read)
{
	Source source("art.txt", text);
	try {
		read(source);
		ADD_FAILURE() << "accepted:\n" << text;
	} catch (const Source_Error &e) {
		EXPECT_EQ(e.line, line) << e.what() << "\n" << text;
		EXPECT_NE(e.reason.find(part), std::string::npos) << e.what();
	}
}

Palette grey_palette()
{
	Palette p{};
	for (int i = 0; i < 256; i++)
		p[i] = SDL_Color{(Uint8)i, (Uint8)i, (Uint8)i, 255};
	return p;
}

// ---- pictures ----

TEST(Picture_Source, ReadsThroughTheLegendAndScales)
{
	Source source("p.pix", "size 2 2\nscale 2\nlegend\n. clear\na 7 seven\n# 9\nend\npixels\na.\n#a\n");
	Picture p = read_image(source);
	ASSERT_EQ(p.width, 4);
	ASSERT_EQ(p.height, 4);
	EXPECT_EQ(p.at(1, 1), 7);
	EXPECT_EQ(p.at(2, 0), clear_pixel);
	EXPECT_EQ(p.at(0, 3), 9);
}

TEST(Picture_Source, Rejections)
{
	auto read = [](Source &s) { read_image(s); };
	expect_rejected("size 2 1\nlegend\na 1\nend\npixels\nab\n", 6, "not in the legend", read);
	expect_rejected("size 2 1\nlegend\na 1\nend\npixels\na\n", 6, "a row of 1 characters, 2 expected", read);
	expect_rejected("size 2 1\nlegend\na 256\nend\npixels\naa\n", 3, "between 0 and 255", read);
	expect_rejected("size 2 1\nlegend\na 1\na 2\nend\npixels\naa\n", 4, "already in the legend", read);
	expect_rejected("size 2 1\nlegend\nab 1\nend\npixels\naa\n", 3, "one printable character", read);
	expect_rejected("size 2 2\nlegend\na 1\nend\npixels\naa\n", 6, "has 1 rows, 2 expected", read);
	expect_rejected("size 2 1\nlegend\na 1\npixels\naa\n", 2, "no \"end\" closes", read);
	expect_rejected("pixels\n", 1, "starts with \"size", read);
}

TEST(Picture_Tga, IsWrittenBottomRowFirstWith32BitPixelsAndReadsBack)
{
	Picture p(2, 2);
	p.at(0, 0) = 10; // top-left
	p.at(1, 1) = 200;
	std::string tga = encode_tga(p, grey_palette());
	ASSERT_EQ(tga.size(), 18u + 2 * 2 * 4);
	EXPECT_EQ((unsigned char)tga[2], 2);   // true colour
	EXPECT_EQ((unsigned char)tga[16], 32); // bits per pixel
	// The reader gives rows bottom first: the top-left pixel is the third of the array.
	SDL_RWops *file = SDL_RWFromConstMem(tga.data(), (int)tga.size());
	tav::util::Size<int> size;
	std::unique_ptr<unsigned char[]> pixels(
		tav::gfx::Image_Base::read_tga(file, "p", size, nullptr, nullptr, nullptr));
	SDL_RWclose(file);
	ASSERT_TRUE(pixels);
	EXPECT_EQ(pixels[2 * 4 + 0], 10);
	EXPECT_EQ(pixels[2 * 4 + 3], 255);
	EXPECT_EQ(pixels[0 * 4 + 3], 0);     // bottom-left is clear
	EXPECT_EQ(pixels[1 * 4 + 0], 200);   // bottom-right
}

// ---- tile sheets ----


std::string tile_rows(char c)
{
	std::string rows;
	for (int i = 0; i < 12; i++)
		rows += std::string(12, c) + "\n";
	return rows;
}

std::string sheet_text()
{
	return "sheet 2 2\nlegend\n. clear\ng 1\nw 2\nx 3\nend\n"
	       "tile grass at 0 0\n" + tile_rows('g') +
	       "tile water at 1 0\n" + tile_rows('w') +
	       "tile water_2 at 0 1\n" + tile_rows('x') +
	       "animate water delay 300 frames water_2\n";
}

TEST(Tile_Sheet_Source, PlacesTilesAndAnimations)
{
	Source source("t.tiles", sheet_text());
	Tile_Sheet sheet = read_tile_sheet(source);
	EXPECT_EQ(sheet.tiles.at("water").column, 1);
	EXPECT_EQ(sheet.tiles.at("water_2").row, 1);
	EXPECT_EQ(sheet.picture.width, 24);
	EXPECT_EQ(sheet.picture.at(12, 0), 2);
	EXPECT_EQ(sheet.picture.at(12, 12), clear_pixel); // (1, 1) holds no tile
	ASSERT_EQ(sheet.animations.size(), 1u);
	EXPECT_EQ(sheet.animations[0].frames, std::vector<std::string>{"water_2"});
	// water at (1, 0) shows water_2 at (0, 1) every other 300 ms.
	EXPECT_EQ(animations_file(sheet), "animate 1 0 1 1 300 0 1\n");
}

TEST(Tile_Sheet_Source, Rejections)
{
	auto read = [](Source &s) { read_tile_sheet(s); };
	std::string head = "sheet 2 1\nlegend\ng 1\nend\n";
	expect_rejected(head + "tile a at 0 0\n" + tile_rows('g') + "tile b at 0 0\n" + tile_rows('g'), 18,
		"already stands at that place", read);
	expect_rejected(head + "tile a at 2 0\n" + tile_rows('g'), 5, "between 0 and 1", read);
	expect_rejected(head + "tile a at 0 0\n" + tile_rows('g') + "animate a delay 10 frames b\n", 18,
		"no tile is named b", read);
	expect_rejected(head + "tile a at 0 0\n" + tile_rows('g') + "animate a delay 10 frames a\n", 18, "twice",
		read);
	expect_rejected("sheet 2 129\n", 1, "between 1 and 128", read);
}

// ---- maps ----

class Map_Source_Test : public ::testing::Test {
protected:
	Tile_Sheet sheet = [] {
		Source s("t.tiles", sheet_text());
		return read_tile_sheet(s);
	}();

	// A 4 x 3 map: water down the middle column 2, grass elsewhere; two layers.
	std::string map_text(const std::string &solid, const std::string &marks)
	{
		return "size 4 3\nlayers 2\nlegend\n- empty\n. grass\n~ water\nend\n"
		       "layer 0\n..~.\n..~.\n..~.\n"
		       "layer 1\n----\n-.--\n----\n"
		       "solid\n" + solid + marks;
	}
};

TEST_F(Map_Source_Test, CompilesThroughTheEngineTilemap)
{
	Source source("m.tilemap", map_text("..#.\n..#.\n..#.\n", "mark start 0 0\nmark east 0 2\n"));
	Map_Source map = read_map(source, sheet);
	std::string bytes = compile_map(map, sheet);
	ASSERT_EQ(bytes.size(), 5u + 2 * 4 * 3 * 2);
	tav::gfx::Tilemap tilemap(std::vector<unsigned char>(bytes.begin(), bytes.end()), "m");
	tav::util::Point<int> tile;
	bool solid = false;
	ASSERT_TRUE(tilemap.get_tile(0, {2, 1}, tile, solid));
	EXPECT_EQ(tile.x, 1); // water stands at column 1, row 0 of the sheet
	EXPECT_EQ(tile.y, 0);
	EXPECT_TRUE(solid);
	ASSERT_TRUE(tilemap.get_tile(1, {1, 1}, tile, solid));
	EXPECT_EQ(tile.x, 0);
	EXPECT_FALSE(tilemap.is_solid(0, {1, 1})); // upper layers never change the solidity
	ASSERT_TRUE(tilemap.get_tile(1, {0, 0}, tile, solid));
	EXPECT_EQ(tile.x, 255);                    // empty
	EXPECT_NO_THROW(check_marks(source, map, bytes));
}

TEST_F(Map_Source_Test, Rejections)
{
	auto read = [this](Source &s) { read_map(s, sheet); };
	expect_rejected("size 4 3\nlayers 1\nlegend\n? lava\nend\n", 4, "no tile named lava", read);
	expect_rejected(map_text("..#.\n..#.\n..x.\n", ""), 19, "# (solid) and . (free)", read);
	expect_rejected(map_text("..#.\n..#.\n..#.\n", "mark a 4 0\n"), 20, "between 0 and 3", read);
	expect_rejected(map_text("..#.\n..#.\n..#.\n", "mark a 0 0\nmark a 1 1\n"), 21, "already set on line 20", read);
	expect_rejected("size 4 3\nlayers 2\nlegend\n. grass\nend\nlayer 1\n", 6, "layer 0 comes next", read);
}

TEST_F(Map_Source_Test, MarksMustBeFreeAndReachable)
{
	struct Case {
		std::string solid, marks;
		int line;
		std::string part;
	} cases[] = {
		{"..#.\n..#.\n..#.\n", "mark start 0 0\nmark far 3 1\n", 21, "cannot be reached from start"},
		{"..#.\n..#.\n..#.\n", "mark start 0 0\nmark wet 2 1\n", 21, "covers the solid tile 2,1"},
		{"..#.\n..#.\n..#.\n", "mark start 0 0\nmark exit 0 0 1 3\nmark far 3 0 1 3\n", 22, "3,0"},
		// An entity blocks the way: the tile behind it cannot be reached.
		{"..##\n.###\n.###\n", "mark start 0 2\nmark npc 0 1 entity\nmark behind 0 0\n", 22, "cannot be reached"},
		// An entity needs a free tile beside it to be talked to.
		{".###\n.###\n####\n", "mark start 0 1\nmark chest 0 0 entity\n", 21, ""},
		{"#.##\n####\n####\n", "mark start 1 0\nmark boxed 3 2 entity\n", 21, "covers the solid tile"},
	};
	for (const Case &c : cases) {
		Source source("m.tilemap", map_text(c.solid, c.marks));
		Map_Source map = read_map(source, sheet);
		std::string bytes = compile_map(map, sheet);
		if (c.part.empty()) {
			EXPECT_NO_THROW(check_marks(source, map, bytes)) << c.marks;
			continue;
		}
		try {
			check_marks(source, map, bytes);
			ADD_FAILURE() << "accepted " << c.marks;
		} catch (const Source_Error &e) {
			EXPECT_EQ(e.line, c.line) << e.what();
			EXPECT_NE(e.reason.find(c.part), std::string::npos) << e.what();
		}
	}
}

TEST_F(Map_Source_Test, ExitsAreLinkedIntoTheMarksFileTheScriptsRead)
{
	// Two 4 x 3 maps side by side: "west" leaves over its east edge, "east" over its west edge;
	// a door at west 0,0 fades to two places on east.
	std::string free = "....\n....\n....\n";
	Source west_source("west.tilemap", map_text(free, "mark start 1 1\nmark door 0 0\nmark edge 3 0 1 3\n"
	                                                  "scroll edge to east edge\nfade door to east in in_2 facing s\n"));
	Source east_source("east.tilemap", map_text(free, "mark edge 0 0 1 3\nmark in 2 1\nmark in_2 2 2\n"
	                                                  "scroll edge to west edge\n"));
	std::map<std::string, Map_Source> maps;
	maps["west"] = read_map(west_source, sheet);
	maps["east"] = read_map(east_source, sheet);
	EXPECT_EQ(link_map("west.tilemap", maps["west"], maps),
		"mark start 1 1 1 1\nmark door 0 0 1 1\nmark edge 3 0 1 3\n"
		"scroll 3 0 1 3 east 0 0 e\n"
		"fade 0 0 1 1 east s 2 1 2 2\n");
	EXPECT_EQ(link_map("east.tilemap", maps["east"], maps),
		"mark edge 0 0 1 3\nmark in 2 1 1 1\nmark in_2 2 2 1 1\nscroll 0 0 1 3 west 3 0 w\n");

	struct Case {
		std::string east_marks;
		std::string part;
	} cases[] = {
		{"mark edge 0 0 1 2\n", "opposite edge and be as large as this zone"},
		{"mark edge 1 0 1 3\n", "opposite edge"},
		{"mark other 0 0 1 3\n", "the map east has no mark named edge"},
		{"mark edge 0 0 1 3 entity\n", "entity's place"},
	};
	for (const Case &c : cases) {
		Source changed("east.tilemap", map_text(free, c.east_marks + "mark in 2 1\nmark in_2 2 2\n"));
		maps["east"] = read_map(changed, sheet);
		try {
			link_map("west.tilemap", maps["west"], maps);
			ADD_FAILURE() << "accepted " << c.east_marks;
		} catch (const Source_Error &e) {
			EXPECT_EQ(e.line, 23) << e.what(); // the scroll line of "west"
			EXPECT_NE(e.reason.find(c.part), std::string::npos) << e.what();
		}
	}
	maps.erase("east");
	try {
		link_map("west.tilemap", maps["west"], maps);
		ADD_FAILURE() << "linked to a missing map";
	} catch (const Source_Error &e) {
		EXPECT_NE(e.reason.find("no map is named east"), std::string::npos) << e.what();
	}
}

TEST_F(Map_Source_Test, ScrollZonesMayLieAnywhereAlongTheirEdges)
{
	// The top map leaves over the west half of its south edge onto the east half of the
	// bottom map's north edge, and back: each tile of a zone leads to the tile as far along.
	std::string free = "....\n....\n....\n";
	Source top("top.tilemap", map_text(free, "mark start 1 1\nmark south 0 2 2 1\nscroll south to bottom north\n"));
	Source bottom("bottom.tilemap", map_text(free, "mark north 2 0 2 1\nscroll north to top south\n"));
	std::map<std::string, Map_Source> maps;
	maps["top"] = read_map(top, sheet);
	maps["bottom"] = read_map(bottom, sheet);
	EXPECT_EQ(link_map("top.tilemap", maps["top"], maps),
		"mark start 1 1 1 1\nmark south 0 2 2 1\nscroll 0 2 2 1 bottom 2 0 s\n");
	EXPECT_EQ(link_map("bottom.tilemap", maps["bottom"], maps), "mark north 2 0 2 1\nscroll 2 0 2 1 top 0 2 n\n");
}

TEST_F(Map_Source_Test, ExitRejections)
{
	auto read = [this](Source &s) { read_map(s, sheet); };
	std::string free = "....\n....\n....\n";
	std::string marks = "mark a 1 1\nmark edge 3 0 1 3\nmark corner 3 0\nmark npc 2 2 entity\n";
	struct Case {
		std::string exits;
		int line;
		std::string part;
	} cases[] = {
		{"scroll a to x y\n", 24, "one tile deep along exactly one edge"},
		{"scroll corner to x y\n", 24, "exactly one edge"}, // a corner lies on two edges
		{"scroll nothing to x y\n", 24, "no mark is named nothing"},
		{"fade npc to x y facing n\n", 24, "an entity's place"},
		{"fade a to x y\n", 24, "expected \"fade"},
		{"fade a to x y facing up\n", 24, "n, e, s or w"},
		{"scroll edge to x y z\n", 24, "expected \"scroll"},
		{"scroll edge to x y\nfade edge to x y facing n\n", 25, "already leads elsewhere"},
	};
	for (const Case &c : cases)
		expect_rejected(map_text(free, marks + c.exits), c.line, c.part, read);
}

// ---- the ground under the maps' things ----

// A tile's text from its 12 rows.
std::string tile_of(const std::vector<std::string> &rows)
{
	std::string out;
	for (const std::string &row : rows)
		out += row + "\n";
	return out;
}

// A tile's text with the character at (x, y) replaced.
std::string with_pixel(std::string tile, int x, int y, char c)
{
	tile[(size_t)y * 13 + x] = c;
	return tile;
}

// A map of `layers`, each its rows joined by '/', through the legend of tiles given as
// "<char> <tile>" lines; every tile free.
std::string layered_map(const std::string &legend, const std::vector<std::string> &layers)
{
	const int width = (int)std::min(layers[0].find('/'), layers[0].size());
	const int height = (int)std::count(layers[0].begin(), layers[0].end(), '/') + 1;
	std::string text = "size " + std::to_string(width) + " " + std::to_string(height) + "\nlayers " +
	                   std::to_string(layers.size()) + "\nlegend\n- empty\n" + legend + "end\n";
	for (size_t l = 0; l < layers.size(); l++) {
		std::string grid = layers[l];
		std::replace(grid.begin(), grid.end(), '/', '\n');
		text += "layer " + std::to_string(l) + "\n" + grid + "\n";
	}
	text += "solid\n";
	for (int y = 0; y < height; y++)
		text += std::string(width, '.') + "\n";
	return text;
}

// The line of a row of a layer in layered_map's text, whose legend has `legend_lines` lines and
// the empty tile.
int layered_map_line(int legend_lines, const std::vector<std::string> &layers, int layer, int row)
{
	const int height = (int)std::count(layers[0].begin(), layers[0].end(), '/') + 1;
	const int first_row = 7 + legend_lines; // size, layers, legend, empty, the legend, end, layer 0
	return first_row + layer * (height + 1) + row;
}

// Runs `check` on a map text: accepted where `line` is 0, else refused on that line with the reason.
template <typename F> void expect_map_outcome(const std::string &text, int line, const std::string &reason, F check)
{
	if (line == 0) {
		Source source("m.tilemap", text);
		EXPECT_NO_THROW(check(source));
	} else {
		expect_rejected(text, line, reason, check);
	}
}

// A sheet of grounds and things drawn in the outline colour (27) around a body of bark (83): a
// box on a square of light grass, the same with one pixel of that square clear, the box on clear
// ground and with a shadow reaching the tile's edge; the two halves of a log that fills its two
// tiles across, its bark running over the edge between them, and of a post that runs down over
// two tiles, narrower in the lower one; grass that sways (its second picture has one pixel of
// another shade), grass that flickers (its second picture has a hole) and a deck of grass that
// covers what lies beneath; and a lamp, a box on clear ground whose second picture is the box on
// its grass.
std::string grounds_sheet_text()
{
	const std::string box_on = tile_of({"gggggggggggg", "gkkkkkkkkkkg", "gkbbbbbbbbkg", "gkbbbbbbbbkg",
	                                    "gkbbbbbbbbkg", "gkbbbbbbbbkg", "gkbbbbbbbbkg", "gkbbbbbbbbkg",
	                                    "gkbbbbbbbbkg", "gkbbbbbbbbkg", "gkkkkkkkkkkg", "gggggggggggg"});
	std::string box_clear = box_on;
	std::replace(box_clear.begin(), box_clear.end(), 'g', '.');
	std::string log_w = "kkkkkkkkkkkk\n";
	for (int i = 0; i < 10; i++)
		log_w += "kbbbbbbbbbbb\n";
	log_w += "kkkkkkkkkkkk\n";
	std::string log_e;
	for (size_t start = 0; start < log_w.size(); start = log_w.find('\n', start) + 1) {
		std::string row = log_w.substr(start, 12);
		log_e += std::string(row.rbegin(), row.rend()) + "\n";
	}
	std::string post_n = "kkkkkkkkkkkk\n", post_s = "kbbbbbbbbbbk\n";
	for (int i = 0; i < 11; i++)
		post_n += "kbbbbbbbbbbk\n";
	for (int i = 0; i < 10; i++)
		post_s += ".kbbbbbbbbk.\n";
	post_s += ".kkkkkkkkkk.\n";
	return "sheet 4 4\nlegend\n. clear\ng 132\nG 133\nv 130\nk 27\nb 83\nend\n"
	       "tile grass at 0 0\n" + tile_rows('g') + "tile dark at 1 0\n" + tile_rows('v') +
	       "tile box_on_grass at 2 0\n" + box_on + "tile box at 3 0\n" + box_clear +
	       "tile log_w at 0 1\n" + log_w + "tile log_e at 1 1\n" + log_e +
	       "tile box_holed at 2 1\n" + with_pixel(box_on, 5, 11, '.') +
	       "tile box_shadowed at 3 1\n" + with_pixel(with_pixel(box_clear, 5, 11, 'G'), 6, 11, 'G') +
	       "tile post_n at 0 2\n" + post_n + "tile post_s at 1 2\n" + post_s +
	       "tile sway at 2 2\n" + tile_rows('g') + "tile sway_2 at 3 2\n" + with_pixel(tile_rows('g'), 0, 0, 'G') +
	       "animate sway delay 500 frames sway_2\n"
	       "tile flicker at 0 3\n" + tile_rows('g') + "tile flicker_2 at 1 3\n" + with_pixel(tile_rows('g'), 6, 6, '.') +
	       "animate flicker delay 500 frames flicker_2\n"
	       "tile deck at 2 3\n" + tile_rows('g') + "own_ground deck it covers what lies beneath\n"
	       "tile lamp at 3 3\n" + box_clear + "animate lamp delay 500 frames box_on_grass\n";
}

const std::string grounds_legend = ". grass\n, dark\nB box_on_grass\nb box\n< log_w\n> log_e\nH box_holed\n"
                                   "S box_shadowed\nA post_n\nU post_s\n~ sway\nf flicker\nD deck\nl lamp\n";
const int grounds_legend_lines = 14;

TEST(Ground_Check, AThingStandsOnTheGroundBeneathIt)
{
	const struct {
		const char *why;
		std::vector<std::string> layers; // rows joined by '/'
		const char *own_ground;          // a further own_ground line of the sheet, if any
		int layer, row;                  // where it fails; layer -1: accepted
		const char *reason;
	} cases[] = {
		{"a box on its own grass, on grass", {"...", "-B-"}, "", -1, 0, ""},
		{"a box on its own grass, on dark grass", {".,.", "-B-"}, "", 1, 0,
		 "layer 1, tile 1,0: box_on_grass stands on a ground of its own"},
		{"the same box declared to cover the ground", {".,.", "-B-"}, "own_ground box_on_grass meant\n", -1, 0, ""},
		{"a box on clear ground, on dark grass", {",,,", "--b"}, "", -1, 0, ""},
		{"a box with a shadow reaching its edge, on dark grass", {",,,", "-S-"}, "", -1, 0, ""},
		{"a box on clear ground as the ground itself", {".b.", "---"}, "", 0, 0,
		 "layer 0, tile 1,0: box leaves its ground clear"},
		{"a ground whose second picture has a hole", {".f.", "---"}, "", 0, 0,
		 "layer 0, tile 1,0: flicker leaves its ground clear"},
		{"a box over a cell that layer 0 leaves empty", {"-,,", "b--"}, "", 1, 0,
		 "layer 1, tile 0,0: box stands over a cell that layer 0 leaves empty"},
		{"a log across two tiles on dark grass", {",,,", "<>-"}, "", -1, 0, ""},
		{"half a log, cut off at the edge", {",,,", "<--"}, "", 1, 0, "layer 1, tile 0,0: log_w stands on a ground"},
		{"a post down two tiles on dark grass", {",,,/,,,", "-A-/-U-"}, "", -1, 0, ""},
		{"the post's upper half alone", {",,,/,,,", "-A-/---"}, "", 1, 0, "layer 1, tile 1,0: post_n stands on a ground"},
		// One clear pixel leaves the rest of the square to compare.
		{"a box on its own grass with a pixel of it clear, on grass", {"...", "-H-"}, "", -1, 0, ""},
		{"a box on its own grass with a pixel of it clear, on dark grass", {",,,", "-H-"}, "", 1, 0,
		 "layer 1, tile 1,0: box_holed stands on a ground of its own"},
		// Each picture of the ground beneath.
		{"a box on its own grass, on swaying grass", {"~~~", "-B-"}, "", 1, 0,
		 "layer 1, tile 1,0: box_on_grass stands on a ground of its own"},
		{"a box on its own grass on a deck of grass over dark grass", {",,,", "-D-", "-B-"}, "", -1, 0, ""},
		// Each picture of the thing.
		{"a lamp on clear ground, on grass", {"...", "-l-"}, "", -1, 0, ""},
		{"a lamp on clear ground, on dark grass", {",,,", "-l-"}, "", 1, 0,
		 "layer 1, tile 1,0: lamp stands on a ground of its own"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.why);
		Source sheet_source("t.tiles", grounds_sheet_text() + c.own_ground);
		const Tile_Sheet sheet = read_tile_sheet(sheet_source);
		const std::string text = layered_map(grounds_legend, c.layers);
		auto check = [&sheet](Source &s) { check_grounds(s, read_map(s, sheet), sheet); };
		const int line = c.layer < 0 ? 0 : layered_map_line(grounds_legend_lines, c.layers, c.layer, c.row);
		expect_map_outcome(text, line, c.reason, check);
	}
}

TEST(Ground_Check, OwnGroundNamesADrawnTileAndAReason)
{
	auto read = [](Source &s) { read_tile_sheet(s); };
	const std::string sheet = grounds_sheet_text();
	const int next = (int)std::count(sheet.begin(), sheet.end(), '\n') + 1;
	expect_rejected(sheet + "own_ground box\n", next, "own_ground <tile> <reason>", read);
	expect_rejected(sheet + "own_ground crate covers\n", next, "no tile is named crate", read);
	expect_rejected(sheet + "own_ground box covers\nown_ground box again\n", next + 1, "already named", read);
}

// ---- the open ground running on from tile to tile ----

// Grass, a lighter shade of it, water, a shore (grass in its west half, water in its east) and
// one that runs across (grass in its north half, water in its south), a wall and a deck (not
// open ground); grass with a notch of water three and four pixels down the top of its east edge,
// and with notches of three at both ends of it; a meadow whose second picture floods its east
// edge, and grass with a fringe of water one pixel wide along its east edge.
std::string edges_sheet_text()
{
	std::string notch3 = tile_rows('g'), notch4;
	for (int y = 0; y < 3; y++)
		for (int x = 9; x < 12; x++)
			notch3 = with_pixel(notch3, x, y, 'w');
	notch4 = notch3;
	std::string notch3_twice = notch3;
	for (int x = 9; x < 12; x++) {
		notch4 = with_pixel(notch4, x, 3, 'w');
		for (int y = 9; y < 12; y++)
			notch3_twice = with_pixel(notch3_twice, x, y, 'w');
	}
	std::string flooded = tile_rows('g');
	for (int y = 0; y < 12; y++)
		for (int x = 9; x < 12; x++)
			flooded = with_pixel(flooded, x, y, 'w');
	std::string shore, fringed, shore_s;
	for (int y = 0; y < 12; y++) {
		shore += "ggggggwwwwww\n";
		fringed += "gggggggggggw\n";
		shore_s += std::string(12, y < 6 ? 'g' : 'w') + "\n";
	}
	return "sheet 4 4\nlegend\ng 132\nG 133\nw 172\ns 43\no 77\nend\n"
	       "tile grass at 0 0\n" + tile_rows('g') + "tile light at 1 0\n" + tile_rows('G') +
	       "tile water at 2 0\n" + tile_rows('w') + "tile shore at 3 0\n" + shore +
	       "tile wall at 0 1\n" + tile_rows('s') + "tile deck at 1 1\n" + tile_rows('o') +
	       "tile notch3 at 2 1\n" + notch3 + "tile notch4 at 3 1\n" + notch4 +
	       "tile meadow at 0 2\n" + tile_rows('g') + "tile meadow_flooded at 1 2\n" + flooded +
	       "animate meadow delay 500 frames meadow_flooded\n" + "tile fringed at 2 2\n" + fringed +
	       "tile shore_s at 3 2\n" + shore_s + "tile notch3_twice at 0 3\n" + notch3_twice +
	       "open_ground grass light water\nopen_ground shore shore_s notch3 notch4 notch3_twice meadow fringed\n";
}

const std::string edges_legend =
    ". grass\nL light\n~ water\ns shore\nS shore_s\n# wall\nD deck\n3 notch3\n4 notch4\nt notch3_twice\nm meadow\n"
    "f fringed\n";
const int edges_legend_lines = 12;

TEST(Ground_Edges, OpenGroundRunsOnIntoTheOpenGroundBesideIt)
{
	const std::string other_ground = " show another ground on either side; put a tile between them that borders the "
	                                 "one ground on the other";
	const struct {
		const char *why;
		std::vector<std::string> layers; // rows joined by '/'
		int row;                         // the row of layer 0 where it fails; -1: accepted
		std::string reason;
	} cases[] = {
		{"grass beside grass", {".."}, -1, ""},
		{"grass beside a lighter shade of grass", {".L"}, -1, ""},
		{"grass beside water", {".~"}, 0,
		 "layer 0, tile 0,0: grass does not run on into water east of it (tile 1,0): along their edge, pixels 0 to 11" +
		     other_ground},
		{"grass above water", {"./~"}, 0,
		 "layer 0, tile 0,0: grass does not run on into water south of it (tile 0,1): along their edge, pixels 0 to "
		 "11" + other_ground},
		{"grass, a shore and water", {".s~"}, -1, ""},
		{"water, the shore turned the wrong way and grass", {"~s."}, 0,
		 "layer 0, tile 0,0: water does not run on into shore east of it"},
		{"grass, a shore and water down", {"./S/~"}, -1, ""},
		{"water, the shore turned the wrong way and grass down", {"~/S/."}, 0,
		 "layer 0, tile 0,0: water does not run on into shore_s south of it"},
		{"a wall beside water", {"#~"}, -1, ""},
		{"grass beside water that a deck covers", {".~", "-D"}, -1, ""},
		{"a fringe of other ground one pixel deep", {"f."}, -1, ""},
		{"a notch of other ground three pixels long", {"3."}, -1, ""},
		{"two notches of other ground three pixels long, apart", {"t."}, -1, ""},
		{"a notch of other ground four pixels long", {"4."}, 0,
		 "layer 0, tile 0,0: notch4 does not run on into grass east of it (tile 1,0): along their edge, pixels 0 to 2" +
		     other_ground},
		{"a meadow whose second picture floods its edge", {"m."}, 0,
		 "layer 0, tile 0,0: meadow does not run on into grass east of it"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.why);
		Source sheet_source("t.tiles", edges_sheet_text());
		const Tile_Sheet sheet = read_tile_sheet(sheet_source);
		std::vector<std::string> layers = c.layers;
		if (layers.size() == 1) { // an empty layer above
			layers.push_back(layers[0]);
			for (char &cell : layers[1])
				cell = cell == '/' ? '/' : '-';
		}
		const std::string text = layered_map(edges_legend, layers);
		auto check = [&sheet](Source &s) { check_ground_edges(s, read_map(s, sheet), sheet); };
		expect_map_outcome(text, c.row < 0 ? 0 : layered_map_line(edges_legend_lines, layers, 0, c.row), c.reason, check);
	}
}

TEST(Ground_Edges, OpenGroundNamesDrawnTilesOnce)
{
	auto read = [](Source &s) { read_tile_sheet(s); };
	const std::string sheet = edges_sheet_text();
	const int next = (int)std::count(sheet.begin(), sheet.end(), '\n') + 1;
	expect_rejected(sheet + "open_ground\n", next, "open_ground <tile> [<tile> ...]", read);
	expect_rejected(sheet + "open_ground marsh\n", next, "no tile is named marsh", read);
	expect_rejected(sheet + "open_ground wall wall\n", next, "the tile wall is already named under open_ground", read);
	expect_rejected(sheet + "open_ground water\n", next, "the tile water is already named under open_ground", read);
}

// ---- sprites ----

const std::string sprite_text = "legend\n. clear\na 1\nb 2\nend\nsize 2 1\n"
                                "frame one\nab\nframe two = mirror one\nsize 3 2\nframe big\naaa\nb.b\n"
                                "anim walk one 100 two 50 one 100\nanim idle big 1000\n";

TEST(Sprite_Source, EachAnimationGetsASheetOfItsFramesAndADescription)
{
	Source source("s.sprite", sprite_text);
	Sprite_Source sprite = read_sprite(source);
	EXPECT_EQ(sprite.frames.at("two").at(0, 0), 2);
	auto files = compile_sprite(sprite, grey_palette());
	std::vector<std::string> names;
	for (const auto &[name, bytes] : files)
		names.push_back(name);
	EXPECT_EQ(names, (std::vector<std::string>{"idle.json", "idle.tga", "sprite.json", "walk.json", "walk.tga"}));
	EXPECT_EQ(files["sprite.json"], "[\n\twalk,\n\tidle\n]\n");

	// The engine's JSON reader sees bare names and numbers; frames used twice share a place.
	SDL_RWops *rw = SDL_RWFromConstMem(files["walk.json"].data(), (int)files["walk.json"].size());
	tav::util::JSON json(rw);
	SDL_RWclose(rw);
	auto *frames = json.get_root()->find("\"frames\"");
	ASSERT_NE(frames, nullptr);
	ASSERT_EQ(frames->children.size(), 3u);
	auto x_of = [&](int i) { return frames->children[i]->find("\"frame\"")->find("\"x\"")->value; };
	EXPECT_EQ(x_of(0), "0");
	EXPECT_EQ(x_of(1), "3"); // after the first frame and a clear column
	EXPECT_EQ(x_of(2), "0");
	EXPECT_EQ(frames->children[1]->find("\"duration\"")->value, "50");
	// The sheet holds the two different frames with the gap: 2 + 1 + 2 wide.
	const std::string &tga = files["walk.tga"];
	EXPECT_EQ((unsigned char)tga[12] | (unsigned char)tga[13] << 8, 5);
}

TEST(Sprite_Source, Rejections)
{
	auto read = [](Source &s) { read_sprite(s); };
	std::string head = "legend\na 1\nend\n";
	expect_rejected(head + "frame a\n", 4, "give the frame size first", read);
	expect_rejected(head + "size 1 1\nframe a = mirror b\n", 5, "no frame b", read);
	expect_rejected(head + "size 1 1\nframe a\na\nanim x a 10\nanim x a 10\n", 8, "already given on line 7", read);
	expect_rejected(head + "size 1 1\nframe a\na\nanim x a\n", 7, "expected \"anim", read);
	expect_rejected(head + "size 1 1\nframe a\na\nanim x b 10\n", 7, "no frame is named b", read);
	expect_rejected(head + "size 1 1\nframe a\na\nanim x/y a 10\n", 7, "expected \"anim", read);
	expect_rejected(head + "size 1 1\nframe a\na\n", 0, "no animation", read);
}

// ---- fonts ----

TEST(Font_Source, LaysOutPlainShadowAndOutlineCopies)
{
	// Two glyphs of size 3: "A" (a dot at the top-left) and U+00E9.
	Source source("f.font", "size 3\nglyph A\n#.\n..\n..\nglyph U+00E9\n.#\n.#\n..\n");
	Font_Source font = read_font(source);
	ASSERT_EQ(font.glyphs.size(), 2u);
	EXPECT_EQ(font.glyphs[1].code, 0xE9u);
	auto files = compile_font(font, false);
	EXPECT_EQ(files["info.ini"], "size = 3\n");
	EXPECT_EQ(files["glyphs.utf8"], "A\xC3\xA9");

	const std::string &tga = files["font.tga"];
	SDL_RWops *rw = SDL_RWFromConstMem(tga.data(), (int)tga.size());
	tav::util::Size<int> size;
	std::unique_ptr<unsigned char[]> px(tav::gfx::Image_Base::read_tga(rw, "f", size, nullptr, nullptr, nullptr));
	SDL_RWclose(rw);
	// Cells are (3 + 4) high and three times as wide, 16 to a row, after a margin of 2.
	ASSERT_EQ(size.w, 21 * 16);
	ASSERT_EQ(size.h, 2 + 7);
	auto alpha = [&](int x, int y) { return px[((size_t)(size.h - 1 - y) * size.w + x) * 4 + 3]; };
	EXPECT_EQ(alpha(2, 2), 255);          // plain "A"
	EXPECT_EQ(alpha(2 + 7 + 1, 2 + 1), 255); // its drop shadow, one pixel down and right
	EXPECT_EQ(alpha(2 + 7, 2), 0);
	for (int dy = -1; dy <= 1; dy++)      // its outline, one pixel all round
		for (int dx = -1; dx <= 1; dx++)
			EXPECT_EQ(alpha(2 + 14 + dx, 2 + dy), 255) << dx << "," << dy;
	EXPECT_EQ(alpha(2 + 21 + 1, 2 + 1), 255); // the second glyph, one cell to the right

	auto big = compile_font(font, true);
	EXPECT_EQ(big["info.ini"], "size = 12\n");
}

TEST(Font_Source, Rejections)
{
	auto read = [](Source &s) { read_font(s); };
	expect_rejected("size 3\nglyph A\n####\n....\n....\n", 3, "at most as wide as it is high", read);
	expect_rejected("size 3\nglyph A\n#.\n..\n..\nglyph A\n#.\n..\n..\n", 6, "already drawn on line 2", read);
	expect_rejected("size 3\nglyph AB\n#.\n..\n..\n", 2, "name one character", read);
	expect_rejected("size 3\nglyph A\n#x\n..\n..\n", 3, "# (ink) and . (nothing)", read);
	expect_rejected("size 3\nglyph U+ZZ\n#.\n..\n..\n", 2, "hexadecimal", read);
	expect_rejected("size 3\nglyph A\n#.\n..\n", 4, "3 expected", read);
	expect_rejected("size 2\n", 1, "between 3 and 32", read);
}

TEST(Font_Source, Utf8RoundTrip)
{
	for (unsigned code : {0x41u, 0xE9u, 0x2192u, 0x1F600u})
		EXPECT_EQ(code_points(utf8_of(code)), std::vector<unsigned>{code});
}

} // namespace
} // namespace data_compile
