// The shop's rules over gold, bags and parties: which wares can be bought and how many, what a
// sale pays and takes away, what the pages list and the weapon and armour comparison.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/items.h"
#include "menus/menu/page_rows.h"
#include "menus/shop_rules.h"
#include "table_ids.h"
#include "velk/inventory.h"
#include "velk/stats.h"
#include "velk_fixture.h"

namespace {

using game_test::axe;
using game_test::chain_mail;
using game_test::cure;
using game_test::fire_scroll;
using game_test::helmet;
using game_test::potion;
using game_test::ring;
using game_test::short_sword;
using velk::Object;
using velk::OBJECT_ARMOUR;
using velk::OBJECT_ITEM;
using velk::OBJECT_SPECIAL;
using velk::OBJECT_WEAPON;

// Engine fixture for the shop rules: each test gets a fresh engine whose object interface builds
// the objects, wares and bags the cases use.
class Shop_Rules : public velk_test::Engine_Test {
protected:
	void SetUp() override
	{
		Engine_Test::SetUp();
		// object() and ware() build everything through g().object_interface, so it is set before
		// any test body runs.
		g().object_interface = std::make_unique<Ferrowyn_Object_Interface>();
	}

	Object object(velk::Object_Type type, int id, int quantity)
	{
		return g().object_interface->make_object(type, id, quantity);
	}
	// A ware: the object with its price in the quantity field.
	Object ware(velk::Object_Type type, int id, int price) { return object(type, id, price); }
	// A bag with these objects in slots 0, 1, ...
	velk::Inventory bag(const std::vector<Object> &objects)
	{
		// Slots past objects.size() keep a default Object, so a bag of two objects has every later
		// slot empty; more objects than slots would index past the bag.
		velk::Inventory b;
		for (size_t i = 0; i < objects.size(); i++)
			b.get_all()[i] = objects[i];
		return b;
	}
	// A bag of 50 different stacks: specials would repeat, so weapons, armour and items by id.
	velk::Inventory full_bag(bool with_potions)
	{
		// Weapons, armour and items fill 11 + 6 + 16 = 33 slots and specials take the rest. The
		// cases count on no potion among them unless with_potions asks for one.
		velk::Inventory b;
		int slot = 0;
		for (int id = 1; id <= 11; id++)
			b.get_all()[slot++] = object(OBJECT_WEAPON, id, 1);
		for (int id = 1; id <= 6; id++)
			b.get_all()[slot++] = object(OBJECT_ARMOUR, id, 1);
		for (int id = 2; id <= 17; id++)
			b.get_all()[slot++] = object(OBJECT_ITEM, id, 1);
		for (int id = 1; slot < velk::Inventory::num_slots; id++)
			b.get_all()[slot++] = object(OBJECT_SPECIAL, id, 1); // ids beyond the table still fill a slot
		// The potion stack replaces slot 49 rather than adding one, so the bag stays full but a
		// potion purchase can still stack: 99 - 10 leaves room for 89.
		if (with_potions)
			b.get_all()[49] = object(OBJECT_ITEM, potion, 10);
		return b;
	}
	// Sums quantities over every matching slot, so split stacks count together.
	int held(const velk::Inventory &b, velk::Object_Type type, int id)
	{
		int n = 0;
		for (const Object &o : b.get_all())
			if (o.type == type && o.id == id)
				n += o.quantity;
		return n;
	}
	// Equipment ids of 0 stand for nothing worn, which the sale cases also expect after an
	// unequip.
	velk::Player_Stats member(int attack, int defence, int weapon, int armour)
	{
		velk::Player_Stats m;
		m.base.fixed.attack = attack;
		m.base.fixed.defense = defence;
		m.weapon = velk::Weapon_Stats(weapon);
		m.armour = velk::Armour_Stats(armour);
		return m;
	}
};

TEST_F(Shop_Rules, RoomLimitsAndDisabledWares)
{
	struct Case {
		const char *what;
		int gold, price, potions_held;
		bool full;
		int room, most;
		bool disabled;
	};
	// most is the gold's limit capped by the room: 10 / 3 = 3; the full bag with 10 potions gives
	// min(100 / 3 = 33, 89) = 33. A free ware is limited by room alone (99). A ware is disabled
	// exactly when most is 0.
	const std::vector<Case> cases = {
		{"10 gold at 3 each", 10, 3, 0, false, 99, 3, false},
		{"room for 2 more", 10, 3, 97, false, 2, 2, false},
		{"99 held", 10, 3, 99, false, 0, 0, true},
		{"one gold short", 2, 3, 0, false, 99, 0, true},
		{"exactly the price", 3, 3, 0, false, 99, 1, false},
		{"no gold, free ware", 0, 0, 0, false, 99, 99, false},
		{"every slot taken by other kinds", 100, 3, 0, true, 0, 0, true},
		{"a full bag with a potion stack", 100, 3, 10, true, 89, 33, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		velk::Inventory b;
		if (c.full)
			b = full_bag(c.potions_held > 0);
		else if (c.potions_held > 0)
			b = bag({object(OBJECT_ITEM, potion, c.potions_held)});
		// A copy taken before the query, so the last check can show shop_room only reads the bag.
		const velk::Inventory before = b;
		const int room = shop_room(b, ware(OBJECT_ITEM, potion, c.price));
		EXPECT_EQ(room, c.room);
		EXPECT_EQ(most_to_buy(c.gold, c.price, room), c.most);
		EXPECT_EQ(ware_disabled(c.price, c.gold, room), c.disabled);
		EXPECT_EQ(held(b, OBJECT_ITEM, potion), held(before, OBJECT_ITEM, potion)) << "the room query changed the bag";
	}
}

TEST_F(Shop_Rules, BuyingTakesTheWholeQuantityAndItsPriceOrNothing)
{
	struct Case {
		const char *what;
		int gold, potions_held, price, count;
		Trade_Result result;
		int gold_after, potions_after;
	};
	// A purchase is all or nothing: when the bag cannot hold the count or the gold cannot pay for
	// it, gold and bag stay as they were. "Onto a stack": 50 - 2 * 5 = 40 gold, 4 + 2 = 6 potions.
	const std::vector<Case> cases = {
		{"three for 9 of 10 gold", 10, 0, 3, 3, Trade_Result::DONE, 1, 3},
		{"the last gold", 9, 0, 3, 3, Trade_Result::DONE, 0, 3},
		{"onto a stack", 50, 4, 5, 2, Trade_Result::DONE, 40, 6},
		{"one more than the gold pays", 10, 0, 3, 4, Trade_Result::SHORT_OF_GOLD, 10, 0},
		{"more than the stack holds", 100, 97, 1, 3, Trade_Result::NO_ROOM, 100, 97},
		{"none", 10, 0, 3, 0, Trade_Result::NOTHING, 10, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		velk::Inventory b = c.potions_held ? bag({object(OBJECT_ITEM, potion, c.potions_held)}) : velk::Inventory();
		int gold = c.gold;
		std::vector<velk::Player_Stats> party;
		// The last field, 9999, is the most gold the purse holds; buying needs no party, so an
		// empty one is passed.
		EXPECT_EQ(buy_ware({b, gold, party, 9999}, ware(OBJECT_ITEM, potion, c.price), c.count), c.result);
		EXPECT_EQ(gold, c.gold_after);
		EXPECT_EQ(held(b, OBJECT_ITEM, potion), c.potions_after);
	}
	// A new kind in a full bag.
	velk::Inventory b = full_bag(false);
	int gold = 100;
	std::vector<velk::Player_Stats> party;
	EXPECT_EQ(buy_ware({b, gold, party, 9999}, ware(OBJECT_ITEM, potion, 3), 1), Trade_Result::NO_ROOM);
	EXPECT_EQ(gold, 100);
	EXPECT_EQ(held(b, OBJECT_ITEM, potion), 0);
}

TEST_F(Shop_Rules, SellingPaysTheValueAndUnequipsWhatIsNoLongerOwned)
{
	struct Case {
		const char *what;
		int gold;
		std::vector<Object> bag;
		int weapon0, weapon1, armour0;
		int slot, count;
		Trade_Result result;
		int gold_after;
		int left; // of the slot's kind
		int weapon0_after, weapon1_after, armour0_after;
	};
	// Sale values seen here: axe 20, short sword 25, helmet 25, potion 5. "Up to the most gold":
	// 9984 + 3 * 5 = 9999 exactly is allowed; 9990 + 2 * 5 = 10000 is refused whole with
	// PURSE_FULL, leaving all 5 potions.
	const std::vector<Case> cases = {
		{"the only axe, equipped", 100, {object(OBJECT_WEAPON, axe, 1)}, axe, 0, 0, 0, 1, Trade_Result::DONE, 120, 0,
			0, 0, 0},
		{"one of two axes, both equipped", 100, {object(OBJECT_WEAPON, axe, 2)}, axe, axe, 0, 0, 1,
			Trade_Result::DONE, 120, 1, axe, 0, 0},
		{"a spare short sword", 0, {object(OBJECT_WEAPON, axe, 1), object(OBJECT_WEAPON, short_sword, 1)}, axe, 0, 0,
			1, 1, Trade_Result::DONE, 25, 0, axe, 0, 0},
		{"the equipped helmet", 10, {object(OBJECT_ARMOUR, helmet, 1)}, 0, 0, helmet, 0, 1, Trade_Result::DONE, 35,
			0, 0, 0, 0},
		{"potions", 0, {object(OBJECT_ITEM, potion, 5)}, 0, 0, 0, 0, 3, Trade_Result::DONE, 15, 2, 0, 0, 0},
		{"up to the most gold", 9984, {object(OBJECT_ITEM, potion, 5)}, 0, 0, 0, 0, 3, Trade_Result::DONE, 9999, 2, 0,
			0, 0},
		{"at the most gold", 9999, {object(OBJECT_WEAPON, axe, 1)}, axe, 0, 0, 0, 1, Trade_Result::PURSE_FULL, 9999,
			1, axe, 0, 0},
		{"past the most gold", 9990, {object(OBJECT_ITEM, potion, 5)}, 0, 0, 0, 0, 2, Trade_Result::PURSE_FULL, 9990,
			5, 0, 0, 0},
		{"more than held", 0, {object(OBJECT_ITEM, potion, 2)}, 0, 0, 0, 0, 3, Trade_Result::NOTHING, 0, 2, 0, 0, 0},
		{"an empty slot", 0, {}, 0, 0, 0, 4, 1, Trade_Result::NOTHING, 0, 0, 0, 0, 0},
		{"no slot at all", 0, {}, 0, 0, 0, 50, 1, Trade_Result::NOTHING, 0, 0, 0, 0, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		velk::Inventory b = bag(c.bag);
		// Inventory::remove also unequips surplus copies from the saved game's party: use it.
		g().start_new_game();
		std::vector<velk::Player_Stats> &party = g().instance->players;
		party = {member(10, 4, c.weapon0, c.armour0), member(10, 4, c.weapon1, 0)};
		// The sold object is read before the sale empties its slot; for slot 50, past the bag, no
		// slot is read.
		const Object sold = c.slot < velk::Inventory::num_slots ? b.get_all()[static_cast<size_t>(c.slot)] : Object();
		int gold = c.gold;
		EXPECT_EQ(sell_slot({b, gold, party, 9999}, c.slot, c.count), c.result);
		EXPECT_EQ(gold, c.gold_after);
		EXPECT_EQ(held(b, sold.type, sold.id), c.left);
		EXPECT_EQ(party[0].weapon.id, c.weapon0_after);
		EXPECT_EQ(party[1].weapon.id, c.weapon1_after);
		EXPECT_EQ(party[0].armour.id, c.armour0_after);
	}
}

TEST_F(Shop_Rules, TheSellQuantityNeverPaysPastTheMostGold)
{
	struct Case {
		int held, value, gold, most;
	};
	// most is the smaller of held and (9999 - gold) / value: 15 / 5 = 3 at 9984, 4 / 5 = 0 at
	// 9995, 20 / 20 = 1 at 9979, 19 / 20 = 0 at 9980.
	const std::vector<Case> cases = {
		{5, 5, 0, 5},
		{5, 5, 9984, 3},
		{5, 5, 9995, 0},
		{5, 5, 9999, 0},
		{1, 20, 9979, 1},
		{1, 20, 9980, 0},
		{7, 0, 9999, 7}, // worth nothing: the purse does not matter
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.held << " worth " << c.value << " at " << c.gold);
		EXPECT_EQ(most_to_sell(c.held, c.value, c.gold, 9999), c.most);
	}
}

TEST_F(Shop_Rules, SellPagesListTheShopsKindInSlotOrderWithoutScrolls)
{
	const velk::Inventory b = bag({
		object(OBJECT_ITEM, potion, 3),
		object(OBJECT_ITEM, fire_scroll, 1),
		object(OBJECT_WEAPON, axe, 1),
		object(OBJECT_SPECIAL, ring, 1),
		Object(),
		object(OBJECT_ITEM, cure, 2),
		object(OBJECT_ARMOUR, chain_mail, 1),
		object(OBJECT_WEAPON, short_sword, 2),
	});
	// The fire scroll in slot 1 is left out of the item page, and the special in slot 3 and the
	// empty slot 4 appear on no page.
	EXPECT_EQ(sell_slots(b, OBJECT_ITEM), (std::vector<int>{0, 5}));
	EXPECT_EQ(sell_slots(b, OBJECT_WEAPON), (std::vector<int>{2, 7}));
	EXPECT_EQ(sell_slots(b, OBJECT_ARMOUR), (std::vector<int>{6}));
	EXPECT_EQ(sell_slots(velk::Inventory(), OBJECT_WEAPON), std::vector<int>{});
}

TEST_F(Shop_Rules, EquipmentRowsAreMarkedWhenAnyMemberWearsThem)
{
	const std::vector<velk::Player_Stats> party = {member(10, 4, axe, 0), member(10, 4, 0, helmet)};
	EXPECT_TRUE(anyone_equips(party, OBJECT_WEAPON, axe));
	EXPECT_FALSE(anyone_equips(party, OBJECT_WEAPON, short_sword));
	EXPECT_TRUE(anyone_equips(party, OBJECT_ARMOUR, helmet));
	EXPECT_FALSE(anyone_equips(party, OBJECT_ARMOUR, chain_mail));
	// Only weapon and armour lists are checked, so an item sharing the axe's id is never marked.
	EXPECT_FALSE(anyone_equips(party, OBJECT_ITEM, axe));
}

TEST_F(Shop_Rules, ComparisonOfAttackAndDefence)
{
	// Base attack 10 with the axe (5): 15; the short sword (7) would make 17.
	const velk::Player_Stats fighter = member(10, 4, axe, helmet);
	struct Case {
		velk::Object_Type type;
		int id;
		int current, next;
		const char *text;
	};
	// A rise and a fall carry different prefixes before the new number and an unchanged total
	// carries none; id 0 shows the total with that piece taken off, 10 attack and 4 defence.
	const std::vector<Case> cases = {
		{OBJECT_WEAPON, short_sword, 15, 17, "15 → |0d17"},
		{OBJECT_WEAPON, axe, 15, 15, "15 → 15"},
		{OBJECT_WEAPON, 0, 15, 10, "15 → |0910"},
		{OBJECT_ARMOUR, chain_mail, 9, 14, "9 → |0d14"},
		{OBJECT_ARMOUR, 0, 9, 4, "9 → |094"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(equipped_total(fighter, c.type), c.current);
		EXPECT_EQ(total_with(fighter, c.type, c.id), c.next);
		EXPECT_EQ(comparison_text(c.current, c.next), c.text);
	}
	// The prefix depends on the direction only, not on the totals worn.
	EXPECT_EQ(comparison_text(12, 15), "12 → |0d15");
}

TEST(Shop_Rules_Totals, CountBothPiecesOfEquipment)
{
	velk::Player_Stats m;
	m.base.fixed.attack = 10;
	m.base.fixed.defense = 4;
	m.weapon.stats.attack = 7;
	m.weapon.stats.defense = 1;
	m.armour.stats.attack = 2;
	m.armour.stats.defense = 5;
	// Both pieces add to both stats: attack 10 + 7 + 2 = 19, defence 4 + 1 + 5 = 10.
	EXPECT_EQ(equipped_total(m, OBJECT_WEAPON), 19);
	EXPECT_EQ(equipped_total(m, OBJECT_ARMOUR), 10);
}

} // namespace
