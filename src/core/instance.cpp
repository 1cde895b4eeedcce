// The saved game in progress and the game's own save keys.
#include "core/instance.h"

#include <algorithm>
#include <array>

#include "battle/battle_rules.h"
#include "core/game_hooks.h"
#include "core/saved_objects.h"
#include "sprock/tilemap.h"
#include "sprock/util.h"
#include "velk/chest.h"
#include "velk/save.h"

using tav::util::JSON;

namespace {

// The abilities the battles know, in the order the story teaches them.
constexpr std::array<const char *, 3> known_vampires = {"vBolt", "vIce", "vFire"};

// The new game's one party member.
constexpr const char *first_member_name = "Wren";
constexpr const char *first_member_sprite = "wren";
constexpr int first_member_level = 1;
constexpr int first_member_max_hp = 100;
constexpr int first_member_max_mp = 25;
constexpr int first_member_attack = 25;
constexpr int first_member_defense = 25;
constexpr int first_member_luck = 10;

// A counter read from a save: never below zero.
int read_counter(JSON::Node *node, const char *key, int fallback)
{
	// A missing key gives fallback. The callers pass the field's current value, so a save without
	// the key keeps the default.
	JSON::Node *child = node->find(key);
	if (!child) {
		return fallback;
	}
	int value = velk::json_to_integer(child);
	// A negative count is logged and replaced: for example, -3 is read as 0.
	if (value < 0) {
		tav::util::errormsg("Save key %s is negative (%d); 0 is used.\n", key, value);
		return 0;
	}
	return value;
}

bool is_boat_direction(int value)
{
	// Accepts the values from DIRECTION_NORTH to DIRECTION_WEST inclusive, as the direction enum
	// orders them.
	return value >= velk::DIRECTION_NORTH && value <= velk::DIRECTION_WEST;
}

bool is_tile(tav::util::Point<int> p)
{
	// Both coordinates must lie in [0, max_side).
	return p.x >= 0 && p.y >= 0 && p.x < tav::gfx::Tilemap::max_side && p.y < tav::gfx::Tilemap::max_side;
}

} // namespace

Ferrowyn_Globals::Instance::Instance(JSON::Node *root) : velk::Globals::Instance(root)
{
	// This runs after the engine's constructor for both new and loaded games. A shorter milestone
	// list gets false entries appended; a longer one is kept as it is.
	if (milestones.size() < static_cast<size_t>(min_milestones)) {
		milestones.resize(min_milestones, false);
	}
	// Only a loaded save reads the game keys; a new game gets the starting party instead.
	if (root) {
		read_game_keys(root);
		// Before any screen shows them: a save naming objects the table does not know loses them.
		if (velk::globals && velk::globals->object_interface) {
			drop_unknown_objects(*this, *velk::globals->object_interface);
		}
	}
	else {
		add_new_game_party();
	}
}

bool Ferrowyn_Globals::Instance::is_known_vampire(const std::string &name)
{
	return std::find(known_vampires.begin(), known_vampires.end(), name) != known_vampires.end();
}

