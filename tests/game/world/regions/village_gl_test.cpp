// The riverside village in the whole game, driven through SDL's queue on the test's clock: the
// north guards' greeting, the south gate kept shut until the road is open, the counters of the
// inn and the shops, a night at the inn, buying in the item shop and the woodsman's ring trade.
// Each test starts a new game and goes through a door set beside the leader into the area it
// needs; places come from the areas' tables, not from copies of their numbers.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "area_beats.h"
#include "area_play.h"
#include "beat_loop.h"
#include "core/dialogue_step.h"
#include "core/general.h"
#include "core/globals.h"
#include "core/inn_step.h"
#include "game_window.h"
#include "harness_map.h"
#include "menus/battle_lists.h"
#include "menus/dialogs.h"
#include "menus/widgets/quantity_list.h"
#include "menus/widgets/slider.h"
#include "menus/widgets/widget.h"
#include "menus/shop.h"
#include "menus/title_gui.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/inventory.h"
#include "velk/map_entity.h"
#include "velk/shop_step.h"
#include "velk/stats.h"
#include "velk/system.h"
#include "velk/task.h"
#include "world/area_factory.h"
#include "world/area_hooks.h"
#include "world/area_table.h"
#include "world/regions/village.h"

namespace {

using game_test::area_plays;
using game_test::Beat;
using game_test::close_boxes;
using game_test::current_area;
using game_test::current_script;
using game_test::dialogues;
using game_test::follower;
using game_test::in_area;
using game_test::leader;
using game_test::place_leader;
using game_test::scene_settled;
using game_test::showing;
using game_test::table_place;
using game_test::text;
using game_test::top;
using tav::util::Point;

// The tile next to this one that way.
Point<int> tile_beside(Point<int> tile, int direction)
{
	switch (direction) {
	case velk::DIRECTION_NORTH:
		return {tile.x, tile.y - 1};
	case velk::DIRECTION_EAST:
		return {tile.x + 1, tile.y};
	case velk::DIRECTION_SOUTH:
		return {tile.x, tile.y + 1};
	default:
		return {tile.x - 1, tile.y};
	}
}

// Two beats: a door set beside the leader (the way the area tables make doors) leads the party
// into the area onto the tile, facing that way; then the area plays.
std::vector<Beat> enter_through_door(const std::string &area, Point<int> tile, velk::Direction facing)
{
	return {{scene_settled,
				[area, tile, facing] {
					Area_Hooks_Ferrowyn *script = current_script();
					ASSERT_NE(script, nullptr);
					const Point<int> at = leader()->get_position();
					for (int d = 1; d <= 4; d++) {
						const Point<int> door = tile_beside(at, d);
						tav::gfx::Tilemap *map = current_area()->get_tilemap();
						if (map->is_solid(-1, door) || !script->get_scroll_zones(door).empty() ||
							script->get_fade_zone(door) != nullptr)
							continue;
						world::Area_Table table = script->get_table();
						world::Area_Exit exit;
						exit.position = door;
						exit.size = {1, 1};
						exit.area = area;
						exit.destinations = {tile, tile};
						exit.directions = {facing, facing};
						table.exits.push_back(exit);
						script->set_table(table);
						test::push_key(game_test::key_for(static_cast<velk::Direction>(d)));
						return;
					}
					FAIL() << "the leader cannot step anywhere";
				}},
		{[area] { return scene_settled() && in_area(area); }, [] {}}};
}

// Confirms every few ticks while a box is up; ready once none is and presses are back.
Beat boxes_read(std::vector<std::string> *seen = nullptr)
{
	return {[seen] {
				for (Dialogue_Step *box : dialogues())
					if (box->is_initialised()) {
						if (seen && (seen->empty() || seen->back() != box->get_text()))
							seen->push_back(box->get_text());
						if (game_test::ticks_run() % 8 == 0)
							test::push_key(SDLK_RETURN);
						return false;
					}
				return scene_settled();
			},
		[] {}};
}

class Village_GL : public game_test::Play_Window {
protected:
	// A new game with its opening played out and the Fiddler beaten.
	std::vector<Beat> new_game()
	{
		return {game_test::start_new_game(),
			{area_plays, [] { velk::globals->instance->set_milestone_complete(6, true); }}, close_boxes(),
			{[] { return scene_settled() && current_area()->find_entity("bran") == nullptr; }, [] {}}};
	}

