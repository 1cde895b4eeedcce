// A loaded save's objects checked against the item table: unknown items, weapons, armour and
// specials leave the bag, unknown worn pieces come off, and everything known stays as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/instance.h"
#include "core/items.h"
#include "core/saved_objects.h"
#include "sprock/json.h"
#include "velk_fixture.h"

namespace {

using Game_Instance = Ferrowyn_Globals::Instance;

class Saved_Objects : public velk_test::Engine_Test {
protected:
	void SetUp() override
	{
		Engine_Test::SetUp();
		// Installed after the engine's own setup, so objects made and checked below go through the
		// game's item table.
		g().object_interface = std::make_unique<Ferrowyn_Object_Interface>();
	}

	// "type:id:quantity" of every non-empty slot, in text order (the bag sorts by translated name).
	static std::vector<std::string> bag(const velk::Inventory &inventory)
	{
		std::vector<std::string> out;
		for (const velk::Object &o : inventory.get_all()) {
			// Empty slots are skipped, so only held objects count.
			if (o.type != velk::OBJECT_NONE)
				out.push_back(std::to_string(o.type) + ":" + std::to_string(o.id) + ":" + std::to_string(o.quantity));
		}
		std::sort(out.begin(), out.end());
		return out;
	}
};

TEST_F(Saved_Objects, UnknownObjectsLeaveTheBagAndUnknownPiecesComeOff)
{
	struct Case {
		const char *what;
		std::string inventory; // the save's inventory elements
		int weapon, armour;    // worn ids in the save
		std::vector<std::string> kept;
		int kept_weapon, kept_armour;
	};
	// Taken together, the cases expect item 2 to be kept and 18 dropped, weapon 11 kept and 12
	// dropped, special 6 kept and 7 dropped, armour 1 kept and 7 dropped, id 0 dropped for every
	// kind, and a worn id outside its table, negative ones included, set to 0.
	const std::vector<Case> cases = {
		{"all known", R"({"type": 1, "id": 1, "quantity": 3},{"type": 2, "id": 11, "quantity": 1},{"type": 4, "id": 6, "quantity": 1})",
			11, 6, {"1:1:3", "2:11:1", "4:6:1"}, 11, 6},
		{"an item past the table", R"({"type": 1, "id": 18, "quantity": 5},{"type": 1, "id": 2, "quantity": 1})", 0, 0,
			{"1:2:1"}, 0, 0},
		{"weapon, armour and special past their tables",
			R"({"type": 2, "id": 12, "quantity": 1},{"type": 3, "id": 7, "quantity": 1},{"type": 4, "id": 7, "quantity": 1},{"type": 3, "id": 1, "quantity": 1})",
			12, 7, {"3:1:1"}, 0, 0},
		{"id 0 of every kind", R"({"type": 1, "id": 0, "quantity": 1},{"type": 2, "id": 0, "quantity": 1})", 0, 0, {}, 0, 0},
		{"huge ids", R"({"type": 2, "id": 2147483647, "quantity": 1})", 2147483647, -5, {}, 0, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// A minimal save with one member; for the first case it holds "weapon": {"id": 11} and
		// "armour": {"id": 6}, and the inventory elements are pasted inside the array.
		const std::string text = "{\"game\": {\"gold\": 0},\"players\": [{\"name\": \"Wren\",\"level\": 1,"
								 "\"weapon\": {\"id\": " + std::to_string(c.weapon) + "},\"armour\": {\"id\": " +
								 std::to_string(c.armour) + "}}],\"inventory\": [" + c.inventory + "]}";
		// The stream is closed by SDL_RWclose when the pointer goes, even when an assertion below
		// stops the case.
		std::unique_ptr<SDL_RWops, int (*)(SDL_RWops *)> stream(
			SDL_RWFromConstMem(text.data(), static_cast<int>(text.size())), SDL_RWclose);
		tav::util::JSON json(stream.get());
		// The check happens while the instance is built from the parsed root, with nothing further
		// called.
		Game_Instance game(json.get_root());
		EXPECT_EQ(bag(game.inventory), c.kept);
		ASSERT_EQ(game.players.size(), 1u);
		EXPECT_EQ(game.players[0].weapon.id, c.kept_weapon);
		EXPECT_EQ(game.players[0].armour.id, c.kept_armour);
		// Whatever is worn has the table's numbers, luck included.
		EXPECT_EQ(game.players[0].weapon.stats.attack, c.kept_weapon == 11 ? 500 : 0);
		EXPECT_EQ(game.players[0].weapon.stats.extra.size(), 1u);
	}
}

TEST_F(Saved_Objects, DroppingCountsWhatWentAndClosesTheGaps)
{
	// An instance made from no save, filled by hand below.
	velk::Globals::Instance game(nullptr);
	auto &slots = game.inventory.get_all();
	slots[0] = g().object_interface->make_object(velk::OBJECT_ITEM, 40, 1);
	slots[1] = g().object_interface->make_object(velk::OBJECT_ITEM, 1, 2);
	slots[2] = g().object_interface->make_object(velk::OBJECT_SPECIAL, 99, 1);
	slots[3] = g().object_interface->make_object(velk::OBJECT_ARMOUR, 4, 1);
	velk::Player_Stats member;
	member.weapon = velk::Weapon_Stats(77);
	game.players.push_back(member);
	// Three go: item 40, special 99 and the worn weapon 77; item 1 and armour 4 stay, so the bag
	// holds two.
	EXPECT_EQ(drop_unknown_objects(game, *g().object_interface), 3);
	EXPECT_EQ(bag(game.inventory).size(), 2u);
	EXPECT_NE(slots[0].type, velk::OBJECT_NONE) << "the kept objects move up";
	EXPECT_NE(slots[1].type, velk::OBJECT_NONE);
	EXPECT_EQ(game.players[0].weapon.id, 0);
	// With the unknown ones gone and the weapon at 0, nothing is left to count.
	EXPECT_EQ(drop_unknown_objects(game, *g().object_interface), 0) << "a second check finds nothing";
}

} // namespace
