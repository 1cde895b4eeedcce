// A shop in the whole engine with the game's globals and data, opened from the area by a script's
// shop step: buying with the number chooser and the confirmation, a ware the party cannot pay for,
// selling on the other page, an equipped weapon sold and taken off, the attack comparison, and
// back closing the shop so the area goes on. Keys go through SDL's queue; the game clock is the
// test's and moves one logic tick per loop iteration.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "area_beats.h"
#include "core/globals.h"
#include "menu/menu_window.h"
#include "area_play.h"
#include "harness_map.h"
#include "menus/battle_lists.h"
#include "menus/dialogs.h"
#include "menus/shop.h"
#include "menus/widgets/quantity_list.h"
#include "menus/widgets/slider.h"
#include "menus/widgets/widget.h"
#include "probe_step.h"
#include "sprock/sprock.h"
#include "table_ids.h"
#include "velk/area_game.h"
#include "velk/instance.h"
#include "velk/main.h"
#include "velk/main_loop.h"
#include "velk/shop_step.h"
#include "velk/stats.h"

namespace {

using game_test::area_plays;
using game_test::axe;
using game_test::Beat;
using game_test::count_of;
using game_test::elixir;
using game_test::potion;
using game_test::short_sword;
using game_test::top;

// A shop page is on top, with no slide or swap running.
bool page_settled()
{
	Shop_GUI *page = top<Shop_GUI>();
	return page != nullptr && !page->change_pending();
}

// The text of the first label in the widget's tree, depth first ("" when there is none).
std::string first_label_text(WULX_Widget *widget)
{
	if (widget == nullptr)
		return "";
	if (auto *label = dynamic_cast<Widget_Label *>(widget))
		return label->get_text();
	for (WULX_Widget *child : widget->get_children()) {
		std::string text = first_label_text(child);
		if (!text.empty())
			return text;
	}
	return "";
}

class Shop_GL : public game_test::Play_Window {
protected:
	// Starts a new game from the title, lets ready() set the party up, then runs the beats in
	// order, each once it is ready and a few ticks after the one before. The number of beats run.
	size_t run(std::vector<Beat> beats, std::function<void()> ready)
	{
		const Beat new_game = game_test::start_new_game();
		std::vector<Beat> all;
		all.push_back({new_game.ready, [&] {
						   new_game.act();
						   velk::Globals::Instance &inst = *velk::globals->instance;
						   inst.inventory = velk::Inventory();
						   inst.gold = 0;
						   ready();
					   }});
		all.push_back({area_plays, [] {}});
		all.insert(all.end(), beats.begin(), beats.end());
		const size_t done = menu_test::run_in_order(all, 8000);
		return done < 2 ? 0 : done - 2;
	}

	// Opens the shop the way an area script does: a shop step in a script of the area game.
	static Beat open_shop(velk::Object_Type type, std::vector<std::pair<int, int>> wares)
	{
		return {area_plays, [type, wares] {
					std::vector<velk::Object> goods;
					for (auto [id, price] : wares)
						goods.push_back(make_ware(type, id, price));
					test::add_script(velk::globals->area_game, [type, goods](velk::Task *task) {
						return std::vector<velk::Step *>{new velk::Shop_Step(type, goods, task)};
					});
				}};
	}
	static Beat press(SDL_Keycode key, std::function<bool()> when = page_settled)
	{
		return {std::move(when), [key] { test::push_key(key); }};
	}
	static Beat on_page(std::function<void(Shop_GUI *)> look)
	{
		return {page_settled, [look] { look(top<Shop_GUI>()); }};
	}
	// The action on the selected row, then on the number chooser: right until it stops (the most it offers, recorded as
	// the number of stops), back left to n, then OK, then yes on the confirmation.
	static std::vector<Beat> choose_and_confirm(int n, int *stops_seen, std::string *question = nullptr)
	{
		auto chooser = [] { return top<Get_Number_GUI>() != nullptr; };
		std::vector<Beat> beats = {press(SDLK_RETURN)};
		for (int i = 0; i < 6; i++)
			beats.push_back(press(SDLK_RIGHT, chooser));
		beats.push_back({chooser, [n, stops_seen] {
							 const int most = top<Get_Number_GUI>()->get_slider()->get_value();
							 *stops_seen = most + 1;
							 for (int i = most; i > n; i--)
								 test::push_key(SDLK_LEFT);
						 }});
		beats.push_back(press(SDLK_DOWN, chooser));
		beats.push_back(press(SDLK_RETURN, chooser));
		beats.push_back({[] { return top<Yes_No_GUI>() != nullptr; }, [question] {
							 if (question)
								 *question = first_label_text(top<Yes_No_GUI>()->get_window());
							 test::push_key(SDLK_RETURN);
						 }});
		return beats;
	}
};

void append(std::vector<Beat> &to, const std::vector<Beat> &beats)
{
	to.insert(to.end(), beats.begin(), beats.end());
}

} // namespace

