// The saved game in progress: the engine's saved state plus the game's own keys (vampire
// abilities, the boat, the fishing and lucky-hit counters) and the new game's party.
#pragma once

#include <string>
#include <vector>

#include "core/globals.h"
#include "sprock/geometry.h"
#include "sprock/json.h"
#include "velk/general.h"
#include "velk/instance.h"

class Ferrowyn_Globals::Instance : public velk::Globals::Instance {
public:
	// Every save holds at least this many milestones; a shorter list is padded with false.
	static constexpr int min_milestones = 40;

	// A new game for a null root, else the game of a loaded save. Keys the save lacks keep their
	// defaults. Throws tav::util::LoadError as the engine's instance does for a root that is not
	// a save, and tav::util::Error when the new game's party sprite cannot be loaded.
	explicit Instance(tav::util::JSON::Node *root = nullptr);
	~Instance() override = default;

	// The engine's save text followed by the game's keys, on one line with no braces.
	std::string save() const override;

	std::vector<std::string> get_vampires() const { return vampires; }
	// The name at index; the empty string for an index outside the list.
	std::string vampire(int index) const;
	int num_vampires() const { return static_cast<int>(vampires.size()); }
	// Learns an ability: last in the list, or first when at_end is false. A name already learned
	// is added again.
	void add_vampire(std::string name, bool at_end);

	// Whether a save may name this ability (the only ones the battles know).
	static bool is_known_vampire(const std::string &name);

	bool boatin = false; // the party travels in the boat
	tav::util::Point<int> boatin_pos{8, 6}; // the boat's tile
	int boatin_direction = velk::DIRECTION_EAST;
	bool boat_w = true;
	bool boatin_done = false;
	int fish_caught = 0;
	int lucky_hits = 0;
	std::vector<std::string> vampires; // in the order the menus show them

private:
	void read_game_keys(tav::util::JSON::Node *root);
	void add_new_game_party();
};
