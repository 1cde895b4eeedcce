// A party member using items and spells in a battle on the real engine: keys go into SDL's queue, through
// the command menu, the item and spell lists and the confirm button, to the member walking up, casting and
// the numbers floating over the targets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/party_member.h"
#include "core/items.h"
#include "harness_map.h"
#include "menus/battle_lists.h"
#include "menus/widgets/list.h"
#include "party_window.h"
#include "sprock/notifications.h"
#include "sprock/sprock.h"
#include "velk/inventory.h"
#include "velk/special_number_step.h"
#include "velk/system.h"
#include "velk/task.h"

using party_window::Party_Member_GL;

namespace {

// One floating text as the tests compare it: its words, which of the few looked-for palette
// entries its colour matches, and whether it drifts upward. Heal and item cases expect rising;
// damage and Miss do not.
struct Floating {
	std::string text;
	int palette; // -1 when the colour is none of the entries looked for
	bool rises;
};

// Adds helpers to the party-member fixture for reading floating numbers, stocking the bag and
// setting up Wren's spells. Every test here starts a battle, drives it with key presses and ticks,
// and calls end_battle. Looped cases then reuse the same game instance, so each pass resets what
// the last one changed.
class Party_Magic_GL : public Party_Member_GL {
protected:
	// The numbers and words floating over fighters right now.
	std::vector<Floating> floating_texts()
	{
		// The texts come out in nesting order, systems then tasks then steps, and the spell tests
		// compare them against their expected lists by index.
		std::vector<Floating> found;
		for (velk::System *system : battle->get_systems())
			for (velk::Task *task : system->get_tasks())
				for (velk::Step *step : task->get_steps())
					if (auto *number = dynamic_cast<velk::Special_Number_Step *>(step))
						found.push_back({number->get_text(), palette_entry(number->get_colour()),
							number->get_movement() == velk::Special_Number_Step::MOVEMENT_RISE});
		return found;
	}

	// Compares only red, green and blue against entries 9, 13, 19 and 20 in that order and returns
	// the first equal one, or -1. A text whose alpha differs still matches.
	static int palette_entry(SDL_Color c)
	{
		for (int entry : {9, 13, 19, 20}) {
			SDL_Color p = tav::sprock::palette[entry];
			if (p.r == c.r && p.g == c.g && p.b == c.b)
				return entry;
		}
		return -1;
	}

	// The assert checks that add accepted the whole quantity, so a bag that takes less fails here
	// rather than later in the test.
	void give_items(int id, int quantity)
	{
		velk::Object object = velk::globals->object_interface->make_object(velk::OBJECT_ITEM, id, quantity);
		ASSERT_EQ(game->instance->inventory.add(object), quantity);
	}

	// From the command menu: the items, then the bag's first row; Wren is left choosing its target.
	void choose_first_item()
	{
		// Its asserts only leave this helper, which is why the tests wrap it in
		// ASSERT_NO_FATAL_FAILURE. Item stage 1 is the target choice, and it starts on Wren at
		// index 0.
		Ferrowyn_Battle_Player *wren = member(0);
		choose_command(command_item);
		ASSERT_TRUE(run_until([&] { return list_on_top(wren->get_item_gui()); }, 20));
		press(SDLK_RETURN);
		ASSERT_TRUE(run_until([&] { return wren->get_item_stage() == 1; }, 10));
	}

	// Learns the spells in the given order and leaves Wren with mp points out of 100. The maximum
	// of 100 HP caps healing: Heal's 55 on a member at 50 ends at 100, not 105.
	void teach(const std::vector<std::string> &spells, int mp = 100)
	{
		velk::Base_Stats &wren = game->instance->players[0].base;
		// Clearing first keeps spells taught in an earlier looped case from piling up on the
		// shared instance.
		wren.spells.clear();
		for (const std::string &spell : spells)
			wren.add_spell(spell);
		wren.fixed.max_mp = 100;
		wren.mp = mp;
		wren.fixed.max_hp = 100;
		wren.fixed.set_extra(0, 10); // as lucky as the enemies: no spell misses
		game->instance->players[0].weapon = velk::Weapon_Stats(0);
	}
};

// With no spell known, the rules give row 2 to abilities or to Defend, and the abilities test
// relies on that.
constexpr int command_spell = 2; // when the member knows a spell

} // namespace

