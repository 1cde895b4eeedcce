// The inventory: adding, removing with unequipping, using, sorting, writing and reading.
#include <SDL.h>

#include "sprock/audio.h"
#include "velk/instance.h"
#include "velk/inventory.h"
#include "velk_fixture.h"

namespace {

using velk::Armour_Stats;
using velk::Base_Stats;
using velk::Globals;
using velk::Inventory;
using velk::Object;
using velk::OBJECT_ARMOUR;
using velk::Object_Interface;
using velk::OBJECT_ITEM;
using velk::OBJECT_NONE;
using velk::OBJECT_SPECIAL;
using velk::Object_Type;
using velk::OBJECT_WEAPON;
using velk::Weapon_Stats;
using velk_test::Engine_Test;

// Counts into an int owned by the test, so the count stays readable after item_sounds drops the
// sound.
class Counting_Sound : public tav::audio::Sound {
public:
	explicit Counting_Sound(int *plays) : plays(plays) {}
	void play(float, bool) override { (*plays)++; }
	void play(bool) override { (*plays)++; }
	bool is_done() override { return true; }
	void stop() override {}
	int *plays;
};

// Ids count from 1 within each object type. SWORD, SHIELD and KEY share POTION's value without
// clashing, because the table is keyed by type and id together.
enum { POTION = 1, APPLE = 2, POTION_PLUS = 3, SWORD = 1, SHIELD = 1, KEY = 1 };

class Inventory_Test : public Engine_Test {
protected:
	void SetUp() override
	{
		Engine_Test::SetUp();
		auto &table = g().objects()->table;
		table[{OBJECT_ITEM, POTION}] = {"Potion", 10};
		table[{OBJECT_ITEM, APPLE}] = {"Apple", 5};
		table[{OBJECT_ITEM, POTION_PLUS}] = {"Potion Plus", 30};
		table[{OBJECT_WEAPON, SWORD}] = {"Sword", 100};
		table[{OBJECT_ARMOUR, SHIELD}] = {"Shield", 80};
		table[{OBJECT_SPECIAL, KEY}] = {"Key", 0};
		// Two party members, so remove can show which holder it unequips first.
		g().instance = std::make_unique<Globals::Instance>(nullptr);
		g().instance->players.resize(2);
	}

	Object make(Object_Type type, int id, int quantity)
	{
		return g().object_interface->make_object(type, id, quantity);
	}

	// Names of the filled slots in slot order, with empty slots skipped, so a list reflects the
	// sorted order.
	std::vector<std::string> names(const Inventory &inventory)
	{
		std::vector<std::string> list;
		for (const Object &o : inventory.get_all()) {
			if (o.type != OBJECT_NONE) {
				list.push_back(o.name);
			}
		}
		return list;
	}

