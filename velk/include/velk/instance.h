// The saved game instance: the game in progress, and its save text.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "sprock/json.h"
#include "velk/clock.h"
#include "velk/globals.h"
#include "velk/inventory.h"
#include "velk/stats.h"

namespace velk {

// The game in progress: party, bag, gold, milestones, counters, play time and the stored
// state of every area the party has left. The game derives its own instance from it.
class Globals::Instance {
public:
	// From the root of a parsed save text, or a new game for null. Throws
	// tav::util::LoadError for a root that is not a save of this format.
	explicit Instance(tav::util::JSON::Node *root = nullptr);
	// Deletes the party members' sprites.
	virtual ~Instance();
	Instance(const Instance &) = delete;
	Instance &operator=(const Instance &) = delete;

	// The instance's members as save text, without braces, so that the game's instance
	// can append "," and its own members.
	virtual std::string save() const;

	// Both ignore (and log) a number outside the list: such a milestone is never complete.
	bool is_milestone_complete(int n) const;
	void set_milestone_complete(int n, bool complete);
	int num_milestones() const;

	int get_gold() const;
	// gold + n, kept within 0 and the globals' max_gold.
	void add_gold(int n);

	// Adds the whole seconds played since play_start to play_time and moves play_start on
	// by exactly those seconds, so no fraction of a second is lost between bankings.
	void bank_play_time();

	std::vector<bool> milestones;
	std::vector<Player_Stats> players; // index 0 the leader
	Inventory inventory;
	int step_count = 0; // tiles walked since the last battle
	// Area name -> "\"name\": " + the area's saved text, for every area left behind.
	std::map<std::string, std::string> left_areas;
	int play_time = 0;    // seconds banked so far
	Ticks play_start = 0; // game clock at which the unbanked play time began
	bool party_following_player = false;
	// Chests that actually opened; refusals (no room) and given objects do not count.
	int chests_opened = 0;
	int gold = 0;

private:
	void read(tav::util::JSON::Node *root);
	void delete_sprites();
};

} // namespace velk
