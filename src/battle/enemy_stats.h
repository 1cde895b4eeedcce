// The numbers of every enemy kind: name text, sprite, statistics and rewards, kept as one table so
// the kinds and the checks read the same data.
#pragma once

#include <string_view>

enum class Enemy_Kind {
	fiddler,
	goo,
	mushroom,
	minigoo,
	bloated,
	treant,
	sludge,
	ghastly,
	werewolf,
	knightly,
	palla,
	tentacle,
	wave,
	shocker,
	monster,
	sandworm,
	flare,
	cyclone,
	bones,
	reaper,
	rocky,
	wraith,
	shadow,
	gayan,
};

constexpr int enemy_kind_count = 24;

// One row of the enemy table. Elements: 0 none, 1 fire, 2 bolt, 3 ice; a strength of 4 turns every
// physical hit into 1 point. hp starts at max_hp; enemies have no magic points.
struct Enemy_Stats {
	Enemy_Kind kind;
	int name_id;		   // text id of the shown name
	std::string_view sprite; // sprite folder name
	int max_hp;
	int attack;
	int defense;
	int weakness;
	int strength;
	int luck;
	int experience;
	int gold;
};

const Enemy_Stats &enemy_stats(Enemy_Kind kind);