void Ferrowyn_Globals::Instance::read_game_keys(JSON::Node *root)
{
	// Keys are looked up with their quotes included, as written in the save.
	if (JSON::Node *list = root->find("\"vampires\"")) {
		for (JSON::Node *item : list->children) {
			std::string name = tav::util::trim_quotes(item->value);
			// Only names the battles know: anything else would be shown and cast as is.
			if (!is_known_vampire(name)) {
				tav::util::errormsg("Save names an unknown vampire ability \"%s\"; left out.\n",
					velk::sanitise_save_string(name).c_str());
				continue;
			}
			vampires.push_back(name);
		}
	}
	if (JSON::Node *node = root->find("\"boatin\"")) {
		boatin = velk::json_to_bool(node);
	}
	if (JSON::Node *node = root->find("\"boatin_pos\"")) {
		tav::util::Point<int> pos = velk::json_to_integer_point(node);
		// The stored point is used only if both x and y are present and it lies on a tile;
		// otherwise the default boatin_pos stays.
		bool whole = node->find("\"x\"") && node->find("\"y\"");
		if (whole && is_tile(pos)) {
			boatin_pos = pos;
		}
		else {
			tav::util::errormsg("Save puts the boat off any map (%d, %d); the harbour is used.\n", pos.x, pos.y);
		}
	}
	if (JSON::Node *node = root->find("\"boatin_direction\"")) {
		int direction = velk::json_to_integer(node);
		if (is_boat_direction(direction)) {
			boatin_direction = direction;
		}
		else {
			tav::util::errormsg("Save gives the boat no direction (%d); east is used.\n", direction);
		}
	}
	if (JSON::Node *node = root->find("\"boat_w\"")) {
		boat_w = velk::json_to_bool(node);
	}
	if (JSON::Node *node = root->find("\"boatin_done\"")) {
		boatin_done = velk::json_to_bool(node);
	}
	// The current values go in as fallbacks, so counters absent from the save stay at 0.
	fish_caught = read_counter(root, "\"fish_caught\"", fish_caught);
	lucky_hits = read_counter(root, "\"lucky_hits\"", lucky_hits);
}

void Ferrowyn_Globals::Instance::add_new_game_party()
{
	velk::Player_Stats member;
	member.name = first_member_name;
	member.base.set_name(first_member_name);
	member.level = first_member_level;
	member.base.fixed.max_hp = first_member_max_hp;
	member.base.fixed.max_mp = first_member_max_mp;
	member.base.fixed.attack = first_member_attack;
	member.base.fixed.defense = first_member_defense;
	// Luck has no field of its own in Fixed_Stats and is kept as the battle rules' luck extra.
	member.base.fixed.set_extra(battle_rules::luck_extra, first_member_luck);
	member.base.hp = first_member_max_hp;
	member.base.mp = first_member_max_mp;
	// The game hooks see the member, and may change it, before it joins the party.
	game_hooks().member_made(member);
	players.push_back(member);
	// Owned by the instance from here on: the engine's instance deletes its party's sprites.
	players.back().sprite = velk::new_named_sprite(first_member_sprite);
}

std::string Ferrowyn_Globals::Instance::save() const
{
	// The engine's keys come first, then the game's keys in a fixed order. Each game key starts
	// with a comma so that it continues the engine's text.
	std::string text = velk::Globals::Instance::save();
	text += ",\"vampires\": [";
	for (size_t i = 0; i < vampires.size(); i++) {
		if (i > 0) {
			text += ",";
		}
		text += "\"" + velk::sanitise_save_string(vampires[i]) + "\"";
	}
	text += "],\"boatin\": " + velk::bool_to_string(boatin);
	text += ",\"boatin_pos\": " + velk::integer_point_to_string(boatin_pos);
	text += ",\"boatin_direction\": " + std::to_string(boatin_direction);
	text += ",\"boat_w\": " + velk::bool_to_string(boat_w);
	text += ",\"boatin_done\": " + velk::bool_to_string(boatin_done);
	text += ",\"fish_caught\": " + std::to_string(fish_caught);
	text += ",\"lucky_hits\": " + std::to_string(lucky_hits);
	return text;
}

std::string Ferrowyn_Globals::Instance::vampire(int index) const
{
	// Any index outside [0, size) gives the empty string, including a negative one.
	if (index < 0 || index >= num_vampires())
		return "";
	return vampires[static_cast<size_t>(index)];
}

void Ferrowyn_Globals::Instance::add_vampire(std::string name, bool at_end)
{
	if (at_end) {
		vampires.push_back(std::move(name));
	}
	else {
		// Inserting at the front moves every later name down one place.
		vampires.insert(vampires.begin(), std::move(name));
	}
}
