// The list pages' rows as tables over inventories and parties: which rows each page shows, in what
// order, which are disabled and which highlighted; the comparison text; the spell rows.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/items.h"
#include "menu_window.h"
#include "menus/menu/page_rows.h"
#include "velk/spells.h"
#include "velk/stats.h"
#include "velk_fixture.h"

namespace {

using velk::OBJECT_ARMOUR;
using velk::OBJECT_ITEM;
using velk::OBJECT_SPECIAL;
using velk::OBJECT_WEAPON;

using menu_test::Held;

// What a row shows, as the tests write it: "2 Potion", with "(off)" when disabled and "(worn)"
// when highlighted.
std::string shown(const Object_Row &row)
{
	// Disabled is written before highlighted, so a row that is both reads "(off) (worn)".
	return std::to_string(row.quantity) + " " + row.name + (row.disabled ? " (off)" : "") +
		   (row.highlighted ? " (worn)" : "");
}

std::vector<std::string> shown(const std::vector<Object_Row> &rows)
{
	std::vector<std::string> out;
	for (const Object_Row &row : rows)
		out.push_back(shown(row));
	return out;
}

class Page_Rows : public velk_test::Engine_Test {
protected:
	// The game's object interface is installed after the base setup. slots() depends on it to
	// build objects from type, id and quantity.
	void SetUp() override
	{
		Engine_Test::SetUp();
		g().object_interface = std::make_unique<Ferrowyn_Object_Interface>();
	}

	// Slots filled from the first, with gaps where a Held has quantity 0 (an emptied slot).
	velk::Inventory::Slots slots(const std::vector<Held> &held)
	{
		// Held i stays at index i. A quantity of 0 leaves that slot default-built, which gives the
		// gap a used-up item leaves behind.
		velk::Inventory::Slots s;
		for (size_t i = 0; i < held.size(); i++) {
			if (held[i].quantity > 0)
				s[i] = g().object_interface->make_object(held[i].type, held[i].id, held[i].quantity);
		}
		return s;
	}

