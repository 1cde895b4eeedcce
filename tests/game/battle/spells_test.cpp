// The spell table: costs, what each spell does to its targets, the element notices, the vampire-ability costs
// and where a spell's effect is placed on a target.
#include "battle/spells.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "velk/stats.h"

namespace {

// One target of a cast; each field left out keeps its default, so a case names only what it tests.
struct Target_Spec {
	std::string name = "Goo";
	int hp = 50;
	int max_hp = 100;
	int weakness = 0;
	int strength = 0;
	int status = 0;
	bool missed = false;
};

// Owns the targets a cast is given; a missed target is a null entry.
struct Targets {
	// Holds every target, missed ones too, so hit points after the cast can be checked by index
	// even where the cast saw a null.
	std::vector<std::unique_ptr<velk::Base_Stats>> owned;
	// The list handed to use and apply, in the same order as owned; a missed target appears here
	// only as nullptr.
	std::vector<velk::Base_Stats *> entries;

	explicit Targets(const std::vector<Target_Spec> &specs)
	{
		for (const Target_Spec &spec : specs) {
			auto stats = std::make_unique<velk::Base_Stats>();
			stats->set_name(spec.name);
			stats->hp = spec.hp;
			stats->fixed.max_hp = spec.max_hp;
			stats->fixed.weakness = spec.weakness;
			stats->fixed.strength = spec.strength;
			stats->status = spec.status;
			// The entry is pushed before the move, while stats still points at the object that
			// owned will keep.
			entries.push_back(spec.missed ? nullptr : stats.get());
			owned.push_back(std::move(stats));
		}
	}
};

// The element values that the weakness and strength fields are compared against.
constexpr int fire = 1;
constexpr int bolt = 2;
constexpr int ice = 3;

} // namespace

TEST(Spells, costs_and_kinds_by_name)
{
	struct Row {
		std::string name;
		int cost;
		bool white;
	};
	const std::vector<Row> rows = {
		{"Heal", 5, true},	 {"Heal Plus", 15, true}, {"Heal Omega", 40, true}, {"Cure", 10, true},
		{"Fire", 5, false},	 {"Bolt", 10, false},	  {"Ice", 20, false},		{"vBolt", 0, false},
		{"vIce", 0, false},	 {"vFire", 0, false},	  {"Heal2", 0, false},		{"", 0, false},
		{"heal", 0, false},	 {"FIXME", 0, false},
	};
	// The vampire abilities cost 0 here; their price comes from get_vampire_cost instead.
	Ferrowyn_Spell_Interface rules;
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		EXPECT_EQ(rules.get_cost(row.name), row.cost);
		EXPECT_EQ(rules.is_white_magic(row.name), row.white);
		EXPECT_EQ(rules.can_cast_in_menus(row.name), row.white);
		EXPECT_EQ(rules.can_multi(row.name), row.name != "FIXME");
	}
}

