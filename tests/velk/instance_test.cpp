// The saved game instance: its save text, the whole save file, reading back and hostile saves.
#include <zlib.h>

#include <filesystem>

#include "json_text.h"
#include "sprock/error.h"
#include "temp_dir.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/save.h"
#include "velk_fixture.h"
#include "build_paths.h"

namespace {

using test_support::parse_json;
using velk::Armour_Stats;
using velk::Fixed_Stats;
using velk::Globals;
using velk::Inventory;
using velk::load_savegame;
using velk::Object;
using velk::OBJECT_ARMOUR;
using velk::Object_Interface;
using velk::OBJECT_ITEM;
using velk::OBJECT_NONE;
using velk::OBJECT_SPECIAL;
using velk::OBJECT_WEAPON;
using velk::Player_Stats;
using velk::read_saved_areas;
using velk::save_text;
using velk::Weapon_Stats;
using velk_test::Engine_Test;

// The area that save_text puts first. build_game also stores a stale text under this same name in
// left_areas, and the saved file must carry current_area_text in its place.
const std::string current_area = "village";
const std::string current_area_text =
    "{\"entities\": {\"Wren\": {\"position\": { \"x\": 3, \"y\": 4 },\"speed\": 0.050000}},\"hook\": \"\"}";

// Reverses the save file format as this test reads it. The first four bytes hold the uncompressed
// length, least significant byte first, and the rest is a zlib stream. Header bytes 0x10 0x27 0 0
// give 16 + 0x27*256 = 10000. A file shorter than the header, or any zlib failure, gives an empty
// string.
std::string decompress_save(const std::string &file)
{
	if (file.size() < 4) {
		return "";
	}
	// The top byte is widened to uint32_t before the shift by 24. A byte of 0x80 or more, promoted
	// to int and shifted that far, would overflow. The lower three bytes fit in int as they are.
	uint32_t length =
	    uint8_t(file[0]) | uint8_t(file[1]) << 8 | uint8_t(file[2]) << 16 | uint32_t(uint8_t(file[3])) << 24;
	// The buffer holds exactly the declared length. If the stream inflates to more, uncompress
	// does not return Z_OK, so an understated header also yields "".
	std::string text(length, '\0');
	uLongf size = length;
	if (uncompress(reinterpret_cast<Bytef *>(text.data()), &size,
	               reinterpret_cast<const Bytef *>(file.data() + 4), file.size() - 4) != Z_OK) {
		return "";
	}
	// On success, size holds the bytes actually written, so a header that overstates the length
	// leaves no trailing zeros.
	text.resize(size);
	return text;
}

class Instance_Test : public Engine_Test {
protected:
	// Fills the fake object table that make_object and loading look names up in. Weapon 2 gets
	// attack 12, which LoadingGivesBackTheSameGame expects to find again on the reloaded first
	// member. The spell costs cover the two spells Wren learns.
	void SetUp() override
	{
		Engine_Test::SetUp();
		auto &table = g().objects()->table;
		table[{OBJECT_ITEM, 1}] = {"Potion", 10};
		table[{OBJECT_ITEM, 3}] = {"Apple", 5};
		table[{OBJECT_WEAPON, 2}] = {"Sword", 100};
		table[{OBJECT_ARMOUR, 1}] = {"Leather", 60};
		table[{OBJECT_SPECIAL, 1}] = {"Key", 0};
		Fixed_Stats sword;
		sword.attack = 12;
		g().objects()->weapons[2] = sword;
		g().spells()->costs = {{"Fire", 5}, {"Ice", 20}};
	}