	// Members wearing (weapon, armour) ids.
	static std::vector<velk::Player_Stats> party(const std::vector<std::pair<int, int>> &worn)
	{
		std::vector<velk::Player_Stats> members;
		// Only the worn weapon and armour ids are set; everything else keeps its default. The
		// cases use id 0 for nothing worn.
		for (auto [weapon, armour] : worn) {
			velk::Player_Stats m;
			m.weapon.id = weapon;
			m.armour.id = armour;
			members.push_back(m);
		}
		return members;
	}
};

// Weapons and armour never appear here. Specials appear but are disabled. row.slot keeps the
// source index, so in the gap case slot 1 is skipped and the slots read 0, 2.
TEST_F(Page_Rows, ItemsPageListsItemsAndDisabledSpecialsInSlotOrder)
{
	struct Case {
		const char *what;
		std::vector<Held> held;
		std::vector<std::string> rows;
		std::vector<int> slots;
	};
	const std::vector<Case> cases = {
		{"empty bag", {}, {}, {}},
		{"only weapons and armour", {{OBJECT_WEAPON, 1, 1}, {OBJECT_ARMOUR, 2, 1}}, {}, {}},
		{"items, a scroll and a ring among weapons",
			{{OBJECT_ITEM, 1, 3}, {OBJECT_WEAPON, 1, 1}, {OBJECT_ITEM, 5, 1}, {OBJECT_SPECIAL, 1, 1}},
			{"3 Potion", "1 Fire Scroll", "1 Ring (off)"}, {0, 2, 3}},
		{"a gap left by a used-up item", {{OBJECT_ITEM, 4, 2}, {OBJECT_ITEM, 1, 0}, {OBJECT_ITEM, 13, 99}},
			{"2 Elixir", "99 Fish"}, {0, 2}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const std::vector<Object_Row> rows = item_page_rows(slots(c.held));
		EXPECT_EQ(shown(rows), c.rows);
		std::vector<int> at;
		for (const Object_Row &row : rows)
			at.push_back(row.slot);
		EXPECT_EQ(at, c.slots);
	}
}

TEST_F(Page_Rows, ItemsPageRowsCarryTheTablesDescriptions)
{
	const std::vector<Object_Row> rows = item_page_rows(slots({{OBJECT_ITEM, 1, 1}, {OBJECT_SPECIAL, 5, 1}}));
	ASSERT_EQ(rows.size(), 2u);
	// The description comes through unchanged from the table, '$' included.
	EXPECT_EQ(rows[0].description, "A small vial.$Heals 100 HP.");
	EXPECT_EQ(rows[1].description, "Raises the dead.$Rare indeed!");
}

// Worn marks come from every member in the party. The type must match as well as the id: in the
// last case, weapon id 3 is not marked even though armour id 3 is worn.
TEST_F(Page_Rows, DiscardPageLeavesOutScrollsAndSpecialsAndHighlightsWornPieces)
{
	struct Case {
		const char *what;
		std::vector<Held> held;
		std::vector<std::pair<int, int>> worn;
		std::vector<std::string> rows;
	};
	const std::vector<Case> cases = {
		{"potion, axe, scroll and ring", {{OBJECT_ITEM, 1, 3}, {OBJECT_WEAPON, 1, 1}, {OBJECT_ITEM, 5, 1}, {OBJECT_SPECIAL, 1, 1}},
			{{0, 0}}, {"3 Potion", "1 Axe"}},
		{"only scrolls and specials", {{OBJECT_ITEM, 6, 1}, {OBJECT_ITEM, 15, 2}, {OBJECT_SPECIAL, 6, 1}}, {{0, 0}}, {}},
		{"pieces worn by either member",
			{{OBJECT_WEAPON, 1, 1}, {OBJECT_WEAPON, 2, 2}, {OBJECT_ARMOUR, 1, 1}, {OBJECT_ARMOUR, 3, 1}},
			{{0, 3}, {2, 0}}, {"1 Axe", "2 Short Sword (worn)", "1 Helmet", "1 Rusty Mail (worn)"}},
		{"a weapon id equal to a worn armour id is not worn", {{OBJECT_WEAPON, 3, 1}, {OBJECT_ARMOUR, 3, 1}},
			{{0, 3}}, {"1 Ghoul Sword", "1 Rusty Mail (worn)"}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(shown(discard_page_rows(slots(c.held), party(c.worn))), c.rows);
	}
}

// character picks whose view the page shows. With one copy, the piece another member wears is off,
// while the viewer's own piece is worn. With two copies, one in the other's hands leaves one free,
// so nothing is disabled. Rows of other types in the list are filtered out.
TEST_F(Page_Rows, EquipmentPagesDisableTheOnlyCopyTheOtherMemberWears)
{
	struct Case {
		const char *what;
		velk::Object_Type type;
		std::vector<Held> held;
		std::vector<std::pair<int, int>> worn;
		int character;
		std::vector<std::string> rows;
	};
	const std::vector<Held> weapons = {{OBJECT_ITEM, 1, 2}, {OBJECT_WEAPON, 1, 1}, {OBJECT_WEAPON, 2, 1},
		{OBJECT_ARMOUR, 2, 1}, {OBJECT_WEAPON, 3, 2}};
	const std::vector<Case> cases = {
		{"nothing worn", OBJECT_WEAPON, weapons, {{0, 0}, {0, 0}}, 0, {"1 Axe", "1 Short Sword", "2 Ghoul Sword"}},
		{"own weapon highlighted", OBJECT_WEAPON, weapons, {{1, 0}}, 0, {"1 Axe (worn)", "1 Short Sword", "2 Ghoul Sword"}},
		{"only copy in the other's hands", OBJECT_WEAPON, weapons, {{0, 0}, {2, 0}}, 0,
			{"1 Axe", "1 Short Sword (off)", "2 Ghoul Sword"}},
		{"seen from the other member", OBJECT_WEAPON, weapons, {{0, 0}, {2, 0}}, 1,
			{"1 Axe", "1 Short Sword (worn)", "2 Ghoul Sword"}},
		{"two copies, one with each", OBJECT_WEAPON, weapons, {{3, 0}, {3, 0}}, 1,
			{"1 Axe", "1 Short Sword", "2 Ghoul Sword (worn)"}},
		{"two copies, the other holds one", OBJECT_WEAPON, weapons, {{0, 0}, {3, 0}}, 0,
			{"1 Axe", "1 Short Sword", "2 Ghoul Sword"}},
		{"one member never disabled", OBJECT_WEAPON, weapons, {{2, 0}}, 0, {"1 Axe", "1 Short Sword (worn)", "2 Ghoul Sword"}},
		{"armour page", OBJECT_ARMOUR, weapons, {{0, 2}, {0, 0}}, 0, {"1 Chain Mail (worn)"}},
		{"armour worn by the other", OBJECT_ARMOUR, weapons, {{0, 0}, {0, 2}}, 0, {"1 Chain Mail (off)"}},
		{"no armour at all", OBJECT_ARMOUR, {{OBJECT_WEAPON, 1, 1}}, {{0, 0}}, 0, {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(shown(equipment_page_rows(c.type, slots(c.held), party(c.worn), c.character)), c.rows);
	}
}

// A higher candidate gets one colour prefix and a lower one gets another; an equal total gets
// none. The arrow is U+2192.
TEST(Page_Comparison, TotalArrowAndTheNewTotalInTheBetterOrWorseColour)
{
	struct Case {
		int current, candidate;
		const char *text;
	};
	const std::vector<Case> cases = {
		{15, 17, "15 \u2192 |0d17"},
		{15, 12, "15 \u2192 |0912"},
		{15, 15, "15 \u2192 15"},
		{0, 500, "0 \u2192 |0d500"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(comparison_text(c.current, c.candidate), c.text);
	}
}

// Spell rules by table: cost and whether the spell works outside battle.
class Table_Spells : public velk::Spell_Interface {
public:
	struct Spell {
		int cost;
		bool in_menus;
	};
	std::map<std::string, Spell> spells;

	bool is_white_magic(std::string) override { return false; }
	// count() is checked before operator[], so an unknown name is never inserted into the map.
	// Unknown names cannot be cast and cost 0.
	bool can_cast_in_menus(std::string name) override { return spells.count(name) && spells[name].in_menus; }
	bool can_multi(std::string) override { return false; }
	int get_cost(std::string name) override { return spells.count(name) ? spells[name].cost : 0; }
	std::vector<int> use(std::string, std::vector<velk::Base_Stats *>, float) override { return {}; }
	void play_sound(std::string) override {}
	std::vector<velk::Step *> start_effect(std::string, std::vector<velk::Battle_Entity *>, void (*)(void *),
		void *) override
	{
		return {};
	}
};

// A row is off when the spell cannot be cast outside battle or when mp is below its cost. mp equal
// to the cost still enables it (3 against 3). Rows keep the member's stored order, not cost order.
TEST(Page_Spells, RowsInStoredOrderDisabledOutsideBattleOrWhenMpIsShort)
{
	Table_Spells rules;
	rules.spells = {{"Heal", {5, true}}, {"Fire", {6, false}}, {"Heal Plus", {20, true}}, {"Cure", {3, true}}};
	struct Case {
		const char *what;
		std::vector<std::string> known;
		int mp;
		std::vector<std::string> rows; // "cost name", "(off)" when disabled
	};
	const std::vector<Case> cases = {
		{"no spells", {}, 25, {}},
		{"enough MP", {"Heal Plus", "Fire", "Heal", "Cure"}, 25,
			{"20 Heal Plus", "6 Fire (off)", "5 Heal", "3 Cure"}},
		{"MP for the cheap ones only", {"Heal Plus", "Heal", "Cure"}, 5, {"20 Heal Plus (off)", "5 Heal", "3 Cure"}},
		{"MP exactly the cost", {"Cure"}, 3, {"3 Cure"}},
		{"no MP left", {"Heal", "Cure"}, 0, {"5 Heal (off)", "3 Cure (off)"}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// Each case starts from fresh stats, so spells and MP do not carry over from the case
		// before.
		velk::Base_Stats member;
		member.spells = c.known;
		member.mp = c.mp;
		std::vector<std::string> rows;
		for (const Spell_Row &row : spell_page_rows(member, rules))
			rows.push_back(std::to_string(row.cost) + " " + row.name + (row.disabled ? " (off)" : ""));
		EXPECT_EQ(rows, c.rows);
	}
}

} // namespace
