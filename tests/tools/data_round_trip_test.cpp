// The built game data read back through the engine's own loaders: the archive holds the
// data folder byte for byte; every map, picture, sprite, font, text file and score loads;
// the sprites have the animations the engine asks for and the texts exist in every language.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>

#include "../sprock/audio_fixture.h"
#include "built_data.h"
#include "sprock/image.h"
#include "sprock/json.h"
#include "sprock/pixel_font.h"
#include "sprock/qva.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "sprock/tilemap.h"
#include "sprock/translation.h"
#include "sprock/utf8.h"
#include "sprock/util.h"
#include "temp_dir.h"
#include "build_paths.h"

namespace {

namespace fs = std::filesystem;
using data_round_trip::data_dir;
using data_round_trip::data_file;

// Every file of the data folder by its data name, in byte order.
std::vector<std::string> data_files(const std::string &under = "")
{
	std::vector<std::string> names;
	// The walk descends into every subfolder, and only regular files are kept, so folders
	// themselves never appear as names.
	for (const auto &entry : fs::recursive_directory_iterator(data_dir)) {
		if (!entry.is_regular_file())
			continue;
		// A data name is the path relative to data_dir with forward slashes on every platform, so
		// data_dir/gfx/fonts/bold/glyphs.utf8 becomes "gfx/fonts/bold/glyphs.utf8".
		std::string name = entry.path().lexically_relative(data_dir).generic_string();
		// Keeps only names that begin with `under`; the empty default keeps every file. A trailing
		// slash such as "text/dialogue/" keeps only files inside that folder.
		if (name.compare(0, under.size(), under) == 0)
			names.push_back(name);
	}
	// Directory iteration order is unspecified, so the names are sorted. The archive test compares
	// the whole list for equality, which needs the archive's names in this same byte order.
	std::sort(names.begin(), names.end());
	return names;
}

// Each name is also the stem of a text file, text/<language>.utf8.
const std::vector<std::string> languages = {"English", "French", "Spanish", "Brazilian"};

// The texts the engine itself shows, and the party members' names.
const std::vector<int> engine_text_ids = {0, 1, 12, 1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008,
	1014, 1015, 1355, 1733, 1736, 1737};

TEST(Data_Round_Trip, ArchiveHoldsTheDataFolderByteForByte)
{
	std::unique_ptr<tav::util::QVA> archive = tav::util::QVA::load_file(test_support::game_archive());
	std::vector<std::string> names = archive->get_all_filenames();
	// Equality of the two lists means the archive has no extra file and lacks none, before any
	// contents are compared.
	ASSERT_EQ(names, data_files());
	for (const std::string &name : names) {
		int size = 0;
		// The returned buffer is held in a unique_ptr for arrays, so it is released with delete[]
		// when each iteration ends.
		std::unique_ptr<unsigned char[]> bytes(reinterpret_cast<unsigned char *>(archive->open(name, &size, true)));
		ASSERT_TRUE(bytes) << name;
		// The string is built with the explicit size, so zero bytes inside binary files are
		// compared too.
		EXPECT_EQ(std::string(reinterpret_cast<char *>(bytes.get()), size), data_file(name)) << name;
	}
}

TEST(Data_Round_Trip, EveryLanguageHasTheEngineTexts)
{
	for (const std::string &language : languages) {
		tav::util::Translation t(data_file("text/" + language + ".utf8"));
		for (int id : engine_text_ids)
			EXPECT_FALSE(t.translate(id).empty()) << language << " text " << id;
	}
}

TEST(Data_Round_Trip, PartyNamesAreFoundByTheirEnglishText)
{
	tav::util::Translation english(data_file("text/English.utf8"));
	// The lookup runs from text back to id, so ids 0 and 1 of engine_text_ids must hold exactly
	// these English names.
	EXPECT_EQ(english.get_id("Wren"), 0);
	EXPECT_EQ(english.get_id("Brann"), 1);
}

TEST(Data_Round_Trip, FormattedTextsTakeTheirArguments)
{
	// The engine formats these with printf; Spanish puts the name before the quantity.
	for (const std::string &language : languages) {
		tav::util::Translation t(data_file("text/" + language + ".utf8"));
		// Text 1001 must take one integer argument; finding "37" in the result shows the argument
		// was formatted into it.
		EXPECT_NE(tav::util::string_printf(t.translate(1001).c_str(), 37).find("37"), std::string::npos);
		// The printf arguments must follow the order of the conversions in the text, so Spanish
		// gets the name first and the other languages get the quantity first.
		std::string found = language == "Spanish" ? tav::util::string_printf(t.translate(1004).c_str(), "Tonic", 3)
		                                          : tav::util::string_printf(t.translate(1004).c_str(), 3, "Tonic");
		EXPECT_NE(found.find("3"), std::string::npos) << language;
		EXPECT_NE(found.find("Tonic"), std::string::npos) << language;
	}
}

TEST(Data_Round_Trip, DialogueTextsExistInEveryLanguage)
{
	// Every file under text/dialogue/ is read; the language files themselves sit directly under
	// text/ and are not included.
	std::vector<std::string> files = data_files("text/dialogue/");
	// Without this check, an empty folder would let the loops below pass without testing anything.
	ASSERT_FALSE(files.empty());
	for (const std::string &language : languages) {
		tav::util::Translation t(data_file("text/" + language + ".utf8"));
		for (const std::string &file : files) {
			std::string text = data_file(file);
			size_t start = 0;
			// A file ending in '\n' stops the loop at its end, so no empty last line is read. A
			// last line with no newline takes the npos branch, which reads to the end of the text.
			while (start < text.size()) {
				size_t end = text.find('\n', start);
				std::string line = text.substr(start, end - start);
				start = end == std::string::npos ? text.size() : end + 1;
				// The id is the number after the first '|', so "x|1355" gives 1355. With no '|',
				// npos + 1 wraps to 0 and the whole line is parsed; an empty line gives id 0.
				int id = std::atoi(line.substr(line.find('|') + 1).c_str());
				EXPECT_FALSE(t.translate(id).empty()) << file << " text " << id << " in " << language;
			}
		}
	}
}

// ---- pictures, maps, sprites and fonts through the data folder ----

// Reads data files by name from the built data folder, as the game does without an archive.
class Data_Loaders : public ::testing::Test {
protected:
	void SetUp() override
	{
		tav::sprock::set_default_settings();
		// Explicit settings are applied after the defaults, so each test starts from the same
		// values.
		tav::sprock::logic_rate = 60;
		tav::sprock::use_cwd = true;
		tav::gfx::Sprite::static_start();
		tav::gfx::Font::static_start();
	}
	// set_default_settings is run again after each test, so use_hires_font, which the font test
	// changes, is reset by it.
	void TearDown() override
	{
		tav::gfx::Font::static_start();
		tav::sprock::set_default_settings();
	}

