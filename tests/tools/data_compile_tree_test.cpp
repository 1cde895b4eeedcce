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

class Tree_Compile : public ::testing::Test {
protected:
	void SetUp() override
	{
		std::string palette = "GIMP Palette\n";
		for (int i = 0; i < 256; i++)
			palette += "1 2 3\n";
		put("gfx/palettes/palette.gpl", palette);
		put("text/English.utf8", "0:Wren\n9000:Maud\n9001:Hello.\n");
		put("text/French.utf8", "0:Wren\n9000:Maud\n9001:Bonjour.\n");
		put("text/dialogue/maud/English.utf8", "|9001\n");
		put("audio/mml/sfx/button.mml", "A c4\n");
		put("gfx/shaders/glsl/x_fragment.txt", "void main() {}\n");
		put("README.md", "guide\n");
	}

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
	ASSERT_TRUE(result.errors.empty()) << result.errors[0].what();
	std::vector<std::string> names;
	for (const auto &[name, bytes] : result.outputs)
		names.push_back(name);
	EXPECT_EQ(names, (std::vector<std::string>{"audio/mml/sfx/button.mml", "gfx/palettes/palette.gpl",
						"gfx/shaders/glsl/x_fragment.txt", "text/English.utf8", "text/French.utf8",
						"text/dialogue/maud/English.utf8"}));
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
	std::sort(files.begin(), files.end());
	EXPECT_EQ(files, (std::vector<std::string>{"English.utf8", "Spanish.utf8", "notes.doc", "y_fragment.txt"}));
}

TEST_F(Tree_Compile, MissingPaletteOrEnglishIsAnError)
{
	fs::remove(assets / "gfx/palettes/palette.gpl");
	fs::remove(assets / "text/English.utf8");
	Tree_Result result = compile_tree(assets.path());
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
	EXPECT_EQ(result.errors[0].line, 2);
	EXPECT_NE(std::string(result.errors[0].what()).find("@PX1"), std::string::npos);
}

TEST_F(Tree_Compile, EditorFilesAreLeftOut)
{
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
	write_tree(target, result.outputs);
	EXPECT_FALSE(fs::exists(target + "/gfx/stale.tga"));
	EXPECT_EQ(read_file(target + "/text/English.utf8").value(), "0:Wren\n9000:Maud\n9001:Hello.\n");
	EXPECT_FALSE(fs::exists(target + ".tmp"));
	EXPECT_FALSE(fs::exists(target + ".old"));
}

TEST_F(Tree_Compile, SameSourcesGiveTheSameBytes)
{
	EXPECT_EQ(compile_tree(assets.path()).outputs, compile_tree(assets.path()).outputs);
}

} // namespace
} // namespace data_compile