TEST_F(Party_Magic_GL, AnItemHealsTheAllyOrTheEnemyChosenWithTheArrows)
{
	struct Case {
		const char *what;
		std::vector<SDL_Keycode> arrows; // in the target choice, starting on Wren
		bool on_enemy;
	};
	// The target choice starts on Wren. Right goes to Brann and Left to the first enemy, matching
	// next_item_target's ring in the rules tests.
	const std::vector<Case> cases = {
		{"Brann, one to the right", {SDLK_RIGHT}, false},
		{"the enemy, one to the left", {SDLK_LEFT}, true},
	};
	add_brann(30);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// The previous case drank a potion, so Brann's hit points and the bag are reset on every
		// pass.
		game->instance->players[1].base.hp = 30;
		game->instance->inventory = velk::Inventory();
		give_items(1, 2); // potions
		start_battle({{"Goo", 20, 20, true, 10, 500}});
		// The raised maximum leaves room for the heal to show, and the Goo is expected at 600
		// afterwards.
		battle->get_enemies()[0]->get_stats()->fixed.max_hp = 1000;
		ASSERT_TRUE(run_until([&] { return menu_open(); }));
		Ferrowyn_Battle_Player *wren = member(0);
		ASSERT_NO_FATAL_FAILURE(choose_first_item());
		EXPECT_EQ(wren->get_target_index(), 0);
		press_all(c.arrows);
		ASSERT_EQ(battle->get_highlighted_entities().size(), 1u);
		velk::Battle_Entity *target = c.on_enemy ? enemy("Goo") : member(1);
		EXPECT_EQ(battle->get_highlighted_entities()[0], target);
		press(SDLK_RETURN);
		// The confirm press sets stage 2 at once, and Wren starts walking west.
		EXPECT_EQ(wren->get_item_stage(), 2);
		EXPECT_EQ(animation_of(wren), "walk_w");

		// Stage 4 means the item has acted; the 200 ticks bound the walk and the effect together.
		ASSERT_TRUE(run_until([&] { return wren->get_item_stage() == 4; }, 200));
		EXPECT_EQ(target->get_stats()->hp, c.on_enemy ? 600 : 100);
		EXPECT_EQ(game->instance->inventory.get_all()[0].quantity, 1);
		const std::vector<Floating> texts = floating_texts();
		ASSERT_EQ(texts.size(), 1u);
		// The text reads 100 on both targets, even though Brann only goes from 30 to 100.
		EXPECT_EQ(texts[0].text, "100");
		EXPECT_EQ(texts[0].palette, 13);
		EXPECT_TRUE(texts[0].rises);
		// Wren is walking back east at stage 4. Once finish_turn has run her turn out, her walk
		// offset is exactly zero.
		EXPECT_EQ(animation_of(wren), "walk_e");
		finish_turn();
		EXPECT_EQ(wren->get_walk_offset().x, 0.0f);
		end_battle();
	}
}

TEST_F(Party_Magic_GL, TheTextOverAnItemsTargetHasTheShadowTheItemGivesIt)
{
	struct Case {
		const char *what;
		int item;
		std::string text;
		int ink, shadow; // palette entries
	};
	const std::vector<Case> cases = {
		{"a Potion: the heal's green on the usual outline", 1, "100", 13, 27},
		{"an Elixir: gold words on their own dark shadow", 4, "MP restored", 11, 7},
	};
	// A separate matcher is needed because the shadow entries 7 and 27, and the Elixir's 11, are
	// outside palette_entry's set. It also returns -1 when nothing matches.
	auto entry_of = [](SDL_Color c) {
		for (int i : {7, 11, 13, 27}) {
			const SDL_Color p = tav::sprock::palette[i];
			if (p.r == c.r && p.g == c.g && p.b == c.b)
				return i;
		}
		return -1;
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// Wren at 50 HP with 5 of 40 MP is full in neither, so each item has something to restore
		// on her.
		game->instance->players[0].base.hp = 50;
		game->instance->players[0].base.fixed.max_mp = 40;
		game->instance->players[0].base.mp = 5;
		game->instance->inventory = velk::Inventory();
		give_items(c.item, 1);
		start_battle({{"Goo", 20, 20, true, 10, 500}});
		ASSERT_TRUE(run_until([&] { return menu_open(); }));
		Ferrowyn_Battle_Player *wren = member(0);
		ASSERT_NO_FATAL_FAILURE(choose_first_item());
		press(SDLK_RETURN); // on Wren herself
		ASSERT_TRUE(run_until([&] { return wren->get_item_stage() == 4; }, 200));
		// Walks the steps the same way as floating_texts, but keeps ink and shadow entries,
		// because Floating holds no shadow.
		std::vector<std::pair<std::string, std::pair<int, int>>> shown;
		for (velk::System *system : battle->get_systems())
			for (velk::Task *task : system->get_tasks())
				for (velk::Step *step : task->get_steps())
					if (auto *number = dynamic_cast<velk::Special_Number_Step *>(step))
						shown.push_back({number->get_text(),
							{entry_of(number->get_colour()), entry_of(number->get_shadow_colour())}});
		ASSERT_EQ(shown.size(), 1u);
		EXPECT_EQ(shown[0].first, c.text);
		EXPECT_EQ(shown[0].second.first, c.ink);
		EXPECT_EQ(shown[0].second.second, c.shadow);
		finish_turn();
		end_battle();
	}
}

