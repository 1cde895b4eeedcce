// Characters who talk: dialogue files and the choice of the line said.
#include <gtest/gtest.h>

#include "data_folder.h"
#include "sprock/sprite.h"
#include "velk/instance.h"
#include "velk/npc.h"
#include "velk_fixture.h"
#include "world_fixture.h"

using velk::Dialogue_Line;

namespace {

struct Parse_Case {
	const char *name;
	std::string text;
	std::vector<Dialogue_Line> expected;
};

// Each case feeds parse_dialogue one text and compares the whole list. Take "12,14|305": the part
// before the bar is the list of milestones, {12, 14}, and the number after it is the text id, 305.
// A line with nothing before the bar has no milestones. The cases also fix these rules. Parsing
// ends at the first truly empty line. A line of blanks, or a "\r" left over from CRLF, still gives
// {{}, 0}. Numbers are clamped to INT_MAX and INT_MIN, and the milestone list ends at an empty
// element.
TEST(Dialogue_File, Parses_Lines)
{
	const Parse_Case cases[] = {
	    {"guarded then fallback", "12,14|305\n|300", {{{12, 14}, 305}, {{}, 300}}},
	    {"stops at the first empty line", "5|10\n\n|11", {{{5}, 10}}},
	    {"trailing line feed", "5|10\n|11\n", {{{5}, 10}, {{}, 11}}},
	    {"blanks around a line", "  3,4|12  \n\t|7\t", {{{3, 4}, 12}, {{}, 7}}},
	    {"white space only is an entry", "5|10\n   \n|11", {{{5}, 10}, {{}, 0}, {{}, 11}}},
	    {"carriage returns", "5|10\r\n\r\n|11\r\n", {{{5}, 10}, {{}, 0}, {{}, 11}}},
	    {"list ends at an empty element", "12,,14|3", {{{12}, 3}}},
	    {"no bar: no text", "8", {{{8}, 0}}},
	    {"no digits read as 0", "x|y", {{{0}, 0}}},
	    {"signs and digits then junk", "-2,+3|4abc", {{{-2, 3}, 4}}},
	    {"escaped bar does not split", "1\\|2|9", {{{1}, 9}}},
	    {"escaped comma does not split", "1\\,2,3|9", {{{1, 3}, 9}}},
	    {"huge numbers held within int", "99999999999|-99999999999", {{{INT_MAX}, INT_MIN}}},
	    {"empty text", "", {}},
	    {"starts with an empty line", "\n5|10", {}},
	};
	for (const Parse_Case &c : cases) {
		// The case name is streamed so that a failure says which text broke.
		EXPECT_EQ(velk::parse_dialogue(c.text), c.expected) << c.name;
	}
}

// Every test starts a new game with eight milestones, all incomplete, so each one controls exactly
// which are complete.
class Dialogue_Choice : public velk_test::Engine_Test {
protected:
	void SetUp() override
	{
		Engine_Test::SetUp();
		g().start_new_game();
		// Eight entries make ids 0 to 7 valid, so id 8 is the first one outside the list.
		g().instance->milestones.assign(8, false);
	}
};

TEST_F(Dialogue_Choice, First_Line_With_Every_Milestone_Complete)
{
	auto lines = velk::parse_dialogue("5|10\n3,4|12\n|11");
	EXPECT_EQ(velk::choose_dialogue_line(lines), 2);
	g().instance->set_milestone_complete(3, true);
	EXPECT_EQ(velk::choose_dialogue_line(lines), 2);
	g().instance->set_milestone_complete(4, true);
	EXPECT_EQ(velk::choose_dialogue_line(lines), 1);
	g().instance->set_milestone_complete(5, true);
	EXPECT_EQ(velk::choose_dialogue_line(lines), 0);
}

TEST_F(Dialogue_Choice, Milestones_Outside_The_List_Are_Never_Complete)
{
	g().instance->milestones.assign(8, true);
	auto lines = velk::parse_dialogue("8|1\n-1|2\n2147483647|3\n7|4");
	EXPECT_EQ(velk::choose_dialogue_line(lines), 3);
	EXPECT_EQ(g().instance->num_milestones(), 8);
}

TEST_F(Dialogue_Choice, None_Qualifies)
{
	EXPECT_EQ(velk::choose_dialogue_line(velk::parse_dialogue("5|10")), -1);
	EXPECT_EQ(velk::choose_dialogue_line({}), -1);
	g().instance.reset();
	EXPECT_EQ(velk::choose_dialogue_line(velk::parse_dialogue("5|10\n|11")), 1);
}

TEST_F(Dialogue_Choice, Loads_The_File_Of_A_Plain_Name)
{
	test_support::Data_Folder data;
	// load_dialogue reads text/dialogue/<name>/English.utf8 from this folder.
	data.write("text/dialogue/maud/English.utf8", "1|9002\n|9001\n");
	// This file sits outside the dialogue folder. The ".." and "/" names below must not reach it,
	// and unknown or empty names give an empty list.
	data.write("secret/English.utf8", "|1\n");
	EXPECT_EQ(velk::load_dialogue("maud"), (std::vector<Dialogue_Line>{{{1}, 9002}, {{}, 9001}}));
	EXPECT_TRUE(velk::load_dialogue("nobody").empty());
	EXPECT_TRUE(velk::load_dialogue("").empty());
	EXPECT_TRUE(velk::load_dialogue("../../secret").empty());
	EXPECT_TRUE(velk::load_dialogue("/tmp").empty());
}

} // namespace

