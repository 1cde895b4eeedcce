// Compiling a whole asset tree: every malformed source is reported, the output folder is
// replaced as a whole, and the same sources give the same bytes.
#include <gtest/gtest.h>

#include <filesystem>

#include "temp_dir.h"
#include "tree.h"

namespace data_compile {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::Temp_Dir;
using test_support::write_file;

// SetUp writes a small tree that compiles without errors. `assets` holds the sources, and `out`
// receives what write_tree writes.
class Tree_Compile : public ::testing::Test {
protected:
	void SetUp() override
	{
		std::string palette = "GIMP Palette\n";
		for (int i = 0; i < 256; i++)
			palette += "1 2 3\n";
		put("gfx/palettes/palette.gpl", palette);
		put("text/English.utf8", "0:Wren\n9000:Maud\n9001:Hello.\n");
		// French repeats English's ids with no conversions, so the language check passes.
		put("text/French.utf8", "0:Wren\n9000:Maud\n9001:Bonjour.\n");
		put("text/dialogue/maud/English.utf8", "|9001\n");
		put("audio/mml/sfx/button.mml", "A c4\n");
		put("gfx/shaders/glsl/x_fragment.txt", "void main() {}\n");
		// Not a data kind: it is left out of the outputs without being reported.
		put("README.md", "guide\n");
	}

	// Creates the parent folders first. Writing a name again replaces the file, which the tests
	// use to break a fixture source.
	void put(const std::string &name, const std::string &bytes)
	{
		fs::create_directories(fs::path(assets / name).parent_path());
		write_file(assets / name, bytes);
	}

	Temp_Dir assets;
	Temp_Dir out;
};

TEST_F(Tree_Compile, PlacesEachSourceUnderItsDataName)
{
	Tree_Result result = compile_tree(assets.path());
	// The message is built only when the assertion fails, and errors is then non-empty, so
	// errors[0] exists.
	ASSERT_TRUE(result.errors.empty()) << result.errors[0].what();
	std::vector<std::string> names;
	for (const auto &[name, bytes] : result.outputs)
		names.push_back(name);
	// The expected names are in name order, which is how the outputs iterate.
	EXPECT_EQ(names, (std::vector<std::string>{"audio/mml/sfx/button.mml", "gfx/palettes/palette.gpl",
						"gfx/shaders/glsl/x_fragment.txt", "text/English.utf8", "text/French.utf8",
						"text/dialogue/maud/English.utf8"}));
	// Translation files pass through byte for byte.
	EXPECT_EQ(result.outputs.at("text/French.utf8"), "0:Wren\n9000:Maud\n9001:Bonjour.\n");
}

TEST_F(Tree_Compile, ReportsEveryBadSourceInOneRun)
{
	put("text/Spanish.utf8", "0:Wren\n9000:Maud\n");                 // 9001 missing
	put("text/dialogue/maud/English.utf8", "|77\n");                  // unknown text
	put("gfx/shaders/glsl/y_fragment.txt", "#version 120\nvoid main() {}\n");
	put("misc/notes.doc", "?");                                       // no such kind
	Tree_Result result = compile_tree(assets.path());
	std::vector<std::string> files;
	for (const Source_Error &e : result.errors)
		files.push_back(fs::path(e.file).filename().string());
	// The order of the errors is not asserted, so the file names are sorted.
	std::sort(files.begin(), files.end());
	EXPECT_EQ(files, (std::vector<std::string>{"English.utf8", "Spanish.utf8", "notes.doc", "y_fragment.txt"}));
}

TEST_F(Tree_Compile, MissingPaletteOrEnglishIsAnError)
{
	fs::remove(assets / "gfx/palettes/palette.gpl");
	fs::remove(assets / "text/English.utf8");
	Tree_Result result = compile_tree(assets.path());
	// At least these two are reported, and the palette comes before English.
	ASSERT_GE(result.errors.size(), 2u);
	EXPECT_NE(std::string(result.errors[0].what()).find("palette.gpl"), std::string::npos);
	EXPECT_NE(std::string(result.errors[1].what()).find("English.utf8"), std::string::npos);
}

TEST_F(Tree_Compile, PitchOffsetEnvelopeNamedByADigitIsRejectedWithItsLine)
{
	// "@P1" would be envelope 0: the character after "@P" is only a separator.
	put("audio/mml/sfx/fall.mml", "@PX0 0 -5\n@P1 0 -9\nA @PX0 c4 @PX0\n");
	put("audio/mml/sfx/ok.mml", "@PX1 0 -9\n@PA0 440 220\nA @PX1 @PA0 c4\n");
	Tree_Result result = compile_tree(assets.path());
	ASSERT_EQ(result.errors.size(), 1u);
	EXPECT_EQ(fs::path(result.errors[0].file).filename(), "fall.mml");
	// The fault is blamed on the line that defines @P1, not on the line that uses envelopes.
	EXPECT_EQ(result.errors[0].line, 2);
	EXPECT_NE(std::string(result.errors[0].what()).find("@PX1"), std::string::npos);
}

TEST_F(Tree_Compile, EditorFilesAreLeftOut)
{
	// Names beginning with a dot, whether a folder or an editor's swap file, are skipped without
	// an error.
	put(".hidden/x.mml", "A c\n");
	put("audio/mml/.button.mml.swp", "junk");
	Tree_Result result = compile_tree(assets.path());
	EXPECT_TRUE(result.errors.empty());
	EXPECT_EQ(result.outputs.count("audio/mml/.button.mml.swp"), 0u);
}

TEST_F(Tree_Compile, WritingReplacesTheWholeFolder)
{
	std::string target = out / "data";
	fs::create_directories(target + "/gfx");
	write_file(target + "/gfx/stale.tga", "old");
	Tree_Result result = compile_tree(assets.path());
	// The folder already holds a stale file, and writing must remove it. Neither a .tmp nor an
	// .old sibling may remain afterwards.
	write_tree(target, result.outputs);
	EXPECT_FALSE(fs::exists(target + "/gfx/stale.tga"));
	EXPECT_EQ(read_file(target + "/text/English.utf8").value(), "0:Wren\n9000:Maud\n9001:Hello.\n");
	EXPECT_FALSE(fs::exists(target + ".tmp"));
	EXPECT_FALSE(fs::exists(target + ".old"));
}

TEST_F(Tree_Compile, SameSourcesGiveTheSameBytes)
{
	// Two compiles of one tree must produce identical output maps.
	EXPECT_EQ(compile_tree(assets.path()).outputs, compile_tree(assets.path()).outputs);
}

// The maps of a tree with a tile sheet: grass, and water that animates.
class Tree_Maps : public Tree_Compile {
protected:
	void SetUp() override
	{
		Tree_Compile::SetUp();
		std::string grass, water;
		for (int i = 0; i < 12; i++) {
			grass += std::string(12, 'g') + "\n";
			water += std::string(12, 'w') + "\n";
		}
		// The sheet is 3 tiles by 1. The legend maps g and w to values 1 and 2, each tile is 12
		// rows of 12 characters, and water animates into water_2 every 300.
		put("gfx/images/tiles/tiles0.tiles", "sheet 3 1\nlegend\ng 1\nw 2\nend\ntile grass at 0 0\n" + grass +
		                                         "tile water at 1 0\n" + water + "tile water_2 at 2 0\n" + water +
		                                         "animate water delay 300 frames water_2\n");
	}