TEST_F(Party_Magic_GL, AnItemThatCannotHelpAFallenMemberIsRefusedThere)
{
	struct Case {
		const char *what;
		int item;
		bool refused;
	};
	const std::vector<Case> cases = {
	    {"a Potion", 1, true},
	    {"an Apple", 9, true},
	    {"Holy Water, which revives", 3, false},
	};
	add_brann(0);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// Brann is knocked back to 0 on every pass, since the Holy Water case revives him.
		game->instance->players[1].base.hp = 0;
		game->instance->inventory = velk::Inventory();
		give_items(c.item, 2);
		start_battle({{"Goo", 20, 20, true, 10, 500}});
		ASSERT_TRUE(run_until([&] { return menu_open(); }));
		Ferrowyn_Battle_Player *wren = member(0);
		ASSERT_NO_FATAL_FAILURE(choose_first_item());
		tav::gfx::cancel_current_notification(); // the target tutorial, if it shows
		press(SDLK_RIGHT);                       // Brann, fallen
		press(SDLK_RETURN);
		// A refusal keeps the flow at stage 1 with the bag untouched, and the item is then used on
		// Wren. Both paths therefore reach stage 2 and spend exactly one.
		if (c.refused) {
			EXPECT_EQ(wren->get_item_stage(), 1) << "still choosing the target";
			EXPECT_EQ(tav::gfx::get_current_notification(), "It would have no effect.");
			EXPECT_EQ(game->instance->inventory.get_all()[0].quantity, 2);
			press(SDLK_LEFT); // Wren herself is another matter
			press(SDLK_RETURN);
		}
		EXPECT_EQ(wren->get_item_stage(), 2);
		ASSERT_TRUE(run_until([&] { return wren->get_item_stage() == 4; }, 200));
		EXPECT_EQ(game->instance->inventory.get_all()[0].quantity, 1);
		// Brann rises to 100 only with Holy Water; a refused item leaves him at 0.
		EXPECT_EQ(game->instance->players[1].base.hp, c.refused ? 0 : 100);
		finish_turn();
		end_battle();
	}
}

TEST_F(Party_Magic_GL, AnEmptyBagSaysSoAndTheMenuReturns)
{
	game->instance->inventory = velk::Inventory();
	give_items(5, 1); // a scroll is no item to use in battle
	game->instance->set_milestone_complete(2, true); // the item tutorial was read before
	start_battle({{"Goo"}});
	ASSERT_TRUE(run_until([&] { return menu_open(); }));
	choose_command(command_item);
	// The command menu reopening, with no item list, shows the unusable bag was handled. Wren goes
	// back to choosing, and no item GUI is left behind.
	ASSERT_TRUE(run_until([&] { return menu_open(); }, 20));
	EXPECT_EQ(tav::gfx::get_current_notification(), "Nothing here can be used now.");
	EXPECT_EQ(member(0)->get_action(), Ferrowyn_Battle_Player::ACTION_CHOOSING);
	EXPECT_EQ(member(0)->get_item_gui(), nullptr);
	end_battle();
}