TEST_F(Shop_GL, BuyOneSellOneAndAWareTooDearStaysDisabled)
{
	struct Seen {
		bool buying = false;
		std::string name, gold;
		std::vector<bool> disabled;
		int rows = -1;
		bool empty_label = false;
	};
	Seen opened, after_buy, sell_page, after_sell;
	auto look = [](Seen &into) {
		return on_page([&into](Shop_GUI *page) {
			into.buying = page->is_buying();
			into.name = page->page_name();
			into.gold = page->get_gold_label()->get_text();
			if (Widget_Quantity_List *list = page->get_list()) {
				into.rows = list->get_size();
				for (int r = 0; r < list->get_size(); r++)
					into.disabled.push_back(list->is_disabled(r));
			}
			into.empty_label = page->get_empty_label() != nullptr;
		});
	};
	int buy_stops = -1, sell_stops = -1;
	int potions_after_buy = -1, potions_after_sell = -1, gold_after_buy = -1, gold_after_sell = -1;
	bool chooser_on_disabled = true, closed = false;

	std::vector<Beat> beats = {open_shop(velk::OBJECT_ITEM, {{potion, 3}, {elixir, 50}}), look(opened)};
	append(beats, choose_and_confirm(1, &buy_stops));
	append(beats, {
		look(after_buy),
		{page_settled, [&] {
			 potions_after_buy = count_of(velk::OBJECT_ITEM, potion);
			 gold_after_buy = velk::globals->instance->gold;
		 }},
		// The dear elixir: the action on its row opens no chooser.
		press(SDLK_DOWN),
		press(SDLK_RETURN),
		{[] { return true; }, [] {}},
		{[] { return true; }, [&] { chooser_on_disabled = top<Get_Number_GUI>() != nullptr; }},
		// Its description may show instead: close it.
		{[] { return true; }, [] {
			 if (!page_settled())
				 test::push_key(SDLK_ESCAPE);
		 }},
		press(SDLK_RIGHT),
		look(sell_page),
	});
	append(beats, choose_and_confirm(1, &sell_stops));
	append(beats, {
		look(after_sell),
		{page_settled, [&] {
			 potions_after_sell = count_of(velk::OBJECT_ITEM, potion);
			 gold_after_sell = velk::globals->instance->gold;
		 }},
		press(SDLK_ESCAPE),
		{area_plays, [&] { closed = true; }},
	});
	const size_t ran = run(beats, [] { velk::globals->instance->gold = 10; });
	ASSERT_EQ(ran, beats.size()) << "the script stopped early";

	EXPECT_TRUE(opened.buying);
	EXPECT_EQ(opened.name, "BUY");
	EXPECT_EQ(opened.gold, "10");
	EXPECT_EQ(opened.disabled, (std::vector<bool>{false, true}));
	EXPECT_EQ(buy_stops, 4) << "10 gold at 3 each: 0 to 3";
	EXPECT_EQ(potions_after_buy, 1);
	EXPECT_EQ(gold_after_buy, 7);
	EXPECT_EQ(after_buy.gold, "7");
	EXPECT_FALSE(chooser_on_disabled);

	EXPECT_FALSE(sell_page.buying);
	EXPECT_EQ(sell_page.name, "SELL");
	EXPECT_EQ(sell_page.rows, 1);
	EXPECT_EQ(sell_stops, 2) << "one potion held: 0 or 1";
	EXPECT_EQ(potions_after_sell, 0);
	EXPECT_EQ(gold_after_sell, 12) << "a potion sells for 5";
	EXPECT_EQ(after_sell.gold, "12");
	EXPECT_TRUE(after_sell.empty_label) << "nothing left to sell";
	EXPECT_EQ(after_sell.rows, -1);
	EXPECT_TRUE(closed);
}

