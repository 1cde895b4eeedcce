// The saved game instance: the new game's party and save text, the game's keys read back,
// milestone lists of other lengths, the order of learned abilities and hostile save values.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "core/instance.h"
#include "sprock/error.h"
#include "sprock/json.h"
#include "temp_dir.h"
#include "velk/save.h"
#include "velk_fixture.h"

namespace {

using Game_Instance = Ferrowyn_Globals::Instance;

// Holds the exact text a fresh game's save ends with: no vampires, the boat at (8, 6) facing 2,
// boat_w true and both counts zero. The tests compare it as a suffix, so key order and spacing
// must match save() character for character.
const std::string new_game_tail = ",\"vampires\": [],\"boatin\": false,\"boatin_pos\": { \"x\": 8, \"y\": 6 },"
								  "\"boatin_direction\": 2,\"boat_w\": true,\"boatin_done\": false,"
								  "\"fish_caught\": 0,\"lucky_hits\": 0";

// The engine's part of a small saved game with one member and the given milestones text.
std::string engine_part(const std::string &milestones = "[false,true]")
{
	// Builds the members of a small save without the outer braces and without any game keys, so
	// loading it shows which defaults the game fills in. Text appended to it must start with a
	// comma.
	return "\"game\": {\"gold\": 12,\"step_count\": 3,\"party_following_player\": false,"
		   "\"chests_opened\": 0,\"play_time\": 65},"
		   "\"players\": [{\"name\": \"Wren\",\"level\": 2,\"experience\": 300}],"
		   "\"inventory\": [],\"milestones\": " +
		   milestones;
}

// A parsed save text: "{" text "}".
class Parsed {
public:
	// The text member is declared before json, so it is built first and is already filled when the
	// body parses it.
	explicit Parsed(const std::string &members) : text("{" + members + "}")
	{
		// SDL_RWFromConstMem takes an int length, hence the cast. The unique_ptr closes the stream
		// with SDL_RWclose when the constructor returns.
		std::unique_ptr<SDL_RWops, int (*)(SDL_RWops *)> stream(
			SDL_RWFromConstMem(text.data(), static_cast<int>(text.size())), SDL_RWclose);
		json = std::make_unique<tav::util::JSON>(stream.get());
	}
	// The node belongs to the JSON object held here, so each Parsed is kept alive for as long as
	// an instance is built from its root.
	tav::util::JSON::Node *root() { return json->get_root(); }

private:
	std::string text;
	std::unique_ptr<tav::util::JSON> json;
};

// For example, (3, 1) gives "[false,true,false]". A complete of -1 gives all false, and a count of
// 0 gives "[]".
std::string milestones_text(int count, int complete)
{
	std::string text = "[";
	for (int i = 0; i < count; i++)
		text += std::string(i ? "," : "") + (i == complete ? "true" : "false");
	return text + "]";
}

class Instance_Test : public velk_test::Engine_Test {};

TEST_F(Instance_Test, NewGameSaveTextEndsWithTheGameKeys)
{
	// A null root builds a new game rather than loading one.
	Game_Instance game(nullptr);
	std::string text = game.save();
	// This assert comes first because substr throws if the start is past the end.
	ASSERT_GE(text.size(), new_game_tail.size());
	EXPECT_EQ(text.substr(text.size() - new_game_tail.size()), new_game_tail);
	// The tail check already shows the key is present, so an equal first and last position means
	// it appears exactly once.
	EXPECT_EQ(text.find("\"vampires\""), text.rfind("\"vampires\"")) << "the game keys are written once";
}

TEST_F(Instance_Test, NewGameHasWrenAloneAtFullStrength)
{
	Game_Instance game(nullptr);
	ASSERT_EQ(game.players.size(), 1u);
	const velk::Player_Stats &wren = game.players[0];
	EXPECT_EQ(wren.name, "Wren");
	EXPECT_EQ(wren.level, 1);
	EXPECT_EQ(wren.base.fixed.max_hp, 100);
	EXPECT_EQ(wren.base.hp, 100);
	EXPECT_EQ(wren.base.fixed.max_mp, 25);
	EXPECT_EQ(wren.base.mp, 25);
	EXPECT_EQ(wren.base.fixed.attack, 25);
	EXPECT_EQ(wren.base.fixed.defense, 25);
	EXPECT_EQ(wren.base.fixed.get_extra(0), 10);
	ASSERT_NE(wren.sprite, nullptr);
	EXPECT_EQ(velk_test::describe_fake_sprite(wren.sprite).image_directory, "gfx/sprites/wren");
	EXPECT_EQ(game.num_milestones(), 40);
	// Only the leader's sprite is alive, so the new game made no extra sprites.
	EXPECT_EQ(velk_test::Fake_Sprite::live, 1);
}

TEST_F(Instance_Test, NewGameSaveLoadsBackToTheSameText)
{
	Game_Instance game(nullptr);
	// Every game key is moved off its default so the round trip below cannot pass on defaults
	// alone. For example, west is written as direction 4.
	game.add_vampire("vBolt", true);
	game.boatin = true;
	game.boatin_pos = {30, 2};
	game.boatin_direction = velk::DIRECTION_WEST;
	game.boat_w = false;
	game.boatin_done = true;
	game.fish_caught = 3;
	game.lucky_hits = 17;
	game.set_milestone_complete(39, true);
	std::string text = game.save();
	EXPECT_NE(text.find(",\"vampires\": [\"vBolt\"],\"boatin\": true,\"boatin_pos\": { \"x\": 30, \"y\": 2 },"
						"\"boatin_direction\": 4,\"boat_w\": false,\"boatin_done\": true,\"fish_caught\": 3,"
						"\"lucky_hits\": 17"),
		std::string::npos)
		<< text;

	Parsed parsed(text);
	Game_Instance loaded(parsed.root());
	// A loaded game must write back the same text it was read from, byte for byte.
	EXPECT_EQ(loaded.save(), text);
	EXPECT_TRUE(loaded.is_milestone_complete(39));
}

TEST_F(Instance_Test, MilestoneListsArePaddedToFortyAndLongerOnesKept)
{
	struct Case {
		std::string milestones;
		int expected_count;
		int complete; // the one milestone stored as true, or -1
	};
	// Shorter lists are padded with false up to 40 (12, 0 and 39 entries), and a longer list of 50
	// keeps its own length. The true entry has to come back at the same index.
	const std::vector<Case> cases = {
		{milestones_text(12, 11), 40, 11},
		{milestones_text(0, -1), 40, -1},
		{milestones_text(39, 38), 40, 38},
		{milestones_text(40, 0), 40, 0},
		{milestones_text(50, 49), 50, 49},
	};
	for (const Case &c : cases) {
		Parsed parsed(engine_part(c.milestones));
		Game_Instance game(parsed.root());
		EXPECT_EQ(game.num_milestones(), c.expected_count) << c.milestones;
		// Indices past the stored list must read false, because padding adds only false entries.
		for (int i = 0; i < game.num_milestones(); i++)
			EXPECT_EQ(game.is_milestone_complete(i), i == c.complete) << c.milestones << " milestone " << i;
	}
}

TEST_F(Instance_Test, SaveWithoutTheGameKeysLoadsTheDefaults)
{
	// With no game keys in the save, the written tail is the same as a new game's.
	Parsed parsed(engine_part());
	Game_Instance game(parsed.root());
	std::string text = game.save();
	EXPECT_EQ(text.substr(text.size() - new_game_tail.size()), new_game_tail);
	EXPECT_EQ(game.players.size(), 1u) << "a loaded game keeps its own party";
	EXPECT_EQ(game.get_gold(), 12);
}

TEST_F(Instance_Test, AddVampirePutsTheNameFirstOrLast)
{
	struct Step {
		const char *name;
		bool at_end;
	};
	struct Case {
		std::vector<Step> steps;
		std::vector<std::string> expected;
	};
	// at_end false puts the name first and true puts it last. The last case shows that a repeated
	// name is stored twice.
	const std::vector<Case> cases = {
		{{{"vBolt", true}, {"vIce", false}}, {"vIce", "vBolt"}},
		{{{"vBolt", true}, {"vIce", true}}, {"vBolt", "vIce"}},
		{{{"vBolt", true}, {"vIce", true}, {"vFire", false}}, {"vFire", "vBolt", "vIce"}},
		{{{"vBolt", false}, {"vBolt", true}}, {"vBolt", "vBolt"}},
	};
	for (const Case &c : cases) {
		Game_Instance game(nullptr);
		for (const Step &step : c.steps)
			game.add_vampire(step.name, step.at_end);
		EXPECT_EQ(game.get_vampires(), c.expected);
		ASSERT_EQ(game.num_vampires(), static_cast<int>(c.expected.size()));
		for (int i = 0; i < game.num_vampires(); i++)
			EXPECT_EQ(game.vampire(i), c.expected[static_cast<size_t>(i)]);
		// Indices below zero or past the end give an empty string rather than failing.
		EXPECT_EQ(game.vampire(-1), "");
		EXPECT_EQ(game.vampire(game.num_vampires()), "");
	}
}

TEST_F(Instance_Test, VampireOrderSurvivesSaveAndLoad)
{
	// Names come back in their stored order, not sorted.
	Parsed parsed(engine_part() + ",\"vampires\": [\"vIce\",\"vBolt\"]");
	Game_Instance game(parsed.root());
	EXPECT_EQ(game.get_vampires(), (std::vector<std::string>{"vIce", "vBolt"}));
	EXPECT_NE(game.save().find(",\"vampires\": [\"vIce\",\"vBolt\"],"), std::string::npos);
}

// What a damaged or hand-edited save can hold, and what the game makes of it.
TEST_F(Instance_Test, HostileGameKeysLoadAsSafeValues)
{
	struct Case {
		std::string keys;
		std::string expected_tail;
	};
	const std::string defaults_after_vampires = ",\"boatin\": false,\"boatin_pos\": { \"x\": 8, \"y\": 6 },"
												"\"boatin_direction\": 2,\"boat_w\": true,\"boatin_done\": false,"
												"\"fish_caught\": 0,\"lucky_hits\": 0";
	// Only known names are kept, in order, and anything else in the list is dropped. A non-array
	// list, a negative, oversized or non-object position, and a direction outside 1 to 4 each fall
	// back to the defaults. A boolean that is not the literal true reads false, so boat_w 1
	// becomes false rather than its default true. Negative counts become 0, an oversized count is
	// capped at 2147483647, and "12abc" reads as 12.
	const std::vector<Case> cases = {
		// Unknown names, names in another case or with brackets, and values that are not names.
		{",\"vampires\": [\"vBolt\",\"vDeath\",\"VICE\",\"vIce]\",\"\",5,{\"a\": 1},[\"vIce\"],\"vFire\"]",
			",\"vampires\": [\"vBolt\",\"vFire\"]" + defaults_after_vampires},
		{",\"vampires\": \"vBolt\"", ",\"vampires\": []" + defaults_after_vampires},
		{",\"boatin_pos\": { \"x\": -3, \"y\": 6 }", ",\"vampires\": []" + defaults_after_vampires},
		{",\"boatin_pos\": { \"x\": 5, \"y\": 99999999999 }", ",\"vampires\": []" + defaults_after_vampires},
		{",\"boatin_pos\": 7", ",\"vampires\": []" + defaults_after_vampires},
		{",\"boatin_direction\": 0", ",\"vampires\": []" + defaults_after_vampires},
		{",\"boatin_direction\": 5", ",\"vampires\": []" + defaults_after_vampires},
		{",\"boatin_direction\": -2147483648", ",\"vampires\": []" + defaults_after_vampires},
		{",\"boatin\": \"true\",\"boat_w\": 1,\"boatin_done\": yes",
			",\"vampires\": [],\"boatin\": false,\"boatin_pos\": { \"x\": 8, \"y\": 6 },\"boatin_direction\": 2,"
			"\"boat_w\": false,\"boatin_done\": false,\"fish_caught\": 0,\"lucky_hits\": 0"},
		{",\"fish_caught\": -4,\"lucky_hits\": -1", ",\"vampires\": []" + defaults_after_vampires},
		{",\"fish_caught\": 99999999999999,\"lucky_hits\": 12abc",
			",\"vampires\": [],\"boatin\": false,\"boatin_pos\": { \"x\": 8, \"y\": 6 },\"boatin_direction\": 2,"
			"\"boat_w\": true,\"boatin_done\": false,\"fish_caught\": 2147483647,\"lucky_hits\": 12"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.keys);
		Parsed parsed(engine_part() + c.keys);
		Game_Instance game(parsed.root());
		std::string text = game.save();
		// This assert guards the substr below against a start past the end.
		ASSERT_GE(text.size(), c.expected_tail.size()) << c.keys;
		EXPECT_EQ(text.substr(text.size() - c.expected_tail.size()), c.expected_tail) << c.keys;
		// Whatever was read is written so that it reads back the same.
		Parsed again(text);
		Game_Instance reloaded(again.root());
		// Saving the cleaned values again must be stable, so a second load changes nothing.
		EXPECT_EQ(reloaded.save(), text) << c.keys;
	}
}

TEST_F(Instance_Test, SaveWithoutPlayersIsRefusedWithoutLeaks)
{
	// Without a players key the constructor throws LoadError, even though the game and vampires
	// keys are present.
	Parsed parsed("\"game\": {\"gold\": 1},\"vampires\": [\"vBolt\"]");
	EXPECT_THROW(Game_Instance game(parsed.root()), tav::util::LoadError);
}

TEST_F(Instance_Test, GameKeysSurviveTheSaveFile)
{
	Game_Instance game(nullptr);
	game.add_vampire("vIce", true);
	game.add_vampire("vBolt", false);
	game.boatin = true;
	game.boatin_pos = {12, 40};
	game.boatin_direction = velk::DIRECTION_SOUTH;
	game.boat_w = false;
	game.fish_caught = 4;
	game.lucky_hits = 9;
	test_support::Temp_Dir folder;
	std::string path = folder / "save1.dat";
	// save_text wraps the instance text with the area name "meadow", its entities and an empty
	// list, and velk::save reports whether writing the file worked.
	ASSERT_TRUE(velk::save(velk::save_text(game.save(), "meadow", "{\"entities\": []}", {}), path));

	std::unique_ptr<tav::util::JSON> json = velk::load_savegame(path);
	Game_Instance loaded(json->get_root());
	// vBolt was added with at_end false, so it comes before vIce.
	EXPECT_EQ(loaded.get_vampires(), (std::vector<std::string>{"vBolt", "vIce"}));
	EXPECT_TRUE(loaded.boatin);
	EXPECT_EQ(loaded.boatin_pos.x, 12);
	EXPECT_EQ(loaded.boatin_pos.y, 40);
	EXPECT_EQ(loaded.boatin_direction, velk::DIRECTION_SOUTH);
	EXPECT_FALSE(loaded.boat_w);
	// boatin_done was never set, so it keeps its default of false.
	EXPECT_FALSE(loaded.boatin_done);
	EXPECT_EQ(loaded.fish_caught, 4);
	EXPECT_EQ(loaded.lucky_hits, 9);
	EXPECT_EQ(loaded.save(), game.save());
}

} // namespace