// Spells as the list orders them (dearest first, then by name): Ice, Bolt, Cure, Fire, Heal.
TEST_F(Party_Magic_GL, SpellsOnOneOrSeveralTargetsPayTheirCostAndShowTheirNumbers)
{
	// A case picks a spell by its row, Ice 0 to Heal 4. It moves from the spell's default target
	// with arrows and lists the MP, hit points, floating texts and notice it expects.
	struct Case {
		const char *what;
		int row;
		std::vector<SDL_Keycode> arrows; // in the target choice
		int weakness;					 // of both enemies
		int strength;
		int mp_after;
		std::vector<int> enemy_hp_after; // Goo, Flare
		std::vector<int> party_hp_after; // Wren, Brann
		std::vector<Floating> texts;
		std::string notice;
	};
	// From 100 MP, Fire and Heal leave 95, Bolt and Cure 90, and Ice 80. Fire does 80 to one enemy
	// but 44 to each of two, and Bolt does 123 to weak enemies. Ice with weakness and strength
	// both 3 heals Flare by 300, shown in entry 13 without rising.
	const std::vector<Case> cases = {
		{"Fire on the first enemy", 3, {}, 0, 0, 95, {1000, 920}, {50, 50}, {{"80", 20, false}}, ""},
		{"Fire on all enemies", 3, {SDLK_RIGHT}, 0, 0, 95, {956, 956}, {50, 50},
			{{"44", 20, false}, {"44", 20, false}}, ""},
		{"Bolt on both enemies weak to it", 1, {SDLK_RIGHT}, 2, 0, 90, {877, 877}, {50, 50},
			{{"123", 20, false}, {"123", 20, false}}, "Several of them are weak to it!"},
		{"Ice on an enemy weak to it and resisting it", 0, {}, 3, 3, 80, {1000, 1300}, {50, 50},
			{{"300", 13, false}}, "The elements cancel out!"},
		{"Heal on the whole party", 4, {SDLK_RIGHT, SDLK_RIGHT}, 0, 0, 95, {1000, 1000}, {100, 100},
			{{"55", 13, true}, {"55", 13, true}}, ""},
		{"Heal on one enemy", 4, {SDLK_LEFT}, 0, 0, 95, {1000, 1100}, {50, 50}, {{"100", 13, true}}, ""},
		{"Cure shows no number", 2, {SDLK_RIGHT}, 0, 0, 90, {1000, 1000}, {50, 50}, {}, ""},
	};
	add_brann(50);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		teach({"Fire", "Heal", "Cure", "Bolt", "Ice"});
		game->instance->players[0].base.hp = 50;
		game->instance->players[1].base.hp = 50;
		// Status 1 gives Cure something to clear; the Cure case then expects 0.
		game->instance->players[1].base.status = 1;
		// Flare stands further right, so it is the first enemy.
		start_battle({{"Goo", 10, 20, true, 10, 1000}, {"Flare", 40, 20, true, 10, 1000}});
		// The 2000 maximum keeps healing on enemies uncapped: Flare reaches 1100 and 1300.
		for (velk::Battle_Entity *e : battle->get_enemies()) {
			e->get_stats()->fixed.max_hp = 2000;
			e->get_stats()->fixed.weakness = c.weakness;
			e->get_stats()->fixed.strength = c.strength;
		}
		ASSERT_TRUE(run_until([&] { return menu_open(); }));
		Ferrowyn_Battle_Player *wren = member(0);
		EXPECT_EQ(wren->get_menu_commands()[command_spell], party_rules::COMMAND_SPELL);

		choose_command(command_spell);
		ASSERT_TRUE(run_until([&] { return list_on_top(wren->get_spell_gui()); }, 20));
		// The row count is the number of Down presses from the top row.
		for (int i = 0; i < c.row; i++)
			press(SDLK_DOWN);
		press(SDLK_RETURN);
		ASSERT_TRUE(run_until([&] { return wren->get_spell_stage() == 1; }, 10));
		// Arrows only reach the targets once the confirm list is on top.
		ASSERT_TRUE(run_until([&] { return list_on_top(wren->get_confirm_gui()); }, 20));
		press_all(c.arrows);
		// Vector equality: the highlights must match the target list, order included.
		EXPECT_EQ(battle->get_highlighted_entities(), wren->get_spell_targets());
		press(SDLK_RETURN);
		ASSERT_TRUE(run_until([&] { return wren->get_spell_stage() == 2; }, 10));
		// MP is paid when the cast is confirmed, before it plays, and the highlights are cleared
		// at the same moment.
		EXPECT_EQ(game->instance->players[0].base.mp, c.mp_after);
		EXPECT_TRUE(battle->get_highlighted_entities().empty());

		// Stage 5 means the cast has finished with its numbers floating; the 600 ticks bound the
		// animation.
		ASSERT_TRUE(run_until([&] { return wren->get_spell_stage() == 5; }, 600));
		std::vector<Floating> texts = floating_texts();
		ASSERT_EQ(texts.size(), c.texts.size());
		for (size_t i = 0; i < texts.size(); i++) {
			EXPECT_EQ(texts[i].text, c.texts[i].text) << i;
			EXPECT_EQ(texts[i].palette, c.texts[i].palette) << i;
			EXPECT_EQ(texts[i].rises, c.texts[i].rises) << i;
		}
		// An empty notice means the notification is not checked, not that none is shown.
		if (!c.notice.empty()) {
			EXPECT_EQ(tav::gfx::get_current_notification(), c.notice);
		}
		EXPECT_EQ(enemy("Goo")->get_stats()->hp, c.enemy_hp_after[0]);
		EXPECT_EQ(enemy("Flare")->get_stats()->hp, c.enemy_hp_after[1]);
		EXPECT_EQ(game->instance->players[0].base.hp, c.party_hp_after[0]);
		EXPECT_EQ(game->instance->players[1].base.hp, c.party_hp_after[1]);
		// Row 2 is Cure, which changes Brann's status rather than his hit points.
		if (c.row == 2) {
			EXPECT_EQ(game->instance->players[1].base.status, 0);
		}
		finish_turn();
		EXPECT_EQ(animation_of(wren), "stand_w");
		end_battle();
	}
}

