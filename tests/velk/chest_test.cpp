// Chests and the give-object step: what opens, what is refused, the messages in each language,
// the save text, and the step that waits for its message.
#include <gtest/gtest.h>

#include "json_text.h"
#include "sprock/mml.h"
#include "sprock/sprite.h"
#include "velk/chest.h"
#include "velk/give_object_step.h"
#include "velk/instance.h"
#include "world_fixture.h"

namespace {

using test_support::parse_json;
using velk::Chest;
using velk::Object;

// Gives made objects a name: item 1 is Potion and anything else Thing plus its id, so the messages
// have names to show.
class Named_Objects : public velk::Object_Interface {
public:
	Object make_object(velk::Object_Type type, int id, int quantity) override
	{
		Object object = Object_Interface::make_object(type, id, quantity);
		object.name = type == velk::OBJECT_ITEM && id == 1 ? "Potion" : "Thing " + std::to_string(id);
		return object;
	}
};

// A sprite with closed and open animations, so a test can see which one a chest shows.
tav::gfx::Sprite *chest_sprite()
{
	return new tav::gfx::Sprite("chest", {{"closed", {100}}, {"open", {100}}}, {12, 12});
}

class Chests : public world_test::World {
protected:
	void SetUp() override
	{
		World::SetUp();
		g->object_interface = std::make_unique<Named_Objects>();
		// Ten milestones, so milestone 10 in a later test lies just past the list.
		g->instance->milestones.assign(10, false);
		data.write("audio/mml/sfx/chest.mml", "A @TYPE3 c1\n");
		g->chest_sound = std::make_unique<tav::audio::MML>("sfx/chest.mml");
		SetUp_English();
	}
	void SetUp_English()
	{
		// Text 2000 is the potion's name; 1001, 1003, 1004 and 1005 are the gold, no-room,
		// several-found and one-found messages.
		set_language("English", "1001:Found %d gold.\n1003:No room.\n1004:Found %d x %s.\n1005:Found %s.\n"
		                        "2000:Potion\n");
	}
	void set_language(const std::string &name, const std::string &texts)
	{
		g->language = name;
		g->translation = std::make_unique<tav::util::Translation>(texts);
		// The English table always holds only the potion's name, whatever language the case sets.
		g->english_translation = std::make_unique<tav::util::Translation>("2000:Potion\n");
	}
	Object potions(int quantity) { return g->object_interface->make_object(velk::OBJECT_ITEM, 1, quantity); }
	velk::Inventory &bag() { return g->instance->inventory; }
	int held_potions()
	{
		// find gives the slot holding the object or a negative number, and a one-potion object is
		// enough to find the stack.
		int slot = bag().find(potions(1));
		return slot < 0 ? 0 : bag().get_all()[slot].quantity;
	}
	std::string last_text() { return g->dialogues.empty() ? "" : g->dialogues.back().text; }
};

TEST_F(Chests, a_gold_chest_opens_once)
{
	// 50 gold, milestone 7, and the message placed at the top.
	Chest chest("box", "", 50, 7, velk::DIALOGUE_TOP);
	chest.set_sprite(chest_sprite());
	// One activation adds the gold, sets the milestone, plays the chest sound once, queues one
	// message, shows the open animation and counts the chest.
	chest.activate(nullptr);

	EXPECT_EQ(g->instance->get_gold(), 50);
	EXPECT_TRUE(g->instance->is_milestone_complete(7));
	EXPECT_EQ(sounds.played.size(), 1u);
	EXPECT_EQ(sounds.played[0].sound, g->chest_sound.get());
	ASSERT_EQ(g->dialogues.size(), 1u);
	EXPECT_EQ(g->dialogues[0].tag, "");
	EXPECT_EQ(g->dialogues[0].text, "Found 50 gold.");
	EXPECT_EQ(g->dialogues[0].type, velk::DIALOGUE_MESSAGE);
	EXPECT_EQ(g->dialogues[0].position, velk::DIALOGUE_TOP);
	EXPECT_EQ(g->dialogues[0].monitor, nullptr);
	EXPECT_TRUE(chest.is_open());
	EXPECT_EQ(chest.get_sprite()->get_animation(), "open");
	EXPECT_EQ(g->instance->chests_opened, 1);

	// An open chest ignores activation: no gold, message, sound or count.
	chest.activate(nullptr);
	EXPECT_EQ(g->instance->get_gold(), 50);
	EXPECT_EQ(g->dialogues.size(), 1u);
	EXPECT_EQ(sounds.played.size(), 1u);
	EXPECT_EQ(g->instance->chests_opened, 1);
}

TEST_F(Chests, gold_is_kept_within_the_maximum)
{
	// 9990 + 50 would be 10040, but gold stops at 9999; milestone -1 marks nothing.
	g->instance->add_gold(9990);
	Chest chest("box", "", 50, -1, velk::DIALOGUE_AUTO);
	chest.activate(nullptr);
	EXPECT_EQ(g->instance->get_gold(), 9999);
	EXPECT_EQ(std::count(g->instance->milestones.begin(), g->instance->milestones.end(), true), 0);
}

struct Object_Case {
	const char *name;
	int in_chest;
	int held;
	const char *language;
	const char *texts;
	const char *message;
	bool opens;
};

TEST_F(Chests, object_chests_by_room_and_language)
{
	// Each case starts from an empty bag and no dialogues. A stack holds at most 99, so 96 + 3
	// fits, while 97 + 3 is refused with the no-room text and the chest stays shut. The bad format
	// shows markers filled as text in order, quantity then name, with %n left as written.
	const Object_Case cases[] = {
	    {"one", 1, 0, "English", nullptr, "Found Potion.", true},
	    {"several", 2, 0, "English", nullptr, "Found 2 x Potion.", true},
	    {"several in Spanish", 2, 0, "Spanish", "1004:%s x %d\n2000:Pocion\n", "Pocion x 2", true},
	    {"one translated", 1, 0, "French", "1005:Vous trouvez %s.\n2000:Potion magique\n",
	     "Vous trouvez Potion magique.", true},
	    {"exactly fills the slot", 3, 96, "English", nullptr, "Found 3 x Potion.", true},
	    {"one too many", 3, 97, "English", nullptr, "No room.", false},
	    {"bad format in the data", 2, 0, "English", "1004:%s found %s%n\n2000:Potion\n", "2 found Potion%n",
	     true},
	};
	for (const Object_Case &c : cases) {
		SCOPED_TRACE(c.name);
		bag() = velk::Inventory();
		g->instance->chests_opened = 0;
		g->dialogues.clear();
		if (c.texts) {
			set_language(c.language, c.texts);
		} else {
			SetUp_English();
		}
		if (c.held) {
			ASSERT_EQ(bag().add(potions(c.held)), c.held);
		}
		Chest chest("box", "", potions(c.in_chest), -1, velk::DIALOGUE_BOTTOM);
		chest.activate(nullptr);
		EXPECT_EQ(last_text(), c.message);
		EXPECT_EQ(g->dialogues.size(), 1u);
		EXPECT_EQ(chest.is_open(), c.opens);
		EXPECT_EQ(held_potions(), c.held + (c.opens ? c.in_chest : 0));
		EXPECT_EQ(g->instance->chests_opened, c.opens ? 1 : 0);
	}
}

TEST_F(Chests, a_refused_chest_can_be_tried_again)
{
	// Each slot gets a different special object, so a potion finds no room.
	for (int id = 0; id < velk::Inventory::num_slots; id++) {
		ASSERT_EQ(bag().add(g->object_interface->make_object(velk::OBJECT_SPECIAL, id, 1)), 1);
	}
	Chest chest("box", "", potions(1), 3, velk::DIALOGUE_AUTO);
	chest.set_sprite(chest_sprite());
	chest.activate(nullptr);
	EXPECT_EQ(last_text(), "No room.");
	EXPECT_FALSE(chest.is_open());
	EXPECT_EQ(chest.get_sprite()->get_animation(), "closed");
	EXPECT_FALSE(g->instance->is_milestone_complete(3));
	EXPECT_TRUE(sounds.played.empty());

	// Taking one out of slot 49 frees room, and the same chest then opens.
	bag().remove(49, 1);
	chest.activate(nullptr);
	EXPECT_EQ(last_text(), "Found Potion.");
	EXPECT_TRUE(chest.is_open());
	EXPECT_TRUE(g->instance->is_milestone_complete(3));
	EXPECT_EQ(g->instance->chests_opened, 1);
}

TEST_F(Chests, milestones_outside_the_list_are_not_set)
{
	// Milestone 10 lies past the ten-entry list: the chest opens, but no milestone changes.
	Chest chest("box", "", 5, 10, velk::DIALOGUE_AUTO);
	chest.activate(nullptr);
	EXPECT_TRUE(chest.is_open());
	EXPECT_EQ(g->instance->milestones, std::vector<bool>(10, false));
}

// A chest as an area stores it: the entity's members inside the name's object.
std::unique_ptr<tav::util::JSON> stored(Chest &chest)
{
	return parse_json("{\"" + chest.get_name() + "\": {" + chest.save() + "}}");
}

TEST_F(Chests, save_text_round_trips)
{
	Chest gold("gold box", "", 25, 4, velk::DIALOGUE_BOTTOM);
	gold.set_position({3, 4});
	Chest items("item box", "", potions(2), -1, velk::DIALOGUE_TOP);
	items.activate(nullptr);
	// A gold chest and an opened item chest are each rebuilt from their save text and must save
	// the same text again.
	for (Chest *chest : {&gold, &items}) {
		auto json = stored(*chest);
		Chest back(json->get_root()->children[0]);
		EXPECT_EQ(back.get_name(), chest->get_name());
		EXPECT_EQ(back.save(), chest->save());
	}
	// The gold chest's text begins with these members in this order. chest_dialogue_position 2 is
	// DIALOGUE_BOTTOM, and a gold chest keeps type, id and quantity at 0.
	const std::string prefix =
	    "\"type\": \"chest\",\"chest_open\": false,\"chest_type\": 0,\"chest_object_id\": 0,"
	    "\"chest_quantity\": 0,\"chest_gold\": 25,\"chest_milestone\": 4,\"chest_dialogue_position\": 2,"
	    "\"position\": { \"x\": 3, \"y\": 4 },";
	EXPECT_EQ(gold.save().substr(0, prefix.size()), prefix);
	auto json = stored(items);
	Chest back(json->get_root()->children[0]);
	EXPECT_TRUE(back.is_open());
	EXPECT_EQ(back.get_contents().name, "Potion");
	EXPECT_EQ(back.get_contents().quantity, 2);
}

TEST_F(Chests, a_stored_open_chest_shows_open_and_ignores_activation)
{
	// A stored open chest gives nothing, even with 40 gold stored.
	auto json = parse_json("{\"box\": {\"type\": \"chest\",\"chest_open\": true,\"chest_gold\": 40}}");
	Chest chest(json->get_root()->children[0]);
	EXPECT_TRUE(chest.is_open());
	chest.activate(nullptr);
	EXPECT_EQ(g->instance->get_gold(), 0);
	EXPECT_TRUE(g->dialogues.empty());
}

TEST_F(Chests, stored_members_are_checked)
{
	struct Case {
		const char *members;
		velk::Object_Type type;
		int quantity;
		velk::Dialogue_Position position;
	};
	// Contents are kept only when type, id and quantity are all valid: type 9, id -4 or quantity
	// 100 leave no object. An unknown dialogue position falls back to DIALOGUE_AUTO, and a missing
	// chest_gold reads as -1.
	const Case cases[] = {
	    {"", velk::OBJECT_NONE, 0, velk::DIALOGUE_AUTO},
	    {"\"chest_type\": 1,\"chest_object_id\": 1,\"chest_quantity\": 5", velk::OBJECT_ITEM, 5,
	     velk::DIALOGUE_AUTO},
	    {"\"chest_type\": 9,\"chest_object_id\": 1,\"chest_quantity\": 5", velk::OBJECT_NONE, 0,
	     velk::DIALOGUE_AUTO},
	    {"\"chest_type\": 1,\"chest_object_id\": -4,\"chest_quantity\": 5", velk::OBJECT_NONE, 0,
	     velk::DIALOGUE_AUTO},
	    {"\"chest_type\": 1,\"chest_object_id\": 1,\"chest_quantity\": 100", velk::OBJECT_NONE, 0,
	     velk::DIALOGUE_AUTO},
	    {"\"chest_dialogue_position\": 2", velk::OBJECT_NONE, 0, velk::DIALOGUE_BOTTOM},
	    {"\"chest_dialogue_position\": 7", velk::OBJECT_NONE, 0, velk::DIALOGUE_AUTO},
	};
	for (const Case &c : cases) {
		auto json = parse_json(std::string("{\"box\": {") + c.members + "}}");
		Chest chest(json->get_root()->children[0]);
		EXPECT_EQ(chest.get_contents().type, c.type) << c.members;
		EXPECT_EQ(chest.get_contents().quantity, c.quantity) << c.members;
		EXPECT_EQ(chest.get_dialogue_position(), c.position) << c.members;
		EXPECT_EQ(chest.get_gold_amount(), -1) << c.members;
		EXPECT_FALSE(chest.is_open()) << c.members;
	}
}

// The dialogue box closing, as the game's dialogue would tell its monitors.
void close_dialogue(world_test::World_Globals &g)
{
	// The list is copied and cleared before the calls, so a monitor that registers again inside
	// done_signal lands in the fresh list rather than the vector being looped over.
	std::vector<velk::Step *> monitors = g.next_dialogue_monitors;
	g.next_dialogue_monitors.clear();
	for (velk::Step *step : monitors) {
		step->done_signal(nullptr);
	}
}

TEST_F(Chests, the_give_object_step_waits_for_its_message)
{
	// Without a chest, the step adds the potions, shows the found message, counts no chest, and
	// waits as a monitor of the next dialogue.
	velk::Give_Object_Step step(potions(2), velk::DIALOGUE_TOP, nullptr);
	step.start();
	EXPECT_EQ(held_potions(), 2);
	ASSERT_EQ(g->dialogues.size(), 1u);
	EXPECT_EQ(g->dialogues[0].text, "Found 2 x Potion.");
	EXPECT_EQ(g->dialogues[0].position, velk::DIALOGUE_TOP);
	EXPECT_EQ(g->instance->chests_opened, 0);
	EXPECT_EQ(g->next_dialogue_monitors, std::vector<velk::Step *>{&step});
	// run keeps returning true while the message is up and returns false once the dialogue closes.
	EXPECT_TRUE(step.run());
	EXPECT_TRUE(step.run());
	close_dialogue(*g);
	EXPECT_FALSE(step.run());
}

TEST_F(Chests, the_give_object_step_with_no_room_still_ends)
{
	// A full stack of 99: the step shows the refusal and still waits for that message to close.
	ASSERT_EQ(bag().add(potions(99)), 99);
	velk::Give_Object_Step step(potions(1), velk::DIALOGUE_AUTO, nullptr);
	step.start();
	EXPECT_EQ(last_text(), "No room.");
	EXPECT_EQ(held_potions(), 99);
	EXPECT_TRUE(step.run());
	close_dialogue(*g);
	EXPECT_FALSE(step.run());
}

TEST_F(Chests, the_give_object_step_without_a_game_ends_at_once)
{
	// With no game instance, nothing is given or shown, and the step ends on its first run.
	g->instance.reset();
	velk::Give_Object_Step step(potions(1), velk::DIALOGUE_AUTO, nullptr);
	step.start();
	EXPECT_TRUE(g->dialogues.empty());
	EXPECT_TRUE(g->next_dialogue_monitors.empty());
	EXPECT_FALSE(step.run());
}

} // namespace