	// A 3 x 2 map of grass, with water at (2, 1) when asked; `more` follows the solid layout.
	static std::string map_text(bool water, const std::string &more = "")
	{
		return std::string("size 3 2\nlayers 1\nlegend\n. grass\n~ water\nend\nlayer 0\n...\n") +
		       (water ? "..~\n" : "...\n") + "solid\n...\n...\n" + more;
	}

	// "file:line: reason" of every error.
	static std::vector<std::string> errors(const Tree_Result &result)
	{
		std::vector<std::string> out;
		for (const Source_Error &e : result.errors)
			out.push_back(fs::path(e.file).filename().string() + ":" + std::to_string(e.line) + ": " + e.reason);
		return out;
	}
};

TEST_F(Tree_Maps, AnAreasPlacesAreInItsTableAloneAndOnlyMarkedMapsGetAMarksFile)
{
	// glade has an area, so its mark is refused. demo has none, so it gets a marks file. plain has
	// no marks, so it gets a map but no marks file.
	put("misc/maps/glade.tilemap", map_text(false, "mark start 0 0\n"));
	put("world/glade.area", "tile start 0 0\n");
	put("misc/maps/demo.tilemap", map_text(false, "mark start 1 1\n"));
	put("misc/maps/plain.tilemap", map_text(false));
	Tree_Result result = compile_tree(assets.path());
	EXPECT_EQ(errors(result), (std::vector<std::string>{
	                              "glade.tilemap:13: the places of the area glade belong in world/glade.area, which its "
	                              "script reads: a map of an area has no marks or exits"}));
	EXPECT_EQ(result.outputs.count("misc/maps/demo.marks"), 1u);
	EXPECT_EQ(result.outputs.count("misc/maps/plain.marks"), 0u);
	EXPECT_EQ(result.outputs.count("misc/maps/plain.map"), 1u);
}

TEST_F(Tree_Maps, AnAreaWhoseMapDrawsAnAnimatedTileMustAnimateIt)
{
	// Only pond puts water at (2,1). lawn draws grass alone, so its area needs nothing more.
	put("misc/maps/pond.tilemap", map_text(true));
	put("world/pond.area", "tile start 0 0\n");
	put("misc/maps/lawn.tilemap", map_text(false));
	put("world/lawn.area", "tile start 0 0\n");
	EXPECT_EQ(errors(compile_tree(assets.path())),
	          (std::vector<std::string>{"pond.area:0: the map of pond draws the animated tile water at (2,1) (layer 0), "
	                                    "which stands still unless the table says animated_tiles"}));
	// Adding animated_tiles to pond's table clears the only error.
	put("world/pond.area", "tile start 0 0\nanimated_tiles\n");
	EXPECT_EQ(errors(compile_tree(assets.path())), std::vector<std::string>{});
}

TEST_F(Tree_Maps, AnAreaWhoseTableLacksANameItsScriptAsksForIsRefusedNamingBoth)
{
	// The summit's script asks its table for its revive spots, its chests, the altar's places...
	put("misc/maps/mountains2.tilemap", map_text(false));
	put("world/mountains2.area", "tile arrival_upper 0 0\n");
	EXPECT_EQ(errors(compile_tree(assets.path())),
	          (std::vector<std::string>{"mountains2.area:0: the script of mountains2 asks for the place revive1, which "
	                                    "the table of mountains2 lacks"}));
}

} // namespace
} // namespace data_compile