// Several at once: the chooser's count is what the party pays, receives and is paid. The elixir priced at all the
// party's gold can be bought until the potions are paid for.
TEST_F(Shop_GL, BuyThreeSellTwoMovesThreeTimesThePriceAndTheCountIntoTheBag)
{
	std::vector<bool> opened_disabled, after_buy_disabled;
	std::string gold_after_buy_label, gold_after_sell_label;
	int buy_stops = -1, sell_stops = -1;
	std::string buy_question, sell_question;
	int potions_after_buy = -1, potions_after_sell = -1, gold_after_buy = -1, gold_after_sell = -1;
	auto disabled_rows = [](std::vector<bool> &into) {
		return on_page([&into](Shop_GUI *page) {
			if (Widget_Quantity_List *list = page->get_list())
				for (int r = 0; r < list->get_size(); r++)
					into.push_back(list->is_disabled(r));
		});
	};
	auto count = [](int &potions, int &gold, std::string &label) {
		return on_page([&potions, &gold, &label](Shop_GUI *page) {
			potions = count_of(velk::OBJECT_ITEM, potion);
			gold = velk::globals->instance->gold;
			label = page->get_gold_label()->get_text();
		});
	};

	std::vector<Beat> beats = {open_shop(velk::OBJECT_ITEM, {{potion, 3}, {elixir, 20}}), disabled_rows(opened_disabled)};
	append(beats, choose_and_confirm(3, &buy_stops, &buy_question));
	append(beats, {count(potions_after_buy, gold_after_buy, gold_after_buy_label), disabled_rows(after_buy_disabled),
					  press(SDLK_RIGHT)});
	append(beats, choose_and_confirm(2, &sell_stops, &sell_question));
	append(beats, {count(potions_after_sell, gold_after_sell, gold_after_sell_label)});
	const size_t ran = run(beats, [] { velk::globals->instance->gold = 20; });
	ASSERT_EQ(ran, beats.size()) << "the script stopped early";

	EXPECT_EQ(opened_disabled, (std::vector<bool>{false, false})) << "an elixir for all 20 gold is affordable";
	EXPECT_EQ(buy_stops, 7) << "20 gold at 3 each: 0 to 6";
	EXPECT_EQ(buy_question, "Buy 3 for 9 gold?");
	EXPECT_EQ(potions_after_buy, 3);
	EXPECT_EQ(gold_after_buy, 11);
	EXPECT_EQ(gold_after_buy_label, "11");
	EXPECT_EQ(after_buy_disabled, (std::vector<bool>{false, true}));
	EXPECT_EQ(sell_stops, 4) << "three potions held: 0 to 3";
	EXPECT_EQ(sell_question, "Sell 2 for 10 gold?");
	EXPECT_EQ(potions_after_sell, 1);
	EXPECT_EQ(gold_after_sell, 21) << "two potions sell for 5 each";
	EXPECT_EQ(gold_after_sell_label, "21");
}

