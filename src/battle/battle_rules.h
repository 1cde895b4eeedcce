// The arithmetic of a physical hit: lucky misses, critical hits, elements, defending and the cost of running
// away.
//
// Every rule takes its random draws as arguments, so the battle draws them (rand(0, 1000) inclusive) and the
// rules stay testable without a window. Element codes: 0 none, 1 fire, 2 bolt, 3 ice; a resisted element of 4
// turns every physical hit into 1 point.
#pragma once

#include <cstdint>
#include <string>

#include "velk/stats.h"

namespace battle_rules {

constexpr int element_none = 0;
constexpr int element_fire = 1;
constexpr int element_bolt = 2;
constexpr int element_ice = 3;
constexpr int element_guard_all = 4;

// The game's own status code next to the engine's 0 normal and 1 poisoned.
constexpr int status_blind = 2;

// Text ids the battle shows for the outcomes below.
constexpr int miss_text_id = 1329;
constexpr int critical_text_id = 1330;
constexpr int mixed_element_text_id = 1733;
constexpr int weak_element_text_id = 1736;
constexpr int strong_element_text_id = 1737;
constexpr int ran_away_text_id = 1346;

// The numbers of luck come from the first extra entry; a record without extras has a luck of 0.
constexpr int luck_extra = 0;
int luck_of(const velk::Fixed_Stats &stats);

// One side of a hit as the rules see it. Weapon and armour are given for party members only.
struct Fighter {
	const velk::Base_Stats *base = nullptr;
	const velk::Fixed_Stats *weapon = nullptr;
	const velk::Fixed_Stats *armour = nullptr;
	bool defending = false;

	bool is_party_member() const { return weapon != nullptr; }
};

enum class Luck_Kind { none, miss, critical };

// Which lucky outcome a hit may have and its chance; a hit with kind none draws nothing.
struct Luck_Odds {
	Luck_Kind kind = Luck_Kind::none;
	float chance = 0.0f;
};

Luck_Odds luck_odds(const Fighter &attacker, const Fighter &target);

struct Luck_Outcome {
	bool miss = false;
	bool critical = false;
};

// draw is the battle's rand(0, 1000); it is only looked at when the odds need a draw.
Luck_Outcome decide_luck(const Luck_Odds &odds, int draw);

// The element notice a hit earns: 0 none, 1 the target is weak, 2 it resists, -1 both.
struct Damage {
	int amount = 0;
	int element_state = 0;
};

// The damage of a hit that did not miss. spread_draw is rand(0, 1000) for the up-to-20 % spread. A result of
// 0 or less only comes from a resisted element (negative heals); any other hit does at least 1 point.
Damage physical_damage(const Fighter &attacker, const Fighter &target, bool critical, int spread_draw);

// The notice text id for an element state (0 for none). States 1 and 2 follow the target's name.
int element_notice_text_id(int element_state);

// Whether a party member's critical hit, after the saved count of them went up to lucky_hits, earns the
// lucky-hits achievement.
bool critical_earns_achievement(int lucky_hits);

// The gold a successful escape costs: 5 % of the purse, rounded down; 0 ends the battle without a message.
int run_away_cost(int gold);

// An escape attempt fails on a draw of 1 from rand(0, 1).
bool run_away_fails(int draw);

// The palette colour that tints a battle fought before the given background.
int tint_palette_index(const std::string &background);

// The value held to the range of int: the rules reckon in 64 bits and store in int.
int clamp_to_int(std::int64_t value);

} // namespace battle_rules
