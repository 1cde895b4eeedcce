// The enemy table, the battle layout's vertical offset and the kind-wide resources' counting.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "battle/enemy.h"
#include "battle/enemy_stats.h"
#include "sprock/sprock.h"

namespace {

// One expected row of the enemy table, with its fields in the order they are compared below.
struct Stats_Case {
	Enemy_Kind kind;
	int name_id;
	const char *sprite;
	int max_hp, attack, defense, weakness, strength, luck, experience, gold;
};

// The knightly's defense 2147483647 is INT_MAX.
const Stats_Case stats_cases[] = {
	{Enemy_Kind::fiddler, 1394, "fiddler", 150, 35, 10, 0, 0, 10, 25, 25},
	{Enemy_Kind::goo, 1395, "goo", 85, 30, 10, 0, 0, 10, 8, 11},
	{Enemy_Kind::mushroom, 1396, "mushroom", 100, 40, 10, 0, 0, 10, 30, 35},
	{Enemy_Kind::minigoo, 1397, "minigoo", 20, 20, 5, 0, 0, 10, 2, 2},
	{Enemy_Kind::bloated, 1398, "bloated", 50, 30, 10, 0, 0, 10, 8, 8},
	{Enemy_Kind::treant, 1400, "treant", 120, 45, 5, 1, 0, 10, 20, 20},
	{Enemy_Kind::sludge, 1402, "sludge", 100, 40, 10, 0, 0, 15, 25, 20},
	{Enemy_Kind::ghastly, 1404, "ghastly", 130, 45, 10, 0, 0, 15, 30, 25},
	{Enemy_Kind::werewolf, 1406, "werewolf", 180, 55, 10, 0, 0, 15, 40, 30},
	{Enemy_Kind::knightly, 1408, "knightly", 175, 55, 2147483647, 0, 0, 25, 45, 40},
	{Enemy_Kind::palla, 91, "palla_battle", 1250, 90, 10, 0, 0, 20, 1000, 1000},
	{Enemy_Kind::tentacle, 1413, "tentacle", 400, 100, 25, 2, 0, 30, 60, 60},
	{Enemy_Kind::wave, 1414, "wave", 1000, 115, 25, 2, 0, 30, 200, 175},
	{Enemy_Kind::shocker, 1416, "shocker", 230, 90, 30, 0, 2, 30, 75, 85},
	{Enemy_Kind::monster, 1356, "monster", 5000, 140, 10, 2, 0, 30, 2500, 2500},
	{Enemy_Kind::sandworm, 1422, "sandworm", 800, 160, 50, 3, 1, 30, 100, 100},
	{Enemy_Kind::flare, 1424, "flare", 550, 150, 40, 3, 1, 30, 120, 90},
	{Enemy_Kind::cyclone, 1427, "cyclone", 600, 140, 50, 3, 1, 40, 90, 125},
	{Enemy_Kind::bones, 1429, "bones", 650, 150, 40, 0, 0, 30, 105, 95},
	{Enemy_Kind::reaper, 1649, "reaper", 1800, 450, 60, 0, 0, 40, 200, 150},
	{Enemy_Kind::rocky, 1647, "rocky", 1800, 350, 75, 0, 4, 40, 175, 125},
	{Enemy_Kind::wraith, 1646, "wraith", 2500, 325, 50, 3, 1, 40, 225, 220},
	{Enemy_Kind::shadow, 1648, "shadow", 2000, 350, 75, 1, 0, 40, 250, 250},
	{Enemy_Kind::gayan, 1645, "gayan-battle", 20000, 400, 75, 0, 0, 40, 0, 0},
};

TEST(Enemy_Table, every_kind_has_its_numbers)
{
	// The count is checked first, so a kind left out of the list fails here instead of going
	// untested. Because each row is fetched by enemy_stats(kind) and its kind field is compared, a
	// row stored under the wrong kind also fails.
	ASSERT_EQ(std::size(stats_cases), static_cast<size_t>(enemy_kind_count));
	for (const Stats_Case &c : stats_cases) {
		SCOPED_TRACE(c.sprite);
		const Enemy_Stats &row = enemy_stats(c.kind);
		EXPECT_EQ(row.kind, c.kind);
		EXPECT_EQ(row.name_id, c.name_id);
		EXPECT_EQ(row.sprite, c.sprite);
		EXPECT_EQ(row.max_hp, c.max_hp);
		EXPECT_EQ(row.attack, c.attack);
		EXPECT_EQ(row.defense, c.defense);
		EXPECT_EQ(row.weakness, c.weakness);
		EXPECT_EQ(row.strength, c.strength);
		EXPECT_EQ(row.luck, c.luck);
		EXPECT_EQ(row.experience, c.experience);
		EXPECT_EQ(row.gold, c.gold);
	}
}

TEST(Enemy_Layout, vertical_offset_centres_the_field_on_taller_screens)
{
	const struct {
		int screen_h;
		int offset;
	} cases[] = {{81, 0}, {108, 13}, {80, 0}, {82, 0}, {79, 0}, {60, 0}, {0, 0}, {83, 1}, {162, 40}};
	for (const auto &c : cases) {
		EXPECT_EQ(battle_vertical_offset(c.screen_h), c.offset) << c.screen_h;
	}
}

TEST(Enemy_Layout, hits_on_one_member_stack_their_numbers_upwards)
{
	// The expected values are −index × number height, so for 3 and 7 the result is −21. The first
	// number at index 0 stays in place.
	EXPECT_EQ(stacked_number_offset(0, 9), 0);
	EXPECT_EQ(stacked_number_offset(1, 9), -9);
	EXPECT_EQ(stacked_number_offset(3, 7), -21);
}

class Enemy_Placement : public ::testing::Test {
protected:
	// screen_size is global, so each test's value is restored afterwards and does not leak into
	// other tests.
	void SetUp() override { saved = tav::sprock::screen_size; }
	void TearDown() override { tav::sprock::screen_size = saved; }
	tav::util::Size<int> saved;
};

TEST_F(Enemy_Placement, set_position_adds_the_offset_and_resize_keeps_the_layout_place)
{
	tav::sprock::screen_size = {144, 81};
	Ferrowyn_Battle_Enemy enemy("Goo");
	enemy.set_position({36, 18});
	EXPECT_EQ(enemy.get_position(), (tav::util::Point<int>{36, 18}));

	// Resizing to a height of 108 gives an offset of 13, so the screen y becomes 18 + 13 = 31
	// while the layout position stays {36, 18}. Resizing back to 81 removes the offset again.
	enemy.resize({144, 108});
	EXPECT_EQ(enemy.get_vertical_offset(), 13);
	EXPECT_EQ(enemy.get_position(), (tav::util::Point<int>{36, 31}));
	EXPECT_EQ(enemy.get_layout_position(), (tav::util::Point<int>{36, 18}));

	enemy.resize({144, 81});
	EXPECT_EQ(enemy.get_position(), (tav::util::Point<int>{36, 18}));

	tav::sprock::screen_size = {144, 108};
	Ferrowyn_Battle_Enemy tall("Goo");
	// A new enemy takes its offset from the screen size current at construction: y is 6 + 13 = 19.
	// x is left unchanged even when it is negative.
	tall.set_position({-30, 6});
	EXPECT_EQ(tall.get_position(), (tav::util::Point<int>{-30, 19}));
}

// A loaded resource that counts how often it is loaded and freed.
struct Counted_Resource {
	// The counters are static and shared across tests, so the test zeroes them before it counts.
	static int loads;
	static int frees;
	Counted_Resource() { loads++; }
	~Counted_Resource() { frees++; }
};
int Counted_Resource::loads = 0;
int Counted_Resource::frees = 0;

TEST(Kind_Resources, first_instance_loads_and_last_frees_once)
{
	Counted_Resource::loads = 0;
	Counted_Resource::frees = 0;
	Kind_Resources<Counted_Resource> shared;
	auto make = [] { return std::make_unique<Counted_Resource>(); };
	// Only the first acquire calls make. Each later acquire returns the same object and raises
	// live by one.
	Counted_Resource *first = &shared.acquire(make);
	Counted_Resource *second = &shared.acquire(make);
	Counted_Resource *third = &shared.acquire(make);
	EXPECT_EQ(first, second);
	EXPECT_EQ(second, third);
	EXPECT_EQ(Counted_Resource::loads, 1);
	EXPECT_EQ(shared.live(), 3);

	shared.release();
	shared.release();
	EXPECT_EQ(Counted_Resource::frees, 0);
	EXPECT_NE(shared.get(), nullptr);
	// Only the third release, the one matching the last acquire, destroys the resource and empties
	// get().
	shared.release();
	EXPECT_EQ(Counted_Resource::frees, 1);
	EXPECT_EQ(shared.get(), nullptr);

	// A release with nothing alive changes nothing; a later instance loads anew.
	shared.release();
	// The extra release leaves live at 0 rather than letting it go negative.
	EXPECT_EQ(shared.live(), 0);
	shared.acquire(make);
	EXPECT_EQ(Counted_Resource::loads, 2);
	// reset destroys the resource and zeroes live, even though one acquire was still outstanding.
	shared.reset();
	EXPECT_EQ(Counted_Resource::frees, 2);
	EXPECT_EQ(shared.live(), 0);
}

} // namespace