	// Data names of the folders directly under `under`.
	static std::vector<std::string> folders(const std::string &under)
	{
		std::vector<std::string> names;
		// Only direct subfolders count, and their names are sorted so the lists can be compared
		// for equality.
		for (const auto &entry : fs::directory_iterator(data_dir + "/" + under))
			if (entry.is_directory())
				names.push_back(entry.path().filename().string());
		std::sort(names.begin(), names.end());
		return names;
	}

	// As a member, it is built with the fixture and before SetUp, so the working directory is the
	// folder above data_dir for the whole test.
	test_support::Scoped_Cwd cwd{fs::path(data_dir).parent_path().string()};
};

TEST_F(Data_Loaders, EveryPictureLoadsThroughTheImageStore)
{
	std::vector<std::string> names = data_files("gfx/images/");
	// These particular pictures must exist, so an empty or thinned folder cannot pass the loop
	// below.
	for (const char *needed : {"gfx/images/ui/mouse_cursor.tga", "gfx/images/misc/icon256.tga",
	         "gfx/images/tiles/tiles0.tga", "gfx/images/battle_bgs/meadow1.tga"})
		EXPECT_NE(std::find(names.begin(), names.end(), needed), names.end()) << needed;
	for (const std::string &name : names) {
		if (fs::path(name).extension() != ".tga")
			continue;
		// The image store takes names relative to gfx/images/, so "gfx/images/ui/mouse_cursor.tga"
		// is loaded as "ui/mouse_cursor.tga".
		tav::gfx::Image image(name.substr(std::string("gfx/images/").size()));
		EXPECT_GT(image.size.w, 0) << name;
		EXPECT_GT(image.size.h, 0) << name;
	}
}

TEST_F(Data_Loaders, EveryMapLoadsAndDrawsOnlyTilesOfTheSheet)
{
	tav::gfx::Image sheet("tiles/tiles0.tga");
	// The sheet is cut into 12-pixel tiles, so both sides must divide evenly.
	EXPECT_EQ(sheet.size.w % 12, 0);
	EXPECT_EQ(sheet.size.h % 12, 0);
	// The grid size is in tiles: a 192 by 96 sheet gives 16 by 8, so valid tile coordinates run
	// from 0 to 15 and from 0 to 7.
	tav::util::Size<int> grid{sheet.size.w / 12, sheet.size.h / 12};
	std::vector<std::string> names = data_files("misc/maps/");
	ASSERT_FALSE(names.empty());
	ASSERT_NE(std::find(names.begin(), names.end(), "misc/maps/start.map"), names.end());
	for (const std::string &name : names) {
		if (fs::path(name).extension() != ".map")
			continue;
		tav::gfx::Tilemap map(name.substr(std::string("misc/maps/").size()));
		tav::util::Size<int> size = map.get_size();
		// ASSERT ends the whole test at the first map with no tiles or no layers, because the
		// loops below would check nothing.
		ASSERT_GT(size.w * size.h, 0) << name;
		ASSERT_GE(map.get_num_layers(), 1) << name;
		// Only layer 0 decides whether a tile is free; upper layers are read for their tile
		// numbers only.
		int walkable = 0;
		for (int layer = 0; layer < map.get_num_layers(); layer++) {
			for (int y = 0; y < size.h; y++) {
				for (int x = 0; x < size.w; x++) {
					tav::util::Point<int> tile;
					bool solid = false;
					ASSERT_TRUE(map.get_tile(layer, {x, y}, tile, solid));
					if (layer == 0 && !solid)
						walkable++;
					// A tile whose x is 255 is counted for solidity above but is not checked
					// against the sheet bounds.
					if (tile.x == 255)
						continue;
					EXPECT_LT(tile.x, grid.w) << name << " layer " << layer << " at " << x << "," << y;
					EXPECT_LT(tile.y, grid.h) << name << " layer " << layer << " at " << x << "," << y;
				}
			}
		}
		// A map with no free tile on layer 0 fails, because no character could stand on it.
		EXPECT_GT(walkable, 0) << name;
	}
}

// The places the engine demo reads from "<map>.marks" are free tiles of the loaded maps,
// and every exit leads to free tiles of a map that exists.
TEST_F(Data_Loaders, MarksAndExitsLieOnFreeTiles)
{
	// Each call loads the map again from disk, so each checked tile costs one map load.
	auto free_tile = [](const std::string &map_name, int x, int y) {
		tav::gfx::Tilemap map(map_name + ".map");
		return !map.is_solid(0, {x, y});
	};
	int exits = 0;
	for (const std::string &name : data_files("misc/maps/")) {
		if (fs::path(name).extension() != ".marks")
			continue;
		// The marks file belongs to the map with the same stem: "misc/maps/start.marks" is checked
		// against start.map.
		std::string map_name = fs::path(name).stem().string();
		std::istringstream lines(data_file(name));
		std::string line;
		while (std::getline(lines, line)) {
			SCOPED_TRACE(name + ": " + line);
			std::istringstream words(line);
			std::string kind, target;
			int x, y, w, h;
			// Only "mark" lines carry a name before the rectangle. Every other kind goes straight
			// to x y w h, and the target is read after it.
			words >> kind;
			if (kind == "mark")
				words >> target;
			// Each line must give a rectangle of four integers, or the test stops there.
			ASSERT_TRUE(words >> x >> y >> w >> h);
			// Every tile of the rectangle is checked, from x to x+w-1 and from y to y+h-1, not
			// only its corner.
			for (int j = y; j < y + h; j++)
				for (int i = x; i < x + w; i++)
					EXPECT_TRUE(free_tile(map_name, i, j)) << i << "," << j;
			if (kind == "mark")
				continue;
			// Any kind other than "mark" counts as an exit.
			exits++;
			words >> target;
			std::string facing;
			// Only "fade" lines carry a facing word before the destinations.
			if (kind == "fade")
				words >> facing;
			int to_x, to_y, arrivals = 0;
			// Destination pairs are read until the extraction fails. "scroll 19 6 1 3 riverside 0
			// 6 e" yields one arrival, (0,6), because reading stops at "e". "fade … riverside s 16
			// 3 16 4" yields two.
			while (words >> to_x >> to_y) {
				EXPECT_TRUE(free_tile(target, to_x, to_y)) << target << " " << to_x << "," << to_y;
				arrivals++;
			}
			EXPECT_GE(arrivals, 1);
		}
	}
	EXPECT_GE(exits, 4) << "the two maps lead into each other over an edge and through the cave";
}

TEST_F(Data_Loaders, SpritesLoadWithTheAnimationsTheEngineAsksFor)
{
	const std::vector<std::string> party = {"stand_n", "stand_e", "stand_s", "stand_w", "walk_n", "walk_e",
		"walk_s", "walk_w", "jump_e", "jump_w", "dead", "victory"};
	const std::vector<std::string> person = {"stand_n", "stand_e", "stand_s", "stand_w", "walk_n", "walk_e",
		"walk_s", "walk_w"};
	struct Need {
		std::string sprite;
		std::vector<std::string> animations;
		// An empty map means that any number of frames above zero is accepted.
		std::map<std::string, int> frames; // exact frame counts the engine relies on
	};
	const std::vector<Need> needs = {
		{"wren", party, {}},
		{"brann", party, {}},
		{"maud", person, {}},
		{"chest", {"open"}, {}},
		{"dummy", {"idle", "attack", "die"}, {}},
		{"poison", {}, {}},
		{"dpad", {"dpad", "button1", "button2", "button3", "button4"},
			{{"dpad", 5}, {"button1", 2}, {"button2", 2}, {"button3", 2}, {"button4", 2}}},
	};
	std::vector<std::string> built = folders("gfx/sprites");
	// Each required sprite must have its own folder in the built data.
	for (const Need &need : needs)
		EXPECT_NE(std::find(built.begin(), built.end(), need.sprite), built.end()) << need.sprite;

	for (const std::string &name : built) {
		SCOPED_TRACE(name);
		// Every built sprite is checked against its own description, including sprites with no
		// entry in `needs`.
		tav::gfx::Sprite sprite(name);
		// Every animation of the description has frames inside its sheet.
		tav::util::JSON json("gfx/sprites/" + name + "/sprite.json");
		// Each child of the description's root names an animation, and that animation must be
		// selectable and have frames, a length and drawable images.
		for (const auto *child : json.get_root()->children) {
			ASSERT_TRUE(sprite.set_animation(child->value)) << child->value;
			ASSERT_GT(sprite.get_num_frames(), 0) << child->value;
			EXPECT_GT(sprite.get_length(), 0) << child->value;
			for (int i = 0; i < sprite.get_num_frames(); i++)
				EXPECT_GT(sprite.get_image(i)->size.w, 0) << child->value << " frame " << i;
		}
		for (const Need &need : needs) {
			if (need.sprite != name)
				continue;
			for (const std::string &a : need.animations)
				EXPECT_TRUE(sprite.set_animation(a)) << a;
			for (const auto &[a, count] : need.frames) {
				ASSERT_TRUE(sprite.set_animation(a));
				EXPECT_EQ(sprite.get_num_frames(), count) << a;
			}
		}
	}
	// Each Sprite is destroyed at the end of its iteration; afterwards the static loaded_sprites
	// must hold nothing.
	EXPECT_TRUE(tav::gfx::Sprite::loaded_sprites.empty());
}

// Public view of a font's glyphs.
class Glyph_View : public tav::gfx::Pixel_Font {
public:
	using Pixel_Font::Pixel_Font;
	// The subclass reaches the protected glyph map, and the inherited constructors load a font by
	// name as Pixel_Font does.
	const std::map<unsigned, Glyph> &all() const { return glyphs; }
};

TEST_F(Data_Loaders, FontsLoadEveryListedGlyphInBothSizes)
{
	std::vector<std::string> built = folders("gfx/fonts");
	EXPECT_EQ(built, (std::vector<std::string>{"bold", "font", "hbold", "hfont"}));
	for (const std::string &name : built) {
		SCOPED_TRACE(name);
		// Names beginning with 'h' ("hbold", "hfont") are the high-resolution fonts.
		bool high_res = name[0] == 'h';
		// The flag is set before the font is constructed.
		tav::sprock::use_hires_font = high_res;
		Glyph_View font(name);
		std::string listed = data_file("gfx/fonts/" + name + "/glyphs.utf8");
		// There is one glyph per listed code point, so a character listed twice makes the map
		// smaller than the count and fails.
		EXPECT_EQ(font.all().size(), (size_t)tav::util::utf8_len(listed));
		EXPECT_EQ(font.get_height(), 9);
		// The space is the font's own rule; a letter is as wide as its ink and one gap.
		EXPECT_EQ(font.all().at(' ').width, high_res ? 8 : 3);
		// Ink is four times as wide at high resolution, so the width limit below is 10 for the
		// small fonts and 37 for the large ones.
		int scale = high_res ? 4 : 1;
		EXPECT_GT(font.all().at('m').width, font.all().at('i').width) << "advances come from the ink";
		for (const auto &[code, glyph] : font.all())
			EXPECT_LE(glyph.width, 9 * scale + 1) << "U+" << std::hex << code;
		// Accented letters of the four languages are all there.
		for (unsigned c : {0xE0u, 0xE7u, 0xE9u, 0xEAu, 0xF1u, 0xF3u, 0xE3u, 0xF5u, 0xBFu, 0xA1u, 0xC9u})
			EXPECT_EQ(font.all().count(c), 1u) << "U+" << std::hex << c;
	}
}

// Every score is parsed and synthesised by the engine's own player.
class Data_Scores : public audio_test::Offline_Audio {};

TEST_F(Data_Scores, SoundEffectsSoundAndEndWithinSeconds)
{
	std::vector<std::string> names = data_files("audio/mml/sfx/");
	// A floor of ten effects keeps an emptied folder from passing.
	ASSERT_GE(names.size(), 10u);
	for (const std::string &name : names) {
		tav::audio::MML score(data_dir + "/" + name, true);
		score.play(1.0f, false);
		// At 44100 samples a second, this renders five seconds.
		std::vector<float> out = render(44100 * 5);
		EXPECT_TRUE(score.is_done()) << name << " lasts longer than five seconds";
		// The peak is taken over the whole render, so the effect must reach 0.1 at some point.
		EXPECT_GT(audio_test::peak(out, 0, (int)out.size()), 0.1f) << name << " is silent";
		// Each score is stopped before the next one plays on the same offline output.
		score.stop();
	}
}

TEST_F(Data_Scores, MusicLoopsWithoutGoingSilent)
{
	for (std::string name : {"music/battle.mml", "music/victory.mml", "music/gameover.mml", "music/boss.mml"}) {
		tav::audio::MML score(data_dir + "/audio/mml/" + name, true);
		score.play(1.0f, true);
		std::vector<float> out = render(44100 * 40);
		EXPECT_FALSE(score.is_done()) << name;
		// No second of the first forty is silent: the loop comes round without a gap.
		for (int second = 0; second < 40; second++)
			EXPECT_GT(audio_test::peak(out, second * 44100, (second + 1) * 44100), 0.01f) << name << " at " << second << " s";
		score.stop();
	}
}

} // namespace