	Inventory inventory;
};

TEST_F(Inventory_Test, AddIsAllOrNothingUnder99)
{
	EXPECT_EQ(inventory.add(make(OBJECT_ITEM, POTION, 97)), 97);
	EXPECT_EQ(inventory.add(make(OBJECT_ITEM, POTION, 5)), 2);
	// An offer that would push the stack past 99 takes none of it: 97 + 5 leaves 97, while 97 + 2
	// fills the stack to 99 exactly.
	EXPECT_EQ(inventory.get_all()[0].quantity, 97);
	EXPECT_EQ(inventory.add(make(OBJECT_ITEM, POTION, 2)), 2);
	EXPECT_EQ(inventory.get_all()[0].quantity, 99);
	EXPECT_EQ(inventory.add(make(OBJECT_ITEM, POTION, 1)), 0);
	// A zero quantity opens no slot; only the potion's slot counts as an item.
	EXPECT_EQ(inventory.add(make(OBJECT_ITEM, APPLE, 0)), 0);
	EXPECT_EQ(inventory.count(OBJECT_ITEM), 1);
}

TEST_F(Inventory_Test, NoEmptySlotTakesNothing)
{
	// Distinct ids from 100 fill every slot. A new kind then finds no room and is not found
	// afterwards, but id 100 can still stack.
	for (int id = 100; id < 100 + Inventory::num_slots; id++) {
		ASSERT_EQ(inventory.add(make(OBJECT_ITEM, id, 1)), 1);
	}
	EXPECT_EQ(inventory.add(make(OBJECT_ITEM, POTION, 1)), 0);
	EXPECT_EQ(inventory.find(make(OBJECT_ITEM, POTION, 1)), -1);
	EXPECT_EQ(inventory.add(make(OBJECT_ITEM, 100, 3)), 3);
}

TEST_F(Inventory_Test, EmptiedSlotIsReusedAndKeepsItsIdUntilThen)
{
	inventory.add(make(OBJECT_ITEM, POTION, 1));
	inventory.add(make(OBJECT_ITEM, APPLE, 1));
	int apple = inventory.find(make(OBJECT_ITEM, APPLE, 1));
	// The emptied slot becomes OBJECT_NONE with quantity 0 but keeps APPLE as its id. Potion Plus
	// then takes it, and the filled-slot count stays at two.
	inventory.remove(apple, 1);
	EXPECT_EQ(inventory.get_all()[apple].type, OBJECT_NONE);
	EXPECT_EQ(inventory.get_all()[apple].quantity, 0);
	EXPECT_EQ(inventory.get_all()[apple].id, APPLE);
	inventory.add(make(OBJECT_ITEM, POTION_PLUS, 4));
	EXPECT_EQ(names(inventory), (std::vector<std::string>{"Potion", "Potion Plus"}));
	EXPECT_EQ(inventory.count(OBJECT_NONE), Inventory::num_slots - 2);
}

TEST_F(Inventory_Test, SortPutsEmptiesLastAndSpecialsAfterTheRest)
{
	inventory.add(make(OBJECT_SPECIAL, KEY, 1));
	inventory.add(make(OBJECT_ITEM, POTION_PLUS, 1));
	inventory.add(make(OBJECT_WEAPON, SWORD, 1));
	inventory.add(make(OBJECT_ITEM, POTION, 1));
	inventory.add(make(OBJECT_ITEM, APPLE, 1));
	// Non-special objects sort by name, so the Sword falls between items. The Key follows them,
	// and empty slots come last.
	EXPECT_EQ(names(inventory), (std::vector<std::string>{"Apple", "Potion", "Potion Plus", "Sword", "Key"}));
	for (int i = 5; i < Inventory::num_slots; i++) {
		EXPECT_EQ(inventory.get_all()[i].type, OBJECT_NONE);
	}
}

TEST_F(Inventory_Test, SortUsesTheTranslatedNames)
{
	g().language = "French";
	// The sort goes by the French text: Abricot (Potion Plus), Pomme (Apple), Zeste (Potion). The
	// names shown stay untranslated.
	g().set_translations("1:Pomme\n2:Zeste\n3:Abricot\n", "1:Apple\n2:Potion\n3:Potion Plus\n");
	inventory.add(make(OBJECT_ITEM, APPLE, 1));
	inventory.add(make(OBJECT_ITEM, POTION, 1));
	inventory.add(make(OBJECT_ITEM, POTION_PLUS, 1));
	EXPECT_EQ(names(inventory), (std::vector<std::string>{"Potion Plus", "Apple", "Potion"}));
}

TEST_F(Inventory_Test, RemovingTheLastSharedWeaponUnequipsLastMemberFirst)
{
	auto &party = g().instance->players;
	party[0].weapon = Weapon_Stats(SWORD);
	party[1].weapon = Weapon_Stats(SWORD);
	inventory.add(make(OBJECT_WEAPON, SWORD, 2));

	// With two swords shared by two members, losing one unequips member 1, the later holder.
	// Member 0 loses the sword only when the last one goes.
	inventory.remove(0, 1);
	EXPECT_EQ(party[0].weapon.id, SWORD);
	EXPECT_EQ(party[1].weapon.id, 0);

	inventory.remove(0, 1);
	EXPECT_EQ(party[0].weapon.id, 0);
	EXPECT_EQ(inventory.get_all()[0].type, OBJECT_NONE);
}

TEST_F(Inventory_Test, RemovingOneOfTwoArmoursUnequipsOnlyTheLastHolder)
{
	auto &party = g().instance->players;
	party[0].armour = Armour_Stats(SHIELD);
	party[1].armour = Armour_Stats(SHIELD);
	inventory.add(make(OBJECT_ARMOUR, SHIELD, 2));
	inventory.remove(0, 1);
	EXPECT_EQ(party[0].armour.id, SHIELD);
	EXPECT_EQ(party[1].armour.id, 0);
	EXPECT_EQ(inventory.get_all()[0].quantity, 1);
}

// One use: what the object rules return comes back unchanged (negative for damage), the
// item's own sound plays exactly once whatever the amount, and one is taken.
TEST_F(Inventory_Test, UseReturnsTheRulesAmountPlaysTheSoundOnceAndTakesOne)
{
	struct Case {
		const char *what;
		Object_Type type;
		int id;
		// The amount the fake rules return from use; returned is what Inventory::use must hand
		// back.
		int rules_amount;
		int returned;
		int potion_plays;
		int left;
		// The ids the fake rules recorded as used; an empty list means the rules were never asked.
		std::vector<int> used_ids;
	};
	const Case cases[] = {
	    {"a potion heals", OBJECT_ITEM, POTION, 100, 100, 1, 2, {POTION}},
	    {"a potion on a knocked-out member", OBJECT_ITEM, POTION, 0, 0, 1, 2, {POTION}},
	    {"an item that hurts", OBJECT_ITEM, POTION, -50, -50, 1, 2, {POTION}},
	    {"an item without a sound", OBJECT_ITEM, APPLE, 30, 30, 0, 0, {APPLE}},
	    {"a weapon is not used", OBJECT_WEAPON, SWORD, 100, 0, 0, 1, {}},
	    {"a special is not used", OBJECT_SPECIAL, KEY, 100, 0, 0, 1, {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		int plays = 0;
		g().item_sounds.clear();
		// The vector has two entries, so APPLE's id lies past its end and the apple has no sound.
		// Only POTION's slot holds the counting sound.
		g().item_sounds.resize(POTION + 1);
		g().item_sounds[POTION] = std::make_unique<Counting_Sound>(&plays);
		g().objects()->used_ids.clear();
		g().objects()->use_result = c.rules_amount;
		Inventory bag;
		// Potions start at 3, so 2 left shows one was taken. The weapon and special start at 1 and
		// keep it.
		bag.add(make(c.type, c.id, c.type == OBJECT_ITEM && c.id == POTION ? 3 : 1));
		Base_Stats target;

		EXPECT_EQ(bag.use(0, &target), c.returned);
		EXPECT_EQ(plays, c.potion_plays);
		EXPECT_EQ(bag.get_all()[0].quantity, c.left);
		EXPECT_EQ(g().objects()->used_ids, c.used_ids);
	}
}

// Rules that leave use alone give 0, and the item still sounds and is used up.
TEST_F(Inventory_Test, UseWithTheBaseRulesGivesZeroAndStillSounds)
{
	int plays = 0;
	g().item_sounds.resize(POTION + 1);
	g().item_sounds[POTION] = std::make_unique<Counting_Sound>(&plays);
	inventory.add(make(OBJECT_ITEM, POTION, 1));
	// The base Object_Interface is swapped in after the add, so the slot already holds a named
	// potion; its use rules give 0.
	g().object_interface = std::make_unique<Object_Interface>();
	Base_Stats target;

	EXPECT_EQ(inventory.use(0, &target), 0);
	EXPECT_EQ(plays, 1);
	EXPECT_EQ(inventory.get_all()[0].type, OBJECT_NONE);
}

TEST_F(Inventory_Test, BadIndexesAreRefused)
{
	inventory.add(make(OBJECT_ITEM, POTION, 1));
	g().objects()->use_result = 7;
	Base_Stats target;
	// The fixture defines 50 slots, so 50 and 1000 lie past the end and -1 before the start. use
	// gives 0 and remove does nothing for all three.
	for (int index : {-1, 50, 1000}) {
		EXPECT_EQ(inventory.use(index, &target), 0);
		inventory.remove(index, 1);
	}
	inventory.remove(inventory.find(make(OBJECT_ITEM, APPLE, 1)), 1); // find gives -1
	EXPECT_EQ(inventory.get_all()[0].quantity, 1);
}

TEST_F(Inventory_Test, FreshInventoryWritesFiftyEmptySlots)
{
	// Each slot is written as type 0, id 0, quantity 0, joined by commas without brackets;
	// Instance::save adds the surrounding [ ].
	std::string one = "{ \"type\": 0, \"id\": 0, \"quantity\": 0 }";
	std::string expected = one;
	for (int i = 1; i < Inventory::num_slots; i++) {
		expected += "," + one;
	}
	EXPECT_EQ(Inventory().save(), expected);
}

TEST_F(Inventory_Test, DefaultDescriptionIsText12)
{
	// A default Object takes its description from text 12. With no translation loaded, the
	// description is empty.
	g().set_translations("12:Nothing special.\n", "12:Nothing special.\n");
	EXPECT_EQ(Object().description, "Nothing special.");
	g().translation.reset();
	EXPECT_EQ(Object().description, "");
}

} // namespace