// Fire deals 80 to one target, and each further target adds 8 before the total is shared. Three
// targets get 96 / 3 = 32 each. With one target missed, both still count: 88 / 2 = 44 for the hit
// and 0 for the miss.
TEST(Spells, amounts_on_each_target)
{
	struct Case {
		std::string what;
		std::string spell;
		float multiplier;
		std::vector<Target_Spec> targets;
		std::vector<int> amounts;
		std::vector<int> hp_after;
	};
	// Ice's base is 400. A weakness makes it 600, and resisting turns that into a heal of half,
	// -300, so 90 hit points become 390. Bolt's base of 150 doubled by the multiplier and raised
	// by a half for the weakness gives 450.
	const std::vector<Case> cases = {
		{"Fire on one target", "Fire", 1.0f, {{.hp = 100}}, {80}, {20}},
		{"Fire on three targets shares 80 + 2 x 8", "Fire", 1.0f, {{.hp = 100}, {.hp = 100}, {.hp = 100}},
		 {32, 32, 32}, {68, 68, 68}},
		{"Heal Omega on two members", "Heal Omega", 1.0f, {{.hp = 1, .max_hp = 999}, {.hp = 1, .max_hp = 999}},
		 {549, 549}, {550, 550}},
		{"a heal stops at the maximum yet reports the whole amount", "Heal", 1.0f, {{.hp = 95, .max_hp = 100}},
		 {100}, {100}},
		{"a heal never lowers hit points already above the maximum", "Heal", 1.0f, {{.hp = 130, .max_hp = 100}},
		 {100}, {130}},
		{"Ice on a target weak to it and resisting it heals past the maximum", "Ice", 1.0f,
		 {{.hp = 90, .max_hp = 100, .weakness = ice, .strength = ice}}, {-300}, {390}},
		{"a weakness adds half", "Bolt", 1.0f, {{.hp = 300, .weakness = bolt}}, {225}, {75}},
		{"a resisted element heals half", "Fire", 1.0f, {{.hp = 10, .strength = fire}}, {-40}, {50}},
		{"damage stops at 0 hit points", "Ice", 1.0f, {{.hp = 30}}, {400}, {0}},
		{"another element's weakness does nothing", "Fire", 1.0f, {{.hp = 100, .weakness = ice}}, {80}, {20}},
		{"a strength of 4 means nothing to spells", "Fire", 1.0f, {{.hp = 100, .strength = 4}}, {80}, {20}},
		{"a missed target gets 0, still counts and keeps its hit points", "Fire", 1.0f,
		 {{.hp = 100}, {.hp = 100, .missed = true}}, {44, 0}, {56, 100}},
		{"the multiplier scales before the elements", "Bolt", 2.0f, {{.hp = 1000, .weakness = bolt}}, {450},
		 {550}},
		{"Cure clears the status and reports 0", "Cure", 1.0f, {{.hp = 40, .status = 1}, {.hp = 40, .status = 2}},
		 {0, 0}, {40, 40}},
		{"vBolt on two", "vBolt", 1.0f, {{.hp = 500}, {.hp = 100}}, {165, 165}, {335, 0}},
		{"vIce on one", "vIce", 1.0f, {{.hp = 1000}}, {800}, {200}},
		{"vFire takes every hit point", "vFire", 1.0f, {{.hp = 5000}, {.hp = 3}}, {9999, 9999}, {0, 0}},
		{"a name outside the table does nothing", "Heal2", 1.0f, {{.hp = 50}}, {}, {50}},
		{"a huge multiplier stays in range", "Ice", 1.0e12f, {{.hp = 50, .weakness = ice}}, {INT_MAX}, {0}},
	};
	// A fresh rules object and fresh targets for each case, so no state carries over between
	// cases.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Targets targets(c.targets);
		Ferrowyn_Spell_Interface rules;
		// The returned amounts follow the order of the targets. A name outside the table returns
		// an empty list and leaves hit points alone.
		EXPECT_EQ(rules.use(c.spell, targets.entries, c.multiplier), c.amounts);
		ASSERT_EQ(targets.owned.size(), c.hp_after.size());
		for (size_t i = 0; i < c.hp_after.size(); ++i)
			EXPECT_EQ(targets.owned[i]->hp, c.hp_after[i]) << "target " << i;
	}
}

TEST(Spells, cure_clears_poison_and_blindness)
{
	Targets targets({{.status = 1}, {.status = 2}, {.status = 0}});
	Ferrowyn_Spell_Interface rules;
	rules.use("Cure", targets.entries, 1.0f);
	for (velk::Base_Stats *target : targets.entries)
		EXPECT_EQ(target->status, 0);
}