	// Two members with equipment, spells and sprites; items of every kind; milestones;
	// counters; an old text of the current area and one other stored area.
	void build_game()
	{
		// The clock is set before the instance is built, because a new game takes play_start from
		// it (NewGameDefaults shows 4242 carried over).
		clock.set(500);
		// A null root makes a fresh game with defaults; every member checked by the golden file is
		// then overwritten below.
		g().instance = std::make_unique<Globals::Instance>(nullptr);
		Globals::Instance &game = *g().instance;
		game.milestones = {true, false, true};
		game.gold = 120;
		game.step_count = 7;
		game.party_following_player = true;
		game.chests_opened = 2;
		game.play_time = 3605;

		Player_Stats wren;
		wren.name = "Wren";
		wren.level = 3;
		wren.experience = 250;
		wren.base.hp = 80;
		wren.base.mp = 20;
		wren.base.fixed.max_hp = 100;
		wren.base.fixed.max_mp = 25;
		wren.base.fixed.attack = 25;
		wren.base.fixed.defense = 25;
		wren.base.fixed.extra = {10};
		wren.base.add_spell("Fire");
		wren.base.add_spell("Ice");
		wren.weapon = Weapon_Stats(2);
		wren.armour = Armour_Stats(1);
		wren.sprite =
		    velk_test::make_fake_sprite("gfx/sprites/wren/sprite.json", "gfx/sprites/wren", "stand_s");

		Player_Stats bran;
		bran.name = "Bran";
		bran.level = 2;
		bran.experience = 120;
		bran.base.status = 1;
		bran.base.hp = 50;
		bran.base.fixed.max_hp = 80;
		bran.base.fixed.attack = 30;
		bran.base.fixed.defense = 20;
		bran.base.fixed.weakness = 1;
		bran.base.fixed.strength = 2;
		bran.base.extra = {3, 4};
		bran.sprite =
		    velk_test::make_fake_sprite("gfx/sprites/bran/sprite.json", "gfx/sprites/bran", "walk_e");
		game.players = {wren, bran};

		Object_Interface &objects = *g().object_interface;
		// The objects go in out of order on purpose. The inventory keeps its own sorted order, so
		// the saved slot order follows the sort rule, not the order of these calls.
		game.inventory.add(objects.make_object(OBJECT_SPECIAL, 1, 1));
		game.inventory.add(objects.make_object(OBJECT_ITEM, 1, 3));
		game.inventory.add(objects.make_object(OBJECT_WEAPON, 2, 1));
		game.inventory.add(objects.make_object(OBJECT_ITEM, 3, 2));

		// left_areas values are whole "name": {...} members, not bare objects. The village entry's
		// "old" hook must not reach the save.
		game.left_areas["forest"] = "\"forest\": {\"entities\": {},\"hook\": \"seen\"}";
		game.left_areas[current_area] = "\"village\": {\"entities\": {},\"hook\": \"old\"}";
	}

	// The complete save document: the instance's members plus the areas, with current_area_text in
	// front. This is what velk::save compresses.
	std::string whole_text()
	{
		const Globals::Instance &game = *g().instance;
		return save_text(game.save(), current_area, current_area_text, game.left_areas);
	}