	static void append(std::vector<Beat> &to, const std::vector<Beat> &more)
	{
		to.insert(to.end(), more.begin(), more.end());
	}

};

// Coming down the forest road, the leader's first step onto the greeting row brings the two
// north guards beside it; they talk in order and go back to their posts facing the road.
TEST_F(Village_GL, TheNorthGuardsMeetTheLeaderOnTheGreetingRowTalkAndGoBackToTheirPosts)
{
	const Point<int> row = table_place("riverside", "greeting_row");
	const Point<int> post1 = table_place("riverside", "soldier1");
	const Point<int> post2 = table_place("riverside", "soldier2");
	const struct {
		int column;
		Point<int> first, second; // where the guards stand while they talk
	} cases[] = {
		{20, {20, 3}, {21, 3}},
		{23, {23, 3}, {24, 3}},
		{25, {24, 3}, {25, 3}}, // the second guard's own column: they stand west of it
	};
	ASSERT_EQ(post2.x, 25);
	const std::vector<std::string> expected_lines = {text(1070), text(1072), text(1074), text(1076),
		text(1078) + "^" + text(1079)};
	struct Seen {
		Point<int> first{-1, -1}, second{-1, -1}, first_home{-1, -1}, second_home{-1, -1};
		velk::Direction first_facing = velk::DIRECTION_NONE, second_facing = velk::DIRECTION_NONE;
		std::vector<std::string> lines;
		bool greeted_once = false;
	};
	std::vector<Seen> seen(std::size(cases));
	std::vector<Beat> beats = new_game();
	for (size_t i = 0; i < std::size(cases); i++) {
		Seen &s = seen[i];
		const int column = cases[i].column;
		beats.push_back({scene_settled,
			[] { velk::globals->instance->set_milestone_complete(village::milestone_guards_greeted, false); }});
		append(beats, enter_through_door("riverside", {column, row.y - 1}, velk::DIRECTION_SOUTH));
		beats.push_back({scene_settled, [] { test::push_key(SDLK_DOWN); }});
		beats.push_back({[] { return showing(text(1070)); },
			[&s] {
				s.first = current_area()->find_entity("soldier1")->get_position();
				s.second = current_area()->find_entity("soldier2")->get_position();
			}});
		beats.push_back(boxes_read(&s.lines));
		beats.push_back({[post1, post2] {
							 velk::Map_Entity *s1 = current_area()->find_entity("soldier1");
							 velk::Map_Entity *s2 = current_area()->find_entity("soldier2");
							 return scene_settled() && s1->get_position() == post1 && s2->get_position() == post2 &&
									s1->get_offset().x == 0 && s1->get_offset().y == 0 && s2->get_offset().x == 0 &&
									s2->get_offset().y == 0;
						 },
			[&s] {
				velk::Map_Entity *s1 = current_area()->find_entity("soldier1");
				velk::Map_Entity *s2 = current_area()->find_entity("soldier2");
				s.first_home = s1->get_position();
				s.second_home = s2->get_position();
				s.first_facing = s1->get_direction();
				s.second_facing = s2->get_direction();
				// Up onto the row again: nothing more.
				test::push_key(SDLK_UP);
			}});
		beats.push_back(game_test::wait_ticks(60));
		beats.push_back({[] { return true; }, [&s] {
							 s.greeted_once = dialogues().empty() &&
											  velk::globals->instance->is_milestone_complete(
												  village::milestone_guards_greeted);
						 }});
	}
	const size_t expected = beats.size();
	ASSERT_EQ(game_test::run_beats(beats, 20000), expected) << "the greeting stopped early";
	for (size_t i = 0; i < std::size(cases); i++) {
		SCOPED_TRACE(cases[i].column);
		const Seen &s = seen[i];
		EXPECT_EQ(s.first, cases[i].first);
		EXPECT_EQ(s.second, cases[i].second);
		EXPECT_EQ(s.lines, expected_lines);
		EXPECT_EQ(s.first_home, post1);
		EXPECT_EQ(s.second_home, post2);
		EXPECT_EQ(s.first_facing, velk::DIRECTION_NORTH);
		EXPECT_EQ(s.second_facing, velk::DIRECTION_NORTH);
		EXPECT_TRUE(s.greeted_once) << "the greeting played again, or the milestone is not set";
	}
}

// Only the leader's step starts the greeting: another character completing a step on the row
// (a party follower, a guard) starts nothing.
TEST_F(Village_GL, NoOneButTheLeaderOnTheGreetingRowStartsIt)
{
	const Point<int> row = table_place("riverside", "greeting_row");
	bool started_scene = true;
	size_t systems_before = 0, systems_after = 0;
	std::vector<Beat> beats = new_game();
	append(beats, enter_through_door("riverside", {22, row.y + 3}, velk::DIRECTION_SOUTH));
	beats.push_back({scene_settled, [&] {
						 velk::Map_Entity *other = follower() ? follower() : current_area()->find_entity("soldier3");
						 ASSERT_NE(other, nullptr);
						 other->set_position({22, row.y});
						 systems_before = velk::globals->area_game->get_systems().size();
						 started_scene = current_script()->on_tile(other);
						 systems_after = velk::globals->area_game->get_systems().size();
					 }});
	const size_t expected = beats.size();
	ASSERT_EQ(game_test::run_beats(beats), expected);
	EXPECT_FALSE(started_scene);
	EXPECT_EQ(systems_after, systems_before);
	EXPECT_FALSE(velk::globals->instance->is_milestone_complete(village::milestone_guards_greeted));
}

// Until the mayor opens the road, every try of the gate is refused by the guards stepping into
// it; once it is open the leader walks through.
TEST_F(Village_GL, TheSouthGateRefusesTheLeaderEachTimeUntilTheRoadIsOpen)
{
	const Point<int> gate = table_place("riverside", "south_gate");
	const Point<int> post5 = table_place("riverside", "soldier5");
	const Point<int> post6 = table_place("riverside", "soldier6");
	std::vector<Point<int>> stopped_at, guards_in_gate;
	Point<int> through{-1, -1};
	std::vector<Beat> beats = new_game();
	append(beats, enter_through_door("riverside", {gate.x, gate.y - 1}, velk::DIRECTION_SOUTH));
	for (int attempt = 0; attempt < 2; attempt++) {
		beats.push_back({scene_settled, [] { test::push_key(SDLK_DOWN); }});
		beats.push_back({[] { return showing(text(1081)); },
			[&] {
				stopped_at.push_back(leader()->get_position());
				guards_in_gate.push_back(current_area()->find_entity("soldier5")->get_position());
				guards_in_gate.push_back(current_area()->find_entity("soldier6")->get_position());
			}});
		beats.push_back(boxes_read());
		beats.push_back({[&] {
							 return scene_settled() &&
									current_area()->find_entity("soldier5")->get_position() == post5 &&
									current_area()->find_entity("soldier6")->get_position() == post6;
						 },
			[] {}});
	}
	beats.push_back({scene_settled, [] {
						 velk::globals->instance->set_milestone_complete(village::milestone_south_road_open, true);
						 test::push_key(SDLK_DOWN);
					 }});
	beats.push_back({[&] { return scene_settled() && leader()->get_position().y == gate.y; },
		[&] { through = leader()->get_position(); }});
	const size_t expected = beats.size();
	ASSERT_EQ(game_test::run_beats(beats, 9000), expected) << "the gate scene stopped early";
	const Point<int> before_gate{gate.x, gate.y - 1};
	EXPECT_EQ(stopped_at, (std::vector<Point<int>>{before_gate, before_gate}));
	const Point<int> gate_east{gate.x + 1, gate.y};
	EXPECT_EQ(guards_in_gate, (std::vector<Point<int>>{gate, gate_east, gate, gate_east}));
	EXPECT_EQ(through, gate);
}

// Across the counter: the leader facing north two tiles below the innkeeper or a dealer starts
// the inn's free night at the bed or that dealer's shop with his wares; one tile off in any way,
// or facing elsewhere, does nothing.
TEST_F(Village_GL, TheCounterAnswersOnlyTheLeaderFacingNorthTwoTilesBelowInTheSameColumn)
{
	using Wares = std::vector<std::pair<int, int>>; // id, price
	const struct {
		const char *area;
		const char *who;
		int greeting;			  // 0 for the inn
		velk::Object_Type shop; // none for the inn
		Wares wares;
	} counters[] = {
		{"riverside_inn", "innkeep", 0, velk::OBJECT_NONE, {}},
		{"riverside_item_shop", "dealer", 1091, velk::OBJECT_ITEM, {{1, 10}, {2, 15}, {4, 50}, {3, 50}}},
		{"riverside_equipment_shop", "weapons_dealer", 1093, velk::OBJECT_WEAPON, {{1, 40}, {2, 50}, {3, 75}}},
		{"riverside_equipment_shop", "armour_dealer", 1095, velk::OBJECT_ARMOUR, {{1, 50}}},
	};
	const struct {
		int dx, dy;
		velk::Direction facing;
		bool answers;
	} cases[] = {
		{0, 2, velk::DIRECTION_NORTH, true},
		{0, 1, velk::DIRECTION_NORTH, false},
		{0, 3, velk::DIRECTION_NORTH, false},
		{1, 2, velk::DIRECTION_NORTH, false},
		{0, 2, velk::DIRECTION_EAST, false},
	};
	const world::Area_Table village_table =
		world::parse_area_table(tav::util::load_text("misc/world/riverside.area"));
	struct Result {
		bool answered = false;
		int price = -1;
		Point<int> bed{-1, -1};
		std::string greeting;
		velk::Object_Type shop = velk::OBJECT_NONE;
		Wares wares;
	};
	std::vector<std::vector<Result>> results(std::size(counters));
	std::vector<Beat> beats = new_game();
	for (size_t k = 0; k < std::size(counters); k++) {
		const auto &counter = counters[k];
		Point<int> arrival{-1, -1};
		for (const world::Area_Exit &exit : village_table.exits)
			if (exit.area == counter.area)
				arrival = exit.destinations.front();
		if (k == 0 || std::string(counters[k - 1].area) != counter.area)
			append(beats, enter_through_door(counter.area, arrival, velk::DIRECTION_NORTH));
		std::vector<Result> &into = results[k];
		beats.push_back({scene_settled, [&counter, &into, &cases] {
							 velk::Map_Entity *across = current_area()->find_entity(counter.who);
							 ASSERT_NE(across, nullptr);
							 auto &systems = velk::globals->area_game->get_systems();
							 for (const auto &c : cases) {
								 const Point<int> at = across->get_position();
								 place_leader({at.x + c.dx, at.y + c.dy}, c.facing);
								 const size_t before = systems.size();
								 Result r;
								 r.answered = current_script()->activate_with(leader());
								 if (systems.size() == before + 1) {
									 velk::System *scene = systems.back();
									 for (velk::Task *task : scene->get_tasks())
										 for (velk::Step *step : task->get_steps()) {
											 if (auto *inn = dynamic_cast<Inn_Step *>(step)) {
												 r.price = inn->get_price();
												 r.bed = inn->get_bed();
											 }
											 if (auto *box = dynamic_cast<Dialogue_Step *>(step))
												 r.greeting = box->get_text();
											 if (auto *shop = dynamic_cast<velk::Shop_Step *>(step)) {
												 r.shop = shop->get_type();
												 for (const velk::Object &ware : shop->get_goods())
													 r.wares.push_back({ware.id, ware.quantity});
											 }
										 }
									 // The innkeeper's reset waits for the night; tell it, so its record is freed.
									 if (counter.shop == velk::OBJECT_NONE)
										 scene->get_tasks().front()->get_steps().front()->done_signal(nullptr);
									 velk::globals->area_game->remove_system(scene);
									 delete scene;
								 }
								 into.push_back(r);
							 }
							 // Back on the floor before the counter, free to walk on.
							 const Point<int> at = across->get_position();
							 place_leader({at.x, at.y + 3}, velk::DIRECTION_SOUTH);
						 }});
	}
	const size_t expected = beats.size();
	ASSERT_EQ(game_test::run_beats(beats, 9000), expected) << "the walk stopped early";
	for (size_t k = 0; k < std::size(counters); k++) {
		SCOPED_TRACE(counters[k].who);
		ASSERT_EQ(results[k].size(), std::size(cases));
		for (size_t i = 0; i < std::size(cases); i++) {
			SCOPED_TRACE(i);
			const Result &r = results[k][i];
			EXPECT_EQ(r.answered, cases[i].answers);
			if (!cases[i].answers) {
				EXPECT_EQ(r.price, -1);
				EXPECT_TRUE(r.greeting.empty());
				continue;
			}
			if (counters[k].shop == velk::OBJECT_NONE) {
				EXPECT_EQ(r.price, 0) << "the village inn is free";
				EXPECT_EQ(r.bed, table_place("riverside_inn", "bed"));
			}
			else {
				EXPECT_EQ(r.greeting, text(counters[k].greeting));
				EXPECT_EQ(r.shop, counters[k].shop);
				EXPECT_EQ(r.wares, counters[k].wares);
			}
		}
	}
}

// Walks through the door north of the tile into the area behind it.
std::vector<Beat> walk_in_north(Point<int> before_door, const std::string &area)
{
	return {{scene_settled,
				[before_door] {
					place_leader(before_door, velk::DIRECTION_NORTH);
					test::push_key(SDLK_UP);
				}},
		{[area] { return scene_settled() && in_area(area); }, [] {}}};
}

// From the village, into the inn by its door; the innkeeper across the counter offers a free
// night: the party walks to the beds and sleeps, healed, with no gold taken, and the offer to save
// follows.
TEST_F(Village_GL, ANightAtTheVillageInnIsFreeAndHealsThePartyInTheWestBed)
{
	const Point<int> inn_door = table_place("riverside", "inn_door");
	int gold_before = -1, gold_after = -1;
	std::vector<int> hp_after;
	Point<int> woke_at{-1, -1}; // where the leader lies
	bool asked = false, offered_save = false;
	int tries = 0;
	std::vector<Beat> beats = new_game();
	append(beats, enter_through_door("riverside", {inn_door.x, inn_door.y + 2}, velk::DIRECTION_NORTH));
	beats.push_back({scene_settled, [&] {
						 velk::globals->instance->gold = 37;
						 gold_before = velk::globals->instance->gold;
						 for (velk::Player_Stats &member : velk::globals->instance->players)
							 member.base.hp = 1;
					 }});
	append(beats, walk_in_north({inn_door.x, inn_door.y + 1}, "riverside_inn"));
	// Line up with the pacing innkeeper and ask; again if he stepped away before the press.
	beats.push_back({[&] {
						 if (top<Positioned_Multiple_Choice_GUI>() != nullptr)
							 return true;
						 if (!dialogues().empty()) {
							 if (game_test::ticks_run() % 8 == 0)
								 test::push_key(SDLK_RETURN);
							 return false;
						 }
						 velk::Map_Entity *keeper = current_area()->find_entity("innkeep");
						 if (game_test::ticks_run() % 20 == 0 && scene_settled() && keeper->get_offset().x == 0) {
							 const Point<int> at = keeper->get_position();
							 place_leader({at.x, at.y + 2}, velk::DIRECTION_NORTH);
							 test::push_key(SDLK_RETURN);
							 tries++;
						 }
						 return false;
					 },
		[&] {
			asked = true;
			test::push_key(SDLK_RETURN); // yes
		}});
	beats.push_back({[] { return top<Positioned_Multiple_Choice_GUI>() == nullptr; }, [] {}});
	// The innkeeper's good night; the party walks to bed, sleeps and is healed, and in the dark
	// the offer to save shows.
	beats.push_back({[] {
						 if (!dialogues().empty() && game_test::ticks_run() % 8 == 0)
							 test::push_key(SDLK_RETURN);
						 return top<Positioned_Multiple_Choice_GUI>() != nullptr;
					 },
		[] {}});
	beats.push_back({[] { return top<Positioned_Multiple_Choice_GUI>() != nullptr; },
		[&] {
			offered_save = true;
			gold_after = velk::globals->instance->gold;
			for (const velk::Player_Stats &member : velk::globals->instance->players)
				hp_after.push_back(member.base.hp);
			woke_at = leader()->get_position();
		}});
	const size_t expected = beats.size();
	ASSERT_EQ(game_test::run_beats(beats, 12000), expected) << "the night stopped early";
	EXPECT_TRUE(asked);
	EXPECT_TRUE(offered_save);
	EXPECT_EQ(gold_after, gold_before) << "the village inn is free";
	ASSERT_FALSE(hp_after.empty());
	for (size_t i = 0; i < hp_after.size(); i++)
		EXPECT_EQ(hp_after[i], velk::globals->instance->players[i].base.fixed.max_hp);
	EXPECT_EQ(woke_at, table_place("riverside_inn", "bed_leader")) << "the leader sleeps in the west bed";
}

// From the village, into the item shop by its door; across the counter the dealer greets and
// opens his buy page with his wares in their order.
TEST_F(Village_GL, TheItemShopDealerGreetsAndOpensHisWares)
{
	const Point<int> shop_door = table_place("riverside", "item_shop_door");
	const Point<int> counter = table_place("riverside_item_shop", "dealer_counter");
	std::string greeting;
	velk::Object_Type shop_type = velk::OBJECT_NONE;
	bool buying = false;
	std::vector<std::string> rows;
	auto page = [] { return top<Shop_GUI>() != nullptr && !top<Shop_GUI>()->change_pending(); };
	std::vector<Beat> beats = new_game();
	append(beats, enter_through_door("riverside", {shop_door.x, shop_door.y + 2}, velk::DIRECTION_NORTH));
	append(beats, walk_in_north({shop_door.x, shop_door.y + 1}, "riverside_item_shop"));
	beats.push_back({scene_settled, [&] {
						 place_leader(counter, velk::DIRECTION_NORTH);
						 test::push_key(SDLK_RETURN);
					 }});
	beats.push_back({[] {
						 for (Dialogue_Step *box : dialogues())
							 return box->is_initialised();
						 return false;
					 },
		[&] { greeting = dialogues().front()->get_text(); }});
	// The greeting is read to its end (no key more, or it would reach the shop's list).
	beats.push_back({[] {
						 for (Dialogue_Step *box : dialogues())
							 if (!box->is_done()) {
								 if (game_test::ticks_run() % 8 == 0)
									 test::push_key(SDLK_RETURN);
								 return false;
							 }
						 return true;
					 },
		[] {}});
	beats.push_back({page, [&] {
						 shop_type = top<Shop_GUI>()->get_type();
						 buying = top<Shop_GUI>()->is_buying();
						 rows = top<Shop_GUI>()->get_list()->get_items();
						 test::push_key(SDLK_ESCAPE);
					 }});
	beats.push_back({scene_settled, [] {}});
	const size_t expected = beats.size();
	ASSERT_EQ(game_test::run_beats(beats, 9000), expected) << "the visit stopped early";
	EXPECT_EQ(greeting, text(1091));
	EXPECT_EQ(shop_type, velk::OBJECT_ITEM);
	EXPECT_TRUE(buying);
	EXPECT_EQ(rows, (std::vector<std::string>{"Potion", "Cure", "Elixir", "Holy Water"}));
}

} // namespace