TEST_F(Party_Magic_GL, ASpellTheMemberCannotPayIsGreyedOutAndCannotBeChosen)
{
	// With 7 MP, only the 5-MP spells can be paid: Fire and Heal.
	teach({"Fire", "Heal", "Cure", "Bolt", "Ice"}, 7);
	start_battle({{"Goo"}});
	ASSERT_TRUE(run_until([&] { return menu_open(); }));
	Ferrowyn_Battle_Player *wren = member(0);
	choose_command(command_spell);
	ASSERT_TRUE(run_until([&] { return list_on_top(wren->get_spell_gui()); }, 20));
	Widget_List *rows = wren->get_spell_gui()->get_list();
	const std::vector<bool> disabled = {true, true, true, false, false}; // Ice, Bolt, Cure, Fire, Heal
	for (int i = 0; i < 5; i++)
		EXPECT_EQ(rows->is_disabled(i), disabled[static_cast<size_t>(i)]) << "row " << i;
	press(SDLK_RETURN); // on Ice: nothing happens
	run_for(5);
	EXPECT_TRUE(list_on_top(wren->get_spell_gui()));
	// A spell index of -1 means no spell was taken from the greyed row.
	EXPECT_EQ(wren->get_spell_index(), -1);
	// The cursor passes over greyed rows: three Down presses land on Fire at index 3.
	press_all({SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN});
	ASSERT_TRUE(run_until([&] { return wren->get_spell_stage() == 1; }, 10));
	EXPECT_EQ(wren->get_spell_index(), 3);
	end_battle();
}

// Magic points equal to a spell's cost are enough: the row is open, and casting it leaves none.
TEST_F(Party_Magic_GL, MagicPointsEqualToTheCostPayForTheSpell)
{
	struct Case {
		int mp;
		std::vector<bool> disabled; // Ice 20, Bolt 10, Cure 10, Fire 5, Heal 5
	};
	// Each MP value sits exactly on a cost: 4 opens nothing, 5 opens the two 5-MP spells, 10 adds
	// Bolt and Cure, and 20 adds Ice.
	const std::vector<Case> cases = {
		{4, {true, true, true, true, true}},
		{5, {true, true, true, false, false}},
		{10, {true, false, false, false, false}},
		{20, {false, false, false, false, false}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.mp);
		teach({"Fire", "Heal", "Cure", "Bolt", "Ice"}, c.mp);
		start_battle({{"Goo", 10, 20, true, 10, 1000}});
		ASSERT_TRUE(run_until([&] { return menu_open(); }));
		Ferrowyn_Battle_Player *wren = member(0);
		choose_command(command_spell);
		ASSERT_TRUE(run_until([&] { return list_on_top(wren->get_spell_gui()); }, 20));
		Widget_List *rows = wren->get_spell_gui()->get_list();
		for (int i = 0; i < 5; i++)
			EXPECT_EQ(rows->is_disabled(i), c.disabled[static_cast<size_t>(i)]) << "row " << i;
		if (c.mp == 5) {
			// Fire with the last 5 points.
			press_all({SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN});
			ASSERT_TRUE(run_until([&] { return wren->get_spell_stage() == 1; }, 10));
			ASSERT_TRUE(run_until([&] { return list_on_top(wren->get_confirm_gui()); }, 20));
			press(SDLK_RETURN);
			ASSERT_TRUE(run_until([&] { return wren->get_spell_stage() == 2; }, 10));
			EXPECT_EQ(game->instance->players[0].base.mp, 0);
			ASSERT_TRUE(run_until([&] { return wren->get_spell_stage() == 5; }, 600));
			// 920 is the same single-target Fire result the spell test expects for Flare.
			EXPECT_EQ(enemy("Goo")->get_stats()->hp, 920);
			finish_turn();
		} else {
			// The other cases only check the greying, then leave the list.
			press(SDLK_ESCAPE);
			ASSERT_TRUE(run_until([&] { return menu_open(); }, 20));
		}
		end_battle();
	}
}

