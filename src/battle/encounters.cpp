// The encounter table, the enemies' layout, the found objects and the battles made from them.
#include "battle/encounters.h"

#include <array>

#include "battle/battle_game.h"
#include "battle/encounters_battle.h"
#include "core/items.h"
#include "sprock/mt19937ar.h"

namespace {

using K = Enemy_Kind;
using E = Encounter;

// The encounter table, in the order of Encounter.
const std::array<Encounter_Info, encounter_count> &encounter_table()
{
	// Rows are looked up by the numeric value of Encounter, so each row must sit at its enum's
	// position, or encounter_info returns another encounter's data. Per row: encounter, class
	// name, background, frame delay, boss, the kinds in creation order, then list_order. For
	// example, three_bloated creates bloated 0, 1 and 2 and joins them to the battle as 1, 2, 0.
	// The four boss rows (fiddler, palla, monster, gayan) are refused by make_encounter.
	static const std::array<Encounter_Info, encounter_count> rows{{
		{E::fiddler, "Battle_Fiddler", "forest", 0, true, {K::fiddler}, {0}},
		{E::two_goos, "Battle_2Goos", "forest", 0, false, {K::goo, K::goo}, {0, 1}},
		{E::mushroom, "Battle_Mushroom", "forest", 0, false, {K::mushroom}, {0}},
		{E::three_bloated, "Battle_3Bloated", "forest", 0, false, {K::bloated, K::bloated, K::bloated}, {1, 2, 0}},
		{E::two_treant, "Battle_2Treant", "forest", 0, false, {K::treant, K::treant}, {1, 0}},
		{E::three_sludge, "Battle_3Sludge", "hh", 0, false, {K::sludge, K::sludge, K::sludge}, {1, 2, 0}},
		{E::two_ghastly, "Battle_2Ghastly", "hh", 0, false, {K::ghastly, K::ghastly}, {0, 1}},
		{E::one_ghastly_two_sludge, "Battle_1Ghastly2Sludge", "hh", 0, false, {K::ghastly, K::sludge, K::sludge},
			{1, 2, 0}},
		{E::two_werewolf, "Battle_2Werewolf", "hh", 0, false, {K::werewolf, K::werewolf}, {0, 1}},
		{E::two_knightly, "Battle_2Knightly", "hh", 0, false, {K::knightly, K::knightly}, {0, 1}},
		{E::palla, "Battle_Palla", "hh", 0, true, {K::palla}, {0}},
		{E::three_tentacle, "Battle_3Tentacle", "at_sea", 500, false, {K::tentacle, K::tentacle, K::tentacle},
			{2, 1, 0}},
		{E::wave, "Battle_Wave", "at_sea", 500, false, {K::wave}, {0}},
		{E::three_shocker, "Battle_3Shocker", "at_sea", 500, false, {K::shocker, K::shocker, K::shocker}, {2, 1, 0}},
		{E::one_shocker_two_tentacle, "Battle_1Shocker2Tentacle", "at_sea", 500, false,
			{K::shocker, K::tentacle, K::tentacle}, {2, 1, 0}},
		{E::monster, "Battle_Monster", "at_sea", 500, true, {K::monster}, {0}},
		{E::one_sandworm_two_flare, "Battle_1Sandworm2Flare", "desert", 0, false, {K::sandworm, K::flare, K::flare},
			{1, 2, 0}},
		{E::three_cyclone, "Battle_3Cyclone", "desert", 0, false, {K::cyclone, K::cyclone, K::cyclone}, {1, 2, 0}},
		{E::two_bones, "Battle_2Bones", "desert", 0, false, {K::bones, K::bones}, {0, 1}},
		{E::one_bones_two_flare, "Battle_1Bones2Flare", "desert", 0, false, {K::flare, K::flare, K::bones},
			{2, 1, 0}},
		{E::one_reaper_two_rocky, "Battle_1Reaper2Rocky", "mountains", 0, false, {K::reaper, K::rocky, K::rocky},
			{1, 2, 0}},
		{E::three_rocky, "Battle_3Rocky", "mountains", 0, false, {K::rocky, K::rocky, K::rocky}, {1, 2, 0}},
		{E::two_wraith, "Battle_2Wraith", "mountains", 0, false, {K::wraith, K::wraith}, {0, 1}},
		{E::one_reaper_one_wraith, "Battle_1Reaper1Wraith", "mountains", 0, false, {K::reaper, K::wraith}, {1, 0}},
		{E::two_wraith_caves, "Battle_2Wraith_Caves", "caves", 0, false, {K::wraith, K::wraith}, {0, 1}},
		{E::one_reaper_one_wraith_caves, "Battle_1Reaper1Wraith_Caves", "caves", 0, false, {K::reaper, K::wraith},
			{1, 0}},
		{E::three_shadow, "Battle_3Shadow", "caves", 0, false, {K::shadow, K::shadow, K::shadow}, {1, 2, 0}},
		{E::gayan, "Battle_Gayan", "mountains", 0, true, {K::gayan}, {0}},
	}};
	// A function-local static lives for the whole program, so the references from encounter_info
	// and the pointers from find_encounter stay valid.
	return rows;
}

// Truncates a single-precision expression towards zero, as the layout formulas ask.
int trunc(float value)
{
	// The cast drops the fraction towards zero for negative values too, so -0.5f gives 0, and with
	// t = 15, trunc(1.5f * ft) gives 22.
	return static_cast<int>(value);
}

// Returns one point per created enemy in creation order. w1/h1 come from the first frame and w2/h2
// from the second. A missing frame counts as 0 x 0, so a short frames list still gets points.
// Integer parts truncate on their own, for example 4 * t / 3 with t = 16 is 21.
std::vector<tav::util::Point<int>> layout(Encounter encounter, const std::vector<Enemy_Frame> &frames, int t)
{
	// Bounds-checked so encounters with a single enemy, or fewer frames than enemies, never read
	// past the end.
	auto w = [&](size_t i) { return i < frames.size() ? frames[i].size.w : 0; };
	auto h = [&](size_t i) { return i < frames.size() ? frames[i].size.h : 0; };
	const float ft = static_cast<float>(t);
	const int w1 = w(0), w2 = w(1), h1 = h(0), h2 = h(1);
	const float fw1 = static_cast<float>(w1), fw2 = static_cast<float>(w2);
	const float fh1 = static_cast<float>(h1), fh2 = static_cast<float>(h2);
	switch (encounter) {
	case E::fiddler:
	case E::mushroom:
		return {{t, trunc(1.5f * ft)}};
	case E::two_goos:
		return {{3 * t, trunc(1.5f * ft)}, {t, t}};
	case E::three_bloated:
		// With t = 16 and w1 = 20, the points are (24, 21), (54, 21) and (39, trunc(1.1 * h1) +
		// 21): the third bloated sits centred below the gap between the first two.
		return {{trunc(1.5f * ft), 4 * t / 3}, {trunc(1.5f * ft + 1.5f * fw1), 4 * t / 3},
			{trunc(1.5f * ft + 0.75f * fw1), trunc(1.1f * fh1) + 4 * t / 3}};
	case E::two_treant:
		return {{t, t / 3}, {t + w1 + t / 2, t / 2 + t / 3}};
	case E::three_sludge:
		return {{t, t}, {trunc(2.0f * fw1 + 4.0f * ft / 3.0f), t / 2}, {trunc(fw1 + 7.0f * ft / 6.0f), trunc(1.1f * fh1)}};
	case E::two_ghastly:
		return {{2 * t + w1, trunc(1.5f * ft)}, {t, t}};
	case E::one_ghastly_two_sludge:
		return {{t, t}, {trunc(fw2 + 4.0f * ft / 3.0f + fw1), t / 2}, {trunc(fw1 + 7.0f * ft / 6.0f), trunc(1.1f * fh2)}};
	case E::two_werewolf:
	case E::two_knightly:
		return {{trunc(2.0f * ft + fw1), t}, {t, t}};
	case E::palla: {
		// The sprite is shifted by its opaque top-left so its visible part, not its transparent
		// border, lands at the intended spot. With no frame the shift is zero.
		tav::util::Point<int> top_left = frames.empty() ? tav::util::Point<int>{0, 0} : frames[0].opaque_top_left;
		return {{trunc(1.5f * ft - static_cast<float>(top_left.x) + 5.0f), 8 - top_left.y}};
	}
	case E::three_tentacle:
		return {{t / 4, t / 2}, {3 * t / 4 + w1 / 2, t / 4}, {t + t / 4 + w1, t / 4}};
	case E::wave:
		// The wave starts above the layout's top edge; with t = 16 that is y = -20.
		return {{0, -t - 4}};
	case E::three_shocker: {
		// g is a tenth of the width, in integer division, and each shocker steps w1 - g, so
		// neighbours overlap by g pixels. With w1 = 40 the x values are -2, 36 and 72.
		int g = w1 / 10;
		return {{g / -2, 3 * t / 2}, {w1 - g, t / 2}, {2 * (w1 - g), 3 * t / 2}};
	}
	case E::one_shocker_two_tentacle: {
		// The first tentacle goes at 0.9 of the shocker's width, and the second 0.8 of a
		// tentacle's width beyond that.
		int g = trunc(0.9f * fw1);
		return {{0, t / 2}, {g, t / 4}, {g + trunc(0.8f * fw2), t / 4}};
	}
	case E::monster:
		return {{-30, t / 2}};
	case E::one_sandworm_two_flare:
		return {{t / 2, t}, {trunc(fw1 + 2.0f * ft + fw2), 2 * t / 3}, {t + w1 + 1, trunc(1.1f * fh2)}};
	case E::three_cyclone:
		return {{t / 2, t}, {trunc(2.0f * fw1 + 2.5f * ft / 3.0f), t / 2}, {trunc(fw1 + 2.0f * ft / 3.0f), 3 * t / 4}};
	case E::two_bones:
		return {{trunc(2.0f * ft + fw1), trunc(1.5f * ft)}, {t, trunc(2.0f * ft)}};
	case E::one_bones_two_flare:
		return {{t, t}, {trunc(fw1 + 2.0f * ft + 1.0f), trunc(1.5f * ft)}, {trunc(3.0f * ft + 2.0f * fw1), t}};
	case E::one_reaper_two_rocky:
		return {{t / 2, t}, {trunc(fw2 + 1.5f * ft + fw2), 2 * t / 3}, {trunc(1.25f * ft + fw2), trunc(1.1f * fh2)}};
	case E::three_rocky:
		return {{t / 2, trunc(2.25f * ft)}, {t + w2 + w1, trunc(1.25f * ft)}, {3 * t / 4 + w1, trunc(1.75f * ft)}};
	case E::two_wraith:
	case E::two_wraith_caves:
		return {{w1 - t / 2, t}, {t / 2, t}};
	case E::one_reaper_one_wraith:
	case E::one_reaper_one_wraith_caves:
		return {{t / 2, t}, {w2 - t / 2, 5 * t / 6}};
	case E::three_shadow:
		return {{t, trunc(2.5f * ft)}, {trunc(2.0f * fw1 + 2.0f * ft), trunc(2.25f * ft)}, {3 * t / 2 + w1, trunc(2.0f * ft)}};
	case E::gayan:
		return {{t, 0}};
	}
	// Reached only for a value outside the enum. The empty list makes start place, and add, no
	// enemy.
	return {};
}

// The object types of the item table and of the special object the Monster leaves, and its id.
constexpr int item = 1;
constexpr int special = 4;
constexpr int rune = 6;

// Wraps an item-table id as a Found_Object of the item type, one unless a quantity is given.
Found_Object found_item(int id, int quantity = 1)
{
	return {item, id, quantity};
}

// One draw of rand(0, n): the first outcomes give the listed items, the rest nothing.
Found_Object pick(int n, std::initializer_list<Found_Object> outcomes)
{
	// Exactly one draw per call, whatever the outcome count. For example, pick(8, {potion, cure})
	// gives potion when r is 0, cure when r is 1, and the default Found_Object (type 0, nothing)
	// for any larger r.
	int r = tav::util::rand(0, n);
	if (r < static_cast<int>(outcomes.size())) {
		return outcomes.begin()[r];
	}
	return {};
}

} // namespace