namespace {

// The woodsman's answer for the rings the party holds: a line for none and for one; for both he
// takes them and gives two scrolls, once; after that only his thanks. (The scroll help was given
// before, so it does not ask.)
TEST_F(Village_GL, TheWoodsmanTradesBothRingsForTwoScrollsOnce)
{
	auto object = [](velk::Object_Type type, int id) {
		return velk::globals->object_interface->make_object(type, id, 1);
	};
	auto held = [object](velk::Object_Type type, int id) {
		return velk::globals->instance->inventory.find(object(type, id)) >= 0;
	};
	const struct {
		const char *what;
		bool ring1, ring2;
		std::string first_box;
		bool traded;
	} cases[] = {
		{"no ring", false, false, text(1097) + "^" + text(1098), false},
		{"the first son's ring", true, false, text(1100) + "^" + text(1101), false},
		{"the second son's ring", false, true, text(1100) + "^" + text(1101), false},
		{"both rings", true, true, text(1103) + "^" + text(1104) + "^" + text(1105) + "^" + text(1106), true},
		{"both rings again, after the trade", true, true, text(1109), false},
	};
	struct Seen {
		std::string first_box;
		bool milestone = false, ring1 = false, ring2 = false, heal_scroll = false, fire_scroll = false;
	};
	std::vector<Seen> seen(std::size(cases));
	const Point<int> door = table_place("riverside", "woodsman_door");
	std::vector<Beat> beats = new_game();
	beats.push_back({scene_settled, [] { velk::globals->instance->set_milestone_complete(27, true); }});
	append(beats, enter_through_door("riverside", {door.x, door.y + 2}, velk::DIRECTION_NORTH));
	append(beats, walk_in_north({door.x, door.y + 1}, "lumberjacks_dads"));
	for (size_t i = 0; i < std::size(cases); i++) {
		const auto &c = cases[i];
		Seen &s = seen[i];
		beats.push_back({scene_settled, [&c, object, held] {
							 velk::Inventory &bag = velk::globals->instance->inventory;
							 for (int ring : {1, 2}) {
								 const bool want = ring == 1 ? c.ring1 : c.ring2;
								 const int slot = bag.find(object(velk::OBJECT_SPECIAL, ring));
								 if (want && slot < 0)
									 bag.add(object(velk::OBJECT_SPECIAL, ring));
								 if (!want && slot >= 0)
									 bag.remove(slot, 1);
							 }
							 ASSERT_EQ(held(velk::OBJECT_SPECIAL, 1), c.ring1);
							 ASSERT_EQ(held(velk::OBJECT_SPECIAL, 2), c.ring2);
							 // Talking to him, from wherever he has wandered to.
							 velk::Map_Entity *dad = current_area()->find_entity("dad");
							 ASSERT_NE(dad, nullptr);
							 EXPECT_FALSE(current_script()->activate(leader(), dad));
						 }});
		beats.push_back({[] {
							 for (Dialogue_Step *box : dialogues())
								 if (box->is_initialised())
									 return true;
							 return false;
						 },
			[&s] {
				for (Dialogue_Step *box : dialogues())
					if (box->is_initialised()) {
						s.first_box = box->get_text();
						break;
					}
			}});
		beats.push_back(boxes_read());
		beats.push_back({scene_settled, [&s, held] {
							 s.milestone =
								 velk::globals->instance->is_milestone_complete(village::milestone_rings_returned);
							 s.ring1 = held(velk::OBJECT_SPECIAL, 1);
							 s.ring2 = held(velk::OBJECT_SPECIAL, 2);
							 s.heal_scroll = held(velk::OBJECT_ITEM, 6);
							 s.fire_scroll = held(velk::OBJECT_ITEM, 5);
						 }});
	}
	const size_t expected = beats.size();
	ASSERT_EQ(game_test::run_beats(beats, 12000), expected) << "the talks stopped early";
	for (size_t i = 0; i < std::size(cases); i++) {
		SCOPED_TRACE(cases[i].what);
		const Seen &s = seen[i];
		EXPECT_EQ(s.first_box, cases[i].first_box);
		const bool traded_by_now = i >= 3;
		EXPECT_EQ(s.milestone, traded_by_now);
		EXPECT_EQ(s.heal_scroll, traded_by_now);
		EXPECT_EQ(s.fire_scroll, traded_by_now);
		if (cases[i].traded) {
			EXPECT_FALSE(s.ring1) << "he keeps the rings";
			EXPECT_FALSE(s.ring2);
		}
		else {
			EXPECT_EQ(s.ring1, cases[i].ring1) << "nothing is taken";
			EXPECT_EQ(s.ring2, cases[i].ring2);
		}
	}
}

} // namespace