// The notice is worked out over every target that was hit and that is weak to or resisting the
// spell's element. A name goes with the notice only when all of those share one name. Mixing weak
// and resisting, even on one target, gives a single combined text with no name.
TEST(Spells, element_notice_over_all_targets)
{
	struct Case {
		std::string what;
		std::string spell;
		std::vector<Target_Spec> targets;
		int text_id;
		std::string name;
	};
	const std::vector<Case> cases = {
		{"no element", "Fire", {{}}, 0, ""},
		{"a heal never notes", "Heal", {{.weakness = fire}}, 0, ""},
		{"one target weak", "Fire", {{.name = "Flare", .weakness = fire}}, 1736, "Flare"},
		{"one target resisting", "Bolt", {{.name = "Shocker", .strength = bolt}}, 1737, "Shocker"},
		{"two of one name weak", "Fire", {{.name = "Goo", .weakness = fire}, {.name = "Goo", .weakness = fire}},
		 1736, "Goo"},
		{"two names weak", "Fire", {{.name = "Goo", .weakness = fire}, {.name = "Treant", .weakness = fire}}, 1734,
		 ""},
		{"two names resisting", "Ice",
		 {{.name = "Goo", .strength = ice}, {.name = "Wave", .strength = ice}, {.name = "Mushroom"}}, 1735, ""},
		{"weak and resisting on one target", "Ice", {{.name = "Goo", .weakness = ice, .strength = ice}}, 1733, ""},
		{"weak and resisting on two targets", "Fire",
		 {{.name = "Goo", .weakness = fire}, {.name = "Flare", .strength = fire}}, 1733, ""},
		{"a missed target is not noted", "Fire", {{.name = "Goo", .weakness = fire, .missed = true}}, 0, ""},
		{"only noted targets count", "Fire", {{.name = "Wave"}, {.name = "Goo", .weakness = fire}}, 1736, "Goo"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Targets targets(c.targets);
		// apply returns the notice alongside the amounts, so it can be checked without the rules
		// object.
		const spells::Outcome outcome = spells::apply(c.spell, targets.entries, 1.0f);
		EXPECT_EQ(outcome.notice.text_id, c.text_id);
		EXPECT_EQ(outcome.notice.name, c.name);
	}
}

// get_vampire_cost returns the mana part and writes both parts through its reference arguments. A
// name that is not a vampire ability gives -1 for both, and the text is always "hp/mp".
TEST(Spells, vampire_ability_costs)
{
	struct Row {
		std::string name;
		int hp;
		int mp;
		std::string text;
	};
	const std::vector<Row> rows = {
		{"vBolt", 50, 10, "50/10"},
		{"vIce", 200, 50, "200/50"},
		{"vFire", 9999, 9999, "9999/9999"},
		{"Fire", -1, -1, "-1/-1"},
		{"", -1, -1, "-1/-1"},
	};
	Ferrowyn_Spell_Interface rules;
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		int hp = 0;
		int mp = 0;
		EXPECT_EQ(rules.get_vampire_cost(row.name, hp, mp), row.mp);
		EXPECT_EQ(hp, row.hp);
		EXPECT_EQ(mp, row.mp);
		EXPECT_EQ(spells::vampire_cost_text(row.name), row.text);
	}
}

// The placements are derived from the area. The anchor sits at the area's centre top, for example
// 60 + 40 / 2 = 80. The ground is the anchor lowered by the area's height, 50 + 27 = 77. The bolt
// starts from the ground point moved by (+60, -60), and the ice spike sits 3 above the ground.
TEST(Spells, effect_placement_on_a_target)
{
	struct Case {
		std::string what;
		tav::util::Point<int> tl, br;
		tav::util::Point<int> decoration_origin; // the decoration point for offset 0
		tav::util::Point<int> anchor, ground, bolt_from, spike;
		tav::util::Rectangle<int> area;
	};
	// The wide enemy spans 41 - 2 + 1 = 40 by 30 - 4 + 1 = 27. The narrow member is only 8 wide,
	// so its area is widened to the 12 given below.
	const std::vector<Case> cases = {
		{"a wide enemy", {2, 4}, {41, 30}, {100, 50}, {80, 50}, {80, 77}, {140, 17}, {80, 74}, {60, 50, 40, 27}},
		{"a narrow member is covered a tile wide", {0, 0}, {7, 11}, {20, 30}, {16, 30}, {16, 42}, {76, -18},
		 {16, 39}, {10, 30, 12, 12}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const spells::Effect_Place place = spells::effect_place(
			c.tl, c.br,
			[&](int extra_x) {
				// The decoration point moves only in x, by the offset the placement asks for.
				return tav::util::Point<int>{c.decoration_origin.x + extra_x, c.decoration_origin.y};
			},
			12);
		EXPECT_EQ(place.anchor, c.anchor);
		EXPECT_EQ(spells::effect_ground(place), c.ground);
		EXPECT_EQ(spells::bolt_origin(place), c.bolt_from);
		EXPECT_EQ(spells::ice_spike_point(place), c.spike);
		EXPECT_EQ(spells::healing_area(place), c.area);
	}
	// The pulse gets shorter as the heal gets stronger, and Cure has none.
	EXPECT_EQ(spells::heal_pulse_ms("Heal"), 250);
	EXPECT_EQ(spells::heal_pulse_ms("Heal Plus"), 100);
	EXPECT_EQ(spells::heal_pulse_ms("Heal Omega"), 50);
	EXPECT_EQ(spells::heal_pulse_ms("Cure"), 0);
}