// ---- characters on a map ----

namespace {

using tav::util::Point;

// Records the name of each entity whose dialogue finished, so a test can check that the callback
// ran once, or never.
class Talk_Hooks : public world_test::Test_Hooks {
public:
	using Test_Hooks::Test_Hooks;
	void dialogue_done(velk::Map_Entity *entity) override { done.push_back(entity->get_name()); }
	std::vector<std::string> done;
};

// All nine animations take 100 ms. "dance" is there so a test can show an NPC playing something
// other than a stand animation.
tav::gfx::Sprite *villager_sprite()
{
	std::vector<tav::gfx::Sprite::Animation_Timing> timings;
	for (const char *name :
	     {"stand_s", "stand_n", "stand_e", "stand_w", "walk_s", "walk_n", "walk_e", "walk_w", "dance"}) {
		timings.push_back({name, {100}});
	}
	return new tav::gfx::Sprite("villager", timings, {12, 12});
}

class Npcs : public world_test::World {
protected:
	void SetUp() override
	{
		World::SetUp();
		g->instance->milestones.assign(8, false);
		// Ids 10 and 11 are maud's two lines and id 20 her name. The speaker tag expected below is
		// "Maude", the name in g->translation, not the English "Maud".
		g->translation = std::make_unique<tav::util::Translation>("10:After.\n11:Before.\n20:Maude\n");
		g->english_translation = std::make_unique<tav::util::Translation>("20:Maud\n");
		data.write("text/dialogue/maud/English.utf8", "5|10\n|11\n");
		make_area({".....", ".....", ".....", ".....", "....."});
		talk_hooks = new Talk_Hooks(area);
		area->set_hooks(talk_hooks);
		hooks = talk_hooks;
		// The leader stands at (1, 2), one tile west of where add_npc usually puts maud.
		add_party({{1, 2}});
	}
	// The NPC faces south and does not move, so any later change of direction comes from being
	// activated. with_sprite false makes a character with no sprite.
	velk::NPC *add_npc(Point<int> tile, bool with_sprite = true)
	{
		auto *npc = new velk::NPC("maud", "Maud", "", "maud");
		if (with_sprite) {
			npc->set_sprite(villager_sprite());
		}
		npc->set_position(tile);
		npc->set_movement_type(velk::Map_Entity::MOVEMENT_NONE);
		npc->set_direction(velk::DIRECTION_SOUTH, true, false);
		npc->start(area);
		area->add_entity(npc);
		return npc;
	}
	// The dialogue box closes, as the game's box tells its monitor.
	void close_dialogue()
	{
		// Signalling the newest dialogue's monitor with nullptr is how the box reports that it
		// closed.
		velk::Step *monitor = g->dialogues.back().monitor;
		ASSERT_NE(monitor, nullptr);
		monitor->done_signal(nullptr);
	}
	Talk_Hooks *talk_hooks = nullptr;
};

TEST_F(Npcs, says_the_line_of_the_story_so_far_turning_to_the_player)
{
	velk::NPC *npc = add_npc({2, 2});
	// Activation opens a speech box, turns the NPC west toward the leader and keeps south as its
	// previous direction. Closing the box restores south and calls dialogue_done once.
	npc->activate(leader());
	ASSERT_EQ(g->dialogues.size(), 1u);
	EXPECT_EQ(g->dialogues[0].tag, "Maude: ");
	EXPECT_EQ(g->dialogues[0].text, "Before.");
	EXPECT_EQ(g->dialogues[0].type, velk::DIALOGUE_SPEECH);
	EXPECT_EQ(g->dialogues[0].position, velk::DIALOGUE_AUTO);
	EXPECT_TRUE(npc->changed_anim());
	EXPECT_EQ(npc->get_direction(), velk::DIRECTION_WEST);
	EXPECT_EQ(npc->get_sprite()->get_animation(), "stand_w");
	EXPECT_EQ(npc->get_previous_direction(), velk::DIRECTION_SOUTH);

	close_dialogue();
	EXPECT_EQ(npc->get_direction(), velk::DIRECTION_SOUTH);
	EXPECT_EQ(npc->get_sprite()->get_animation(), "stand_s");
	EXPECT_EQ(talk_hooks->done, std::vector<std::string>{"maud"});
	// These frames let the talk step end before the second activation.
	tick(2);

	g->instance->set_milestone_complete(5, true);
	g->language = "French";
	npc->activate(leader());
	EXPECT_EQ(g->dialogues.back().tag, "Maude : ");
	EXPECT_EQ(g->dialogues.back().text, "After.");
}

TEST_F(Npcs, turns_toward_the_activator_by_tile)
{
	struct Case {
		Point<int> player;
		velk::Direction facing;
	};
	// When both offsets are nonzero, as with (1, 1) or (3, 3) against (2, 2), the horizontal
	// direction wins.
	const Case cases[] = {
	    {{1, 1}, velk::DIRECTION_WEST},  {{3, 3}, velk::DIRECTION_EAST},  {{2, 0}, velk::DIRECTION_NORTH},
	    {{2, 4}, velk::DIRECTION_SOUTH}, {{2, 2}, velk::DIRECTION_SOUTH}, // same tile: keeps its direction
	};
	velk::NPC *npc = add_npc({2, 2});
	for (const Case &c : cases) {
		leader()->set_position(c.player);
		npc->activate(leader());
		EXPECT_EQ(npc->get_direction(), c.facing) << c.player.x << "," << c.player.y;
		// Closing after each case sends the NPC back to south, so every case starts from the same
		// facing.
		close_dialogue();
		EXPECT_EQ(npc->get_direction(), velk::DIRECTION_SOUTH);
	}
}

TEST_F(Npcs, talks_without_turning_while_playing_another_animation_or_without_a_sprite)
{
	velk::NPC *dancer = add_npc({2, 2});
	// While playing "dance" the NPC neither turns nor changes animation, even after the box
	// closes.
	dancer->get_sprite()->set_animation("dance");
	dancer->activate(leader());
	EXPECT_FALSE(dancer->changed_anim());
	EXPECT_EQ(dancer->get_sprite()->get_animation(), "dance");
	EXPECT_EQ(dancer->get_direction(), velk::DIRECTION_SOUTH);
	close_dialogue();
	EXPECT_EQ(dancer->get_sprite()->get_animation(), "dance");

	// A character with no sprite still speaks, and its hook fires, which gives a second done
	// entry.
	velk::NPC *plain = add_npc({3, 2}, false);
	plain->activate(leader());
	EXPECT_FALSE(plain->changed_anim());
	EXPECT_EQ(g->dialogues.back().text, "Before.");
	close_dialogue();
	EXPECT_EQ(talk_hooks->done.size(), 2u);
}

TEST_F(Npcs, silent_without_a_line)
{
	// shy's only line needs milestone 5, which is incomplete, and lost names a file that does not
	// exist. Neither opens a box or adds a system.
	data.write("text/dialogue/shy/English.utf8", "5|10\n");
	auto *shy = new velk::NPC("shy", "Shy", "", "shy");
	auto *lost = new velk::NPC("lost", "Lost", "", "no such file");
	area->add_entity(shy);
	area->add_entity(lost);
	size_t systems = game->get_systems().size();
	shy->activate(leader());
	lost->activate(leader());
	EXPECT_TRUE(g->dialogues.empty());
	EXPECT_EQ(game->get_systems().size(), systems);
}

TEST_F(Npcs, a_character_deleted_while_talking_is_not_called_back)
{
	velk::NPC *npc = add_npc({2, 2});
	npc->activate(leader());
	// The character is removed with true, and closing the box afterwards must not call back for
	// it.
	area->remove_entity(npc, true);
	close_dialogue();
	tick(3);
	EXPECT_TRUE(talk_hooks->done.empty());
	EXPECT_EQ(area->find_entity("maud"), nullptr);
}

TEST_F(Npcs, the_talk_step_ends_after_the_box_closes)
{
	velk::NPC *npc = add_npc({2, 2});
	size_t systems = game->get_systems().size();
	npc->activate(leader());
	// The talk step is the one added system. It stays while the box is open and goes a few frames
	// after it closes.
	EXPECT_EQ(game->get_systems().size(), systems + 1);
	tick(3);
	EXPECT_EQ(game->get_systems().size(), systems + 1);
	close_dialogue();
	tick(3);
	EXPECT_EQ(game->get_systems().size(), systems);
}

TEST_F(Npcs, save_text_and_rebuilding)
{
	// The quote and backslash in the given tag do not appear in the saved text: the tag is saved
	// and rebuilt as "Maud".
	auto *npc = new velk::NPC("maud", "Ma\"ud\\", "", "maud");
	npc->set_position({4, 1});
	area->add_entity(npc);
	std::string text = npc->save();
	// rfind with a start of 0 checks that the text begins with these fields in this order.
	EXPECT_EQ(text.rfind("\"type\": \"npc\",\"tag\": \"Maud\",\"dialogue_name\": \"maud\",\"position\": ", 0),
	          0u)
	    << text;
	// The fields are wrapped in an object keyed by the name, so the root's first child is the
	// NPC's node. The rebuild must then give identical save text.
	std::string stored = "{\"maud\": {" + text + "}}";
	SDL_RWops *rw = SDL_RWFromConstMem(stored.data(), static_cast<int>(stored.size()));
	tav::util::JSON json(rw);
	SDL_RWclose(rw);
	velk::NPC back(json.get_root()->children[0]);
	EXPECT_EQ(back.get_name(), "maud");
	EXPECT_EQ(back.get_tag(), "Maud");
	EXPECT_EQ(back.get_position(), (Point<int>{4, 1}));
	EXPECT_EQ(back.get_lines(), npc->get_lines());
	EXPECT_EQ(back.save(), text);
}

} // namespace