TEST_F(Party_Magic_GL, BackFromTheSpellListOrTheTargetsReturnsToTheMenuWithoutPayingOrAskingToQuit)
{
	struct Case {
		const char *what;
		bool to_targets; // the spell chosen before going back
	};
	const Case cases[] = {
		{"back from the spell list", false},
		{"back from the targets", true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		teach({"Fire"}, 30);
		start_battle({{"Goo"}});
		ASSERT_TRUE(run_until([&] { return menu_open(); }));
		Ferrowyn_Battle_Player *wren = member(0);
		choose_command(command_spell);
		ASSERT_TRUE(run_until([&] { return list_on_top(wren->get_spell_gui()); }, 20));
		if (c.to_targets) {
			press(SDLK_RETURN);
			ASSERT_TRUE(run_until([&] { return list_on_top(wren->get_confirm_gui()); }, 20));
		}
		// One Escape from either the list or the target choice goes straight back to the command
		// menu.
		press(SDLK_ESCAPE);
		ASSERT_TRUE(run_until([&] { return menu_open(); }, 20));
		EXPECT_EQ(game->instance->players[0].base.mp, 30);
		EXPECT_EQ(wren->get_spell_stage(), 0);
		// The five extra ticks give any quit prompt time to appear before the checks that none
		// did.
		run_for(5);
		EXPECT_FALSE(velk::globals->is_mini_paused());
		EXPECT_TRUE(menu_open());
		EXPECT_EQ(wren->get_spell_gui(), nullptr);
		end_battle();
	}
}

// A blind member misses a third of the targets; the seeded generator makes the casts the same every run.
TEST_F(Party_Magic_GL, ABlackSpellMissesSomeTargetsByLuckAndShowsTheMissWordThere)
{
	teach({"Fire"}, 100);
	game->instance->players[0].base.status = 2; // blind
	start_battle({{"A", 10, 20}, {"B", 40, 20}, {"C", 70, 20}});
	Ferrowyn_Battle_Player *wren = member(0);
	// Seeding just before the casts ties the hit and miss pattern to them alone.
	tav::util::srand(4242);
	int casts = 0;
	int misses_seen = 0;
	int hits_seen = 0;
	// The loop stops once both a hit and a miss have been seen, or after 10 casts. At 5 MP each,
	// 10 casts spend at most 50 of the 100, so MP never runs short.
	while ((misses_seen == 0 || hits_seen == 0) && casts < 10) {
		SCOPED_TRACE(testing::Message() << "cast " << casts);
		casts++;
		ASSERT_TRUE(run_until([&] { return menu_open(); }, 400));
		// Summing all three enemies lets the loss be checked against the number of hits alone.
		const int hp_before = enemy("A")->get_stats()->hp + enemy("B")->get_stats()->hp + enemy("C")->get_stats()->hp;
		choose_command(command_spell);
		ASSERT_TRUE(run_until([&] { return list_on_top(wren->get_spell_gui()); }, 20));
		press(SDLK_RETURN);
		ASSERT_TRUE(run_until([&] { return list_on_top(wren->get_confirm_gui()); }, 20));
		press(SDLK_RIGHT); // all enemies
		EXPECT_EQ(wren->get_spell_targets().size(), 3u);
		press(SDLK_RETURN);
		ASSERT_TRUE(run_until([&] { return wren->get_spell_stage() == 5; }, 600));
		int hits = 0;
		int misses = 0;
		for (const Floating &text : floating_texts()) {
			// Miss is drawn in entry 13 like heals but, like damage, it does not rise.
			if (text.text == "Miss") {
				EXPECT_EQ(text.palette, 13);
				misses++;
			} else {
				EXPECT_EQ(text.text, "32"); // (80 + 2 x 8) / 3
				EXPECT_EQ(text.palette, 20);
				hits++;
			}
			EXPECT_FALSE(text.rises);
		}
		EXPECT_EQ(hits + misses, 3);
		const int hp_after = enemy("A")->get_stats()->hp + enemy("B")->get_stats()->hp + enemy("C")->get_stats()->hp;
		EXPECT_EQ(hp_before - hp_after, 32 * hits) << "a missed target keeps its hit points";
		misses_seen += misses;
		hits_seen += hits;
		finish_turn();
	}
	EXPECT_GT(misses_seen, 0);
	EXPECT_GT(hits_seen, 0);
	end_battle();
}

TEST_F(Party_Magic_GL, AnEnemyASpellLeavesWithoutHitPointsDies)
{
	teach({"Fire"}, 100);
	start_battle({{"Goo", 20, 20, true, 10, 50}, {"Wave", 60, 20, true, 10, 1000}});
	ASSERT_TRUE(run_until([&] { return menu_open(); }));
	Ferrowyn_Battle_Player *wren = member(0);
	velk::Battle_Entity *goo = enemy("Goo");
	choose_command(command_spell);
	ASSERT_TRUE(run_until([&] { return list_on_top(wren->get_spell_gui()); }, 20));
	press(SDLK_RETURN);
	ASSERT_TRUE(run_until([&] { return list_on_top(wren->get_confirm_gui()); }, 20));
	press(SDLK_LEFT); // from the Wave (further right) to the Goo
	ASSERT_EQ(wren->get_spell_targets(), std::vector<velk::Battle_Entity *>{goo});
	press(SDLK_RETURN);
	ASSERT_TRUE(run_until([&] { return wren->get_spell_stage() == 5; }, 600));
	// The Goo's hit points stop at 0, not below, and it leaves the enemy list, so only the Wave
	// remains.
	EXPECT_EQ(goo->get_stats()->hp, 0);
	EXPECT_EQ(animation_of(goo), "die");
	EXPECT_EQ(battle->get_enemies(), std::vector<velk::Battle_Entity *>{enemy("Wave")});
	finish_turn();
	end_battle();
}

// The ability list shows what the partner pays and greys out what cannot be paid.
TEST_F(Party_Magic_GL, AbilitiesThePartnerCannotPayForAreGreyedOut)
{
	struct Case {
		const char *what;
		int brann_hp;
		int brann_mp;
		bool last_blow_done;
		std::vector<bool> disabled; // vBolt (10 MP), vIce (50 MP)
	};
	const std::vector<Case> cases = {
		{"Brann has 25 MP", 100, 25, false, {false, true}},
		{"Brann has 50 MP", 100, 50, false, {false, false}},
		{"Brann has 5 MP", 100, 5, false, {true, true}},
		{"Brann is down", 0, 50, false, {true, true}},
		{"Brann is down before the last fight", 0, 50, true, {false, true}},
	};
	// add_vampire belongs to the Ferrowyn instance, so the test casts down and stops if the
	// instance is some other type.
	auto *saved = dynamic_cast<Ferrowyn_Globals::Instance *>(game->instance.get());
	ASSERT_NE(saved, nullptr);
	saved->add_vampire("vBolt", true);
	saved->add_vampire("vIce", true);
	add_brann();
	// With no spells, row 2 becomes the ability command, as the rules give it that row when spells
	// are absent.
	teach({}, 0);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		game->instance->players[1].base.hp = c.brann_hp;
		game->instance->players[1].base.mp = c.brann_mp;
		// The case's flag goes into milestone 34. With it set, a fallen Brann can still pay for
		// vBolt, but vIce stays greyed even with 50 MP.
		game->instance->set_milestone_complete(34, c.last_blow_done);
		start_battle({{"Goo"}});
		// Before the last fight Wren and Brann speak first: read their lines.
		for (int i = 0; i < 40 && !menu_open(); i++) {
			// At most 40 rounds of 10 ticks, pressing Return only while dialogue shows. The menu
			// opening ends the loop early, and the assert below fails if it never opens.
			if (velk::globals->dialogue_active(battle, false))
				press(SDLK_RETURN);
			run_for(10);
		}
		ASSERT_TRUE(run_until([&] { return menu_open(); }));
		Ferrowyn_Battle_Player *wren = member(0);
		ASSERT_EQ(wren->get_menu_commands()[2], party_rules::COMMAND_VAMPIRE);
		choose_command(2);
		ASSERT_TRUE(run_until([&] { return list_on_top(wren->get_vampire_gui()); }, 20));
		for (size_t i = 0; i < c.disabled.size(); i++)
			EXPECT_EQ(wren->get_vampire_gui()->get_list()->is_disabled(static_cast<int>(i)), c.disabled[i]) << i;
		press(SDLK_ESCAPE);
		ASSERT_TRUE(run_until([&] { return menu_open(); }, 20));
		end_battle();
	}
}