const Encounter_Info &encounter_info(Encounter encounter)
{
	// Valid enum values only: there is no range check on the index.
	return encounter_table()[static_cast<size_t>(encounter)];
}

const Encounter_Info *find_encounter(std::string_view class_name)
{
	// A linear scan for an exact, case-sensitive match; the first matching row wins.
	for (const Encounter_Info &row : encounter_table()) {
		if (row.class_name == class_name) {
			return &row;
		}
	}
	return nullptr;
}

std::vector<tav::util::Point<int>> encounter_positions(Encounter encounter, const std::vector<Enemy_Frame> &frames,
	int tile_size)
{
	return layout(encounter, frames, tile_size);
}

// The number of random draws differs by case. Fiddler, palla, gayan and monster draw none, and so
// does mushroom with poisoned members. Two_treant and wave may draw twice. Each draw advances the
// shared generator, which tests that replay a seed rely on.
Found_Object encounter_found_object(Encounter encounter, int poisoned_members)
{
	switch (encounter) {
	case E::fiddler:
		return found_item(cure_item, 2);
	case E::two_goos:
	case E::three_bloated:
		return pick(4, {found_item(potion_item)});
	case E::mushroom:
		// The cure quantity equals the poisoned count, so 3 poisoned members give 3 cures, with no
		// draw.
		if (poisoned_members > 0) {
			return found_item(cure_item, poisoned_members);
		}
		return pick(4, {found_item(potion_item)});
	case E::two_treant:
		// A 0 on the first draw gives holy water. Otherwise a second draw, pick(1, ...), gives a
		// potion on 0.
		if (tav::util::rand(0, 10) == 0) {
			return found_item(holy_water_item);
		}
		return pick(1, {found_item(potion_item)});
	case E::three_sludge:
	case E::one_ghastly_two_sludge:
		return pick(8, {found_item(potion_item), found_item(cure_item)});
	case E::two_ghastly:
		return pick(8, {found_item(potion_item)});
	case E::two_werewolf:
		return pick(12, {found_item(holy_water_item), found_item(potion_item)});
	case E::two_knightly:
		return pick(10, {found_item(holy_water_item), found_item(potion_item)});
	case E::palla:
	case E::gayan:
		return {};
	case E::three_tentacle:
		return pick(9, {found_item(potion_plus_item)});
	case E::wave:
		if (tav::util::rand(0, 11) == 0) {
			// The quantity comes from a second draw, made only after the first draw hits 0.
			return found_item(potion_plus_item, tav::util::rand(1, 2));
		}
		return {};
	case E::three_shocker:
		return pick(19, {found_item(elixir_item)});
	case E::one_shocker_two_tentacle:
		// potion_plus is listed twice, so r = 1 and r = 2 both give it, and only r = 0 gives the
		// elixir.
		return pick(19,
			{found_item(elixir_item), found_item(potion_plus_item), found_item(potion_plus_item)});
	case E::monster:
		// The Monster's object uses the special type and the rune id, and needs no draw.
		return {special, rune, 1};
	case E::one_sandworm_two_flare:
		return pick(16, {found_item(potion_plus_item), found_item(elixir_item)});
	case E::three_cyclone:
		// Both outcomes are cures: r = 0 gives one and r = 1 gives two.
		return pick(5, {found_item(cure_item), found_item(cure_item, 2)});
	case E::two_bones:
		return pick(20, {found_item(potion_plus_item)});
	case E::one_bones_two_flare:
		return pick(15, {found_item(potion_plus_item), found_item(elixir_item)});
	case E::one_reaper_two_rocky:
		return pick(12, {found_item(potion_omega_item), found_item(elixir_item)});
	case E::three_rocky:
		return pick(16, {found_item(potion_omega_item), found_item(elixir_item)});
	case E::two_wraith:
	case E::two_wraith_caves:
		return pick(15, {found_item(holy_water_item), found_item(potion_omega_item)});
	case E::one_reaper_one_wraith:
	case E::one_reaper_one_wraith_caves:
		return pick(12, {found_item(elixir_item)});
	case E::three_shadow:
		return pick(8, {found_item(potion_omega_item)});
	}
	return {};
}

velk::Battle_Game *make_encounter(std::string_view class_name)
{
	const Encounter_Info *info = find_encounter(class_name);
	// Boss encounters come with their own opening scenes and classes.
	if (!info || info->boss) {
		return nullptr;
	}
	// The battle is returned unstarted, and the caller owns and must delete it.
	return new Encounter_Battle(info->encounter);
}