	// Each test gets its own folder, so save files never collide between tests.
	test_support::Temp_Dir folder;
};

std::string golden_text()
{
	return velk_test::file_bytes(std::string(test_support::test_data_dir()) + "/velk/save_golden.txt");
}

TEST_F(Instance_Test, InstanceTextIsMembersWithoutBraces)
{
	build_game();
	const std::string text = g().instance->save();
	// rfind with position 0 can only match at the start, so this checks a prefix. It yields 0
	// exactly when the text begins with the given members.
	EXPECT_EQ(text.rfind("\"game\": {\"gold\": 120,\"step_count\": 7,\"party_following_player\": true,"
	                     "\"chests_opened\": 2,\"play_time\": 3605},\"players\": [{\"name\": \"Wren\",",
	                     0),
	          0u);
	const std::string end = "],\"milestones\": [true,false,true]";
	// Guards the substr below, which would throw out_of_range on a text shorter than the expected
	// ending.
	ASSERT_GT(text.size(), end.size());
	EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

TEST_F(Instance_Test, SaveFileHoldsTheExactCanonicalText)
{
	build_game();
	std::string path = folder / "save1.dat";
	ASSERT_TRUE(velk::save(whole_text(), path));
	// The comparison is byte for byte against the stored file. Member order, spacing and number
	// formatting such as 0.050000 all have to match.
	EXPECT_EQ(decompress_save(velk_test::file_bytes(path)), golden_text());
}

TEST_F(Instance_Test, LoadingGivesBackTheSameGame)
{
	build_game();
	std::string first = folder / "first.dat";
	ASSERT_TRUE(velk::save(whole_text(), first));

	// read_saved_areas fills the map with village and forest and returns the name of the first
	// area in the file.
	auto json = load_savegame(first);
	std::map<std::string, std::string> areas;
	std::string current = read_saved_areas(json->get_root(), areas);
	EXPECT_EQ(current, current_area);
	ASSERT_EQ(areas.size(), 2u);
	g().instance = std::make_unique<Globals::Instance>(json->get_root());
	const Globals::Instance &game = *g().instance;
	EXPECT_EQ(game.gold, 120);
	EXPECT_EQ(game.milestones, (std::vector<bool>{true, false, true}));
	ASSERT_EQ(game.players.size(), 2u);
	EXPECT_EQ(game.players[0].weapon.stats.attack, 12);
	EXPECT_EQ(game.players[1].base.extra, (std::vector<int>{3, 4}));

	// The loaded current area saves its own text again; here it is the stored one.
	std::string prefix = "\"" + current + "\": ";
	// Each stored value begins with "\"village\": ", so cutting the prefix leaves the bare object
	// that save_text expects as the current text.
	std::string current_text = areas[current].substr(prefix.size());
	g().instance->left_areas = areas;
	std::string second = folder / "second.dat";
	ASSERT_TRUE(velk::save(save_text(game.save(), current, current_text, game.left_areas), second));
	// The compressed files themselves are compared. Load then save must reproduce the first file
	// exactly, not merely an equal document.
	EXPECT_EQ(velk_test::file_bytes(first), velk_test::file_bytes(second));
}

TEST_F(Instance_Test, CurrentAreaComesFirstThenStoredAreasByName)
{
	std::map<std::string, std::string> left = {
	    {"b", "\"b\": {}"}, {"a", "\"a\": {}"}, {"cur", "\"cur\": {\"old\": 1}"}};
	// The stale "cur" entry in left is dropped for the new text. The other stored areas follow in
	// the map's key order, a before b.
	EXPECT_EQ(save_text("\"game\": {}", "cur", "{\"new\": 2}", left),
	          "{\"game\": {},\"areas\": {\"cur\": {\"new\": 2},\"a\": {},\"b\": {}}}");
	EXPECT_EQ(save_text("\"game\": {}", "cur", "{}", {}), "{\"game\": {},\"areas\": {\"cur\": {}}}");
}

TEST_F(Instance_Test, NewGameDefaults)
{
	clock.set(4242);
	Globals::Instance game(nullptr);
	EXPECT_EQ(game.play_start, 4242u);
	EXPECT_EQ(game.save(), "\"game\": {\"gold\": 0,\"step_count\": 0,\"party_following_player\": false,"
	                       "\"chests_opened\": 0,\"play_time\": 0},\"players\": [],\"inventory\": [" +
	                           Inventory().save() + "],\"milestones\": []");
}

TEST_F(Instance_Test, GoldStaysWithinZeroAndTheMaximum)
{
	Globals::Instance game(nullptr);
	game.gold = 100;
	// Gold is clamped at both ends: 100 - 500 gives 0, and 0 + 20000 gives 9999. The last step
	// adds INT_MAX to 9999, which must still clamp rather than wrap.
	game.add_gold(-500);
	EXPECT_EQ(game.get_gold(), 0);
	game.add_gold(20000);
	EXPECT_EQ(game.get_gold(), 9999);
	game.add_gold(2147483647);
	EXPECT_EQ(game.get_gold(), 9999);
}

TEST_F(Instance_Test, MilestonesOutsideTheListAreNeverComplete)
{
	// A member in players is required. The refusal test below shows that an empty or missing
	// players list throws.
	auto json = parse_json("{\"game\": {},\"players\": [{}],\"milestones\": []}");
	Globals::Instance game(json->get_root());
	EXPECT_EQ(game.num_milestones(), 0);
	game.milestones.resize(3);
	game.set_milestone_complete(2, true);
	EXPECT_TRUE(game.is_milestone_complete(2));
	// -2147483647 - 1 spells INT_MIN, since 2147483648 does not fit in int. Sets outside the list
	// are ignored, so the size stays 3.
	for (int n : {-1, 3, 1000000, -2147483647 - 1}) {
		game.set_milestone_complete(n, true);
		EXPECT_FALSE(game.is_milestone_complete(n));
	}
	EXPECT_EQ(game.num_milestones(), 3);
}

TEST_F(Instance_Test, SavesOfAnotherFormatAreRefusedWithoutLeaks)
{
	const char *sprite =
	    "{ \"json_filename\": \"gfx/sprites/w/sprite.json\", \"image_directory\": \"gfx/sprites/w\","
	    " \"animation\": \"stand_s\" }";
	// Each case lacks a part a save needs or has a malformed one. The last case checks cleanup
	// when construction fails halfway through the party.
	const std::string cases[] = {
	    "{}",
	    "{\"players\": [{}]}",
	    "{\"game\": {}}",
	    "{\"game\": {},\"players\": []}",
	    "{\"game\": {},\"players\": 5}",
	    // The first member's sprite is made before the second member's bad sprite fails.
	    std::string("{\"game\": {},\"players\": [{\"sprite\": ") + sprite +
	        "},{\"sprite\": { \"json_filename\": \"/x\", \"image_directory\": \"x\" }}]}",
	};
	for (const std::string &text : cases) {
		auto json = parse_json(text);
		EXPECT_THROW(Globals::Instance game(json->get_root()), tav::util::LoadError) << text;
		// Fake_Sprite::live counts fake sprites still alive. Zero after the throw shows that the
		// first member's sprite was released too.
		EXPECT_EQ(velk_test::Fake_Sprite::live, 0) << text;
	}
}

TEST_F(Instance_Test, HostileNumbersAreHeldInRange)
{
	// Only two entries survive. The entries with out-of-range type, id or quantity are dropped,
	// and the type-0 entry becomes an empty slot. The Apple stack of 500 and the oversized last
	// stack are both held at 99.
	std::string inventory = "[{ \"type\": 7, \"id\": 1, \"quantity\": 1 },"
	                        "{ \"type\": -1, \"id\": 1, \"quantity\": 1 },"
	                        "{ \"type\": 1, \"id\": -5, \"quantity\": 1 },"
	                        "{ \"type\": 1, \"id\": 1, \"quantity\": -3 },"
	                        "{ \"type\": 1, \"id\": 3, \"quantity\": 500 },"
	                        "{ \"type\": 0, \"id\": 9, \"quantity\": 70 },"
	                        "{ \"type\": 4, \"id\": 1, \"quantity\": 99999999999 }]";
	auto json =
	    parse_json("{\"game\": {\"gold\": 99999999999,\"play_time\": 12},\"players\": [{\"experience\": -7,"
	               "\"weapon\": { \"id\": -1 }}],\"inventory\": " +
	               inventory + "}");
	Globals::Instance game(json->get_root());
	// 99999999999 does not fit in int and is held at the 9999 cap. The experience of -7 becomes 0
	// and the weapon id of -1 becomes 0.
	EXPECT_EQ(game.gold, 9999);
	EXPECT_EQ(game.play_time, 12);
	EXPECT_EQ(game.players[0].experience, 0);
	EXPECT_EQ(game.players[0].weapon.id, 0);
	const auto &slots = game.inventory.get_all();
	// Apple comes before Key because the inventory sorts specials after other objects.
	EXPECT_EQ(slots[0].name, "Apple");
	EXPECT_EQ(slots[0].quantity, 99);
	EXPECT_EQ(slots[1].name, "Key");
	EXPECT_EQ(slots[1].quantity, 99);
	// Two kept slots leave all the others empty, and the loop below checks that none of them
	// carries a quantity.
	EXPECT_EQ(game.inventory.count(OBJECT_NONE), Inventory::num_slots - 2);
	for (const Object &slot : slots) {
		if (slot.type == OBJECT_NONE) {
			EXPECT_EQ(slot.quantity, 0);
		}
	}

	auto negative = parse_json("{\"game\": {\"gold\": -5},\"players\": [{}]}");
	EXPECT_EQ(Globals::Instance(negative->get_root()).gold, 0);
}

TEST_F(Instance_Test, AreasOfASaveAreReadWithTheCurrentOneFirst)
{
	// The returned name follows the file's order, not the alphabet: "beach" would sort first. Each
	// area is written out again with newlines and tabs.
	auto json = parse_json("{\"areas\": {\"village\": {\"hook\": \"x\"},\"beach\": {}}}");
	std::map<std::string, std::string> areas;
	EXPECT_EQ(read_saved_areas(json->get_root(), areas), "village");
	EXPECT_EQ(areas["village"], "\"village\": {\n\t\"hook\": \"x\"\n}");
	EXPECT_EQ(areas["beach"], "\"beach\": {\n}");

	// An empty root, no areas at all, or a name containing a path separator or .. is refused. The
	// map passed in stays untouched on a throw.
	for (const char *text :
	     {"{}", "{\"areas\": {}}", "{\"areas\": {\"../../x\": {}}}", "{\"areas\": {\"a/b\": {}}}"}) {
		auto bad = parse_json(text);
		std::map<std::string, std::string> untouched = {{"keep", "x"}};
		EXPECT_THROW(read_saved_areas(bad->get_root(), untouched), tav::util::LoadError) << text;
		EXPECT_EQ(untouched.size(), 1u);
	}
}

} // namespace