namespace {

// The captain's house: he paces at home until he has left for his ship, and then he is gone
// also from the stored house; upstairs the leader reads the chart only facing it from its spot.
TEST_F(Village_GL, TheCaptainLeavesHisHouseForGoodAndHisChartIsReadFromItsSpot)
{
	const Point<int> door = table_place("riverside", "captains_door");
	const Point<int> stairs_up = table_place("captains1", "stairs_up");
	const Point<int> chart_spot = table_place("captains2", "chart_spot");
	bool captain_home = false, captain_back = true, read_again = true;
	std::string chart_box, sideways_box = "none looked";
	std::vector<Beat> beats = new_game();
	append(beats, enter_through_door("riverside", {door.x, door.y + 2}, velk::DIRECTION_NORTH));
	append(beats, walk_in_north({door.x, door.y + 1}, "captains1"));
	beats.push_back({scene_settled, [&] {
						 captain_home = current_area()->find_entity("Captain") != nullptr;
						 velk::globals->instance->set_milestone_complete(village::milestone_captain_sailed, true);
					 }});
	append(beats, walk_in_north({stairs_up.x, stairs_up.y + 1}, "captains2"));
	beats.push_back({scene_settled, [&] {
						 place_leader(chart_spot, velk::DIRECTION_EAST);
						 test::push_key(SDLK_RETURN);
					 }});
	beats.push_back(game_test::wait_ticks(30));
	beats.push_back({[] { return true; }, [&] {
						 sideways_box = dialogues().empty() ? "" : dialogues().front()->get_text();
						 place_leader(chart_spot, velk::DIRECTION_NORTH);
						 test::push_key(SDLK_RETURN);
					 }});
	beats.push_back({[] { return !dialogues().empty() && dialogues().front()->is_initialised(); },
		[&] { chart_box = dialogues().front()->get_text(); }});
	beats.push_back({[] {
						 for (Dialogue_Step *box : dialogues())
							 if (!box->is_done()) {
								 if (game_test::ticks_run() % 8 == 0)
									 test::push_key(SDLK_RETURN);
								 return false;
							 }
						 return true;
					 },
		[] {}});
	beats.push_back(game_test::wait_ticks(60));
	beats.push_back({[] { return true; }, [&] { read_again = !dialogues().empty(); }});
	beats.push_back({scene_settled, [] {}});
	// Down the stairs again: the stored ground floor comes back without him.
	append(beats, enter_through_door("captains1", stairs_up, velk::DIRECTION_SOUTH));
	beats.push_back({scene_settled, [&] { captain_back = current_area()->find_entity("Captain") != nullptr; }});
	const size_t expected = beats.size();
	ASSERT_EQ(game_test::run_beats(beats, 9000), expected) << "the visit stopped early";
	EXPECT_TRUE(captain_home);
	EXPECT_EQ(sideways_box, "") << "facing away from the chart reads nothing";
	EXPECT_EQ(chart_box, text(1726));
	EXPECT_FALSE(captain_back) << "the captain is still at home after leaving for his ship";
	EXPECT_FALSE(read_again) << "closing the chart's text opened it again";
}

} // namespace