// The middle of an enemy's opaque bounds, where a click picks it.
static tav::util::Point<float> middle_of(velk::Battle_Entity *enemy)
{
	// The middle is the decoration offset plus half of each bound's span, using integer division:
	// horizontal bounds 10 to 31 put it 10 pixels right of the offset.
	tav::util::Point<int> tl, br;
	enemy->get_sprite()->get_bounds(tl, br);
	const tav::util::Point<int> at = enemy->get_decoration_offset(0, {tl.x - br.x, 0}, nullptr);
	return {static_cast<float>(at.x + (br.x - tl.x) / 2), static_cast<float>(at.y + (br.y - tl.y) / 2)};
}

TEST_F(Party_Magic_GL, ClicksAddAndRemoveSpellTargetsAndNoTargetCastsNothing)
{
	teach({"Fire"}, 30);
	start_battle({{"Goo", 10, 20}, {"Wave", 70, 20}});
	Ferrowyn_Battle_Player *wren = member(0);
	velk::Battle_Entity *goo = enemy("Goo");
	velk::Battle_Entity *wave = enemy("Wave");
	// A single iteration after the push lets the battle handle the click before the next check.
	auto click = [&](velk::Battle_Entity *target) {
		const tav::util::Point<float> p = middle_of(target);
		test::push_click(p.x, p.y);
		iterate();
	};
	auto choose_fire = [&] {
		ASSERT_TRUE(run_until([&] { return menu_open(); }, 400));
		choose_command(command_spell);
		ASSERT_TRUE(run_until([&] { return list_on_top(wren->get_spell_gui()); }, 20));
		press(SDLK_RETURN);
		ASSERT_TRUE(run_until([&] { return list_on_top(wren->get_confirm_gui()); }, 20));
	};

	// The Wave stands further right: it is chosen first. Clicking the only target leaves none to cast on.
	choose_fire();
	ASSERT_EQ(wren->get_spell_targets(), std::vector<velk::Battle_Entity *>{wave});
	click(wave);
	EXPECT_TRUE(wren->get_spell_targets().empty());
	EXPECT_TRUE(battle->get_highlighted_entities().empty());
	// With no targets left, Return casts nothing: the command menu comes back with MP still 30 and
	// the spell stage at 0.
	press(SDLK_RETURN);
	ASSERT_TRUE(run_until([&] { return menu_open(); }, 20));
	EXPECT_EQ(game->instance->players[0].base.mp, 30);
	EXPECT_EQ(wren->get_spell_stage(), 0);

	// Clicks add the Goo and take the Wave away again: only the Goo burns.
	choose_fire();
	click(goo);
	// A click on an enemy not yet chosen appends it after the current targets; a click on a chosen
	// one removes it.
	EXPECT_EQ(wren->get_spell_targets(), (std::vector<velk::Battle_Entity *>{wave, goo}));
	click(wave);
	EXPECT_EQ(wren->get_spell_targets(), std::vector<velk::Battle_Entity *>{goo});
	press(SDLK_RETURN);
	ASSERT_TRUE(run_until([&] { return wren->get_spell_stage() == 5; }, 600));
	// Only one Fire is paid: 30 minus 5.
	EXPECT_EQ(game->instance->players[0].base.mp, 25);
	EXPECT_EQ(goo->get_stats()->hp, 920);
	EXPECT_EQ(wave->get_stats()->hp, 1000);
	end_battle();
}