TEST_F(Shop_GL, SellingTheEquippedAxeTakesItOffAndTheBuyPageComparesAttack)
{
	std::string comparison_sword, comparison_axe, weapon_caption_value;
	int weapon_after = -1, gold_after = -1, axes_after = -1;
	bool highlighted = false;
	int stops = -1;
	std::vector<Beat> beats = {
		open_shop(velk::OBJECT_WEAPON, {{short_sword, 30}, {axe, 25}}),
		{page_settled, [] {}}, // the page has run a tick
		// Base attack 10 with the axe (5) equipped: 15; the short sword (7) would make 17.
		on_page([&](Shop_GUI *page) {
			comparison_sword = page->get_value2_label()->get_text();
			weapon_caption_value = page->get_value1_label()->get_text();
		}),
		press(SDLK_DOWN),
		{[] { return true; }, [] {}},
		on_page([&](Shop_GUI *page) { comparison_axe = page->get_value2_label()->get_text(); }),
		press(SDLK_RIGHT),
		on_page([&](Shop_GUI *page) {
			Widget_Quantity_List *list = page->get_list();
			highlighted = list != nullptr && list->get_size() == 1 && list->is_highlighted(0);
		}),
	};
	append(beats, choose_and_confirm(1, &stops));
	append(beats, {
		{page_settled, [&] {
			 weapon_after = velk::globals->instance->players.at(0).weapon.id;
			 gold_after = velk::globals->instance->gold;
			 axes_after = count_of(velk::OBJECT_WEAPON, axe);
		 }},
		press(SDLK_ESCAPE),
		{area_plays, [] {}},
	});
	const size_t ran = run(beats, [] {
		velk::Globals::Instance &inst = *velk::globals->instance;
		inst.gold = 100;
		velk::Player_Stats &wren = inst.players.at(0);
		wren.base.fixed.attack = 10;
		wren.weapon = velk::Weapon_Stats(axe);
		wren.armour = velk::Armour_Stats();
		inst.inventory.add(velk::globals->object_interface->make_object(velk::OBJECT_WEAPON, axe, 1));
	});
	ASSERT_EQ(ran, beats.size()) << "the script stopped early";
	EXPECT_EQ(weapon_caption_value, "Axe");
	EXPECT_EQ(comparison_sword, "15 → |0d17");
	EXPECT_EQ(comparison_axe, "15 → 15");
	EXPECT_TRUE(highlighted) << "the equipped axe's row is highlighted";
	EXPECT_EQ(stops, 2);
	EXPECT_EQ(axes_after, 0);
	EXPECT_EQ(weapon_after, 0) << "the sold axe was taken off";
	EXPECT_EQ(gold_after, 120) << "an axe sells for 20";
}

TEST_F(Shop_GL, SwapKeyShowsTheOtherMemberOnlyWithTwo)
{
	std::vector<int> characters;
	auto record = on_page([&](Shop_GUI *page) { characters.push_back(page->get_character()); });
	std::vector<Beat> beats = {
		open_shop(velk::OBJECT_ARMOUR, {{1, 25}}),
		record,
		press(SDLK_COMMA),
		{[] { return true; }, [] {}},
		record,
		press(SDLK_ESCAPE),
		{area_plays, [] {
			 velk::Player_Stats brann = velk::globals->instance->players.at(0);
			 brann.name = "Brann";
			 brann.base.set_name("Brann");
			 velk::globals->instance->players.push_back(brann);
		 }},
		open_shop(velk::OBJECT_ARMOUR, {{1, 25}}),
		press(SDLK_COMMA),
		{[] { return true; }, [] {}},
		record,
		press(SDLK_COMMA),
		{[] { return true; }, [] {}},
		record,
		press(SDLK_ESCAPE),
		{area_plays, [] {}},
	};
	const size_t ran = run(beats, [] {});
	ASSERT_EQ(ran, beats.size()) << "the script stopped early";
	EXPECT_EQ(characters, (std::vector<int>{0, 0, 1, 0}));
}