namespace {

// The village's scenes as a player meets them, each from a story standing just before it, and the milestones
// each leaves set (the story's chain rests on them): the north guards' greeting once, the woodsman's trade
// once; the gate's refusal and his other answers set none.
TEST_F(Village_GL, EachSceneOfTheVillageLeavesItsMilestonesSet)
{
	const Point<int> row = table_place("riverside", "greeting_row");
	const Point<int> gate = table_place("riverside", "south_gate");
	const Point<int> door = table_place("riverside", "woodsman_door");
	auto step_down_onto = [](Point<int> tile) {
		return Beat{scene_settled, [tile] {
						place_leader({tile.x, tile.y - 1}, velk::DIRECTION_SOUTH);
						test::push_key(SDLK_DOWN);
					}};
	};
	// The party holds these of the two sons' rings, then talks to the woodsman wherever he has wandered.
	auto talk_to_woodsman = [](std::vector<int> rings) {
		return std::vector<Beat>{{scene_settled,
									 [rings] {
										 velk::Inventory &bag = velk::globals->instance->inventory;
										 for (int ring : rings)
											 bag.add(velk::globals->object_interface->make_object(
												 velk::OBJECT_SPECIAL, ring, 1));
										 velk::Map_Entity *dad = current_area()->find_entity("dad");
										 ASSERT_NE(dad, nullptr);
										 current_script()->activate(leader(), dad);
									 }},
			{[] { return !dialogues().empty(); }, [] {}}, boxes_read()};
	};
	auto join = [](std::vector<Beat> first, const std::vector<Beat> &more) {
		first.insert(first.end(), more.begin(), more.end());
		return first;
	};
	std::vector<game_test::Milestone_Scene> scenes;
	scenes.push_back({"the first step onto the greeting row", {},
		join(enter_through_door("riverside", {22, row.y - 1}, velk::DIRECTION_SOUTH),
			{step_down_onto({22, row.y}), {[] { return showing(text(1070)); }, [] {}}, boxes_read()}),
		{12}});
	scenes.push_back({"the greeting row again", {},
		{step_down_onto({23, row.y}), game_test::wait_ticks(60), boxes_read()}, {}});
	scenes.push_back({"the south gate while the road is shut", {},
		{step_down_onto(gate), {[] { return showing(text(1081)); }, [] {}}, boxes_read()}, {}});
	// Scrolls were explained at a dealer before: his gift asks nothing more.
	scenes.push_back({"the woodsman asked with no ring", {27},
		join(walk_in_north({door.x, door.y + 1}, "lumberjacks_dads"), talk_to_woodsman({})), {}});
	scenes.push_back({"the woodsman given one ring", {}, talk_to_woodsman({1}), {}});
	scenes.push_back({"the woodsman given both rings", {}, talk_to_woodsman({2}), {13}});
	scenes.push_back({"the woodsman after the trade", {}, talk_to_woodsman({}), {}});
	game_test::run_milestone_table("the village", new_game(), scenes, 20000, scene_settled);
}

} // namespace