// Over the stat panels at the left margin, a box tells what the member has to spend while the spell list is open.
TEST_F(Party_Magic_GL, TheSpellListShowsTheMagicPointsInABoxOverThePanels)
{
	teach({"Fire"}, 30);
	start_battle({{"Goo", 60, 20}});
	ASSERT_TRUE(run_until([&] { return menu_open(); }));
	Ferrowyn_Battle_Player *wren = member(0);
	// The outer border's top left corner: the side margin (3 %), a line and six pixels above the panels.
	const int lh = tav::sprock::font->get_height();
	// With a font height of 8: 81 × 0.03 truncates to 2, so panels_top is 81 - 26 - 2 = 53. The
	// watched pixel is x 4 (144 × 0.03 = 4.32) and y 53 - 8 - 6 = 39.
	const int panels_top = 81 - (lh + 5) * 2 - static_cast<int>(81 * 0.03f);
	services.watched = {static_cast<int>(144 * 0.03f), panels_top - lh - 6};
	const SDL_Color border = tav::sprock::palette[27];
	const test_support::RGBA box{border.r, border.g, border.b, 255};
	// next_frame yields a colour that is compared with the opaque border entry 27; the command
	// menu alone must not draw the box.
	EXPECT_NE(next_frame(), box) << "no box with the command menu";
	choose_command(command_spell);
	ASSERT_TRUE(run_until([&] { return list_on_top(wren->get_spell_gui()); }, 20));
	run_for(30); // the list has opened
	EXPECT_EQ(next_frame(), box);
	press(SDLK_ESCAPE);
	ASSERT_TRUE(run_until([&] { return menu_open(); }, 20));
	// Thirty more ticks let the closing list leave the screen before sampling.
	run_for(30);
	EXPECT_NE(next_frame(), box) << "the box goes with the list";
	end_battle();
}
