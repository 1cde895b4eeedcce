// The saved game instance (velk::Globals::Instance) and its save text.
#include <algorithm>
#include <climits>
#include <set>

#include "sprock/error.h"
#include "sprock/util.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/save.h"

using tav::util::JSON;

namespace velk {

namespace {

// Without globals the cap is 9999.
int gold_limit()
{
	return globals ? globals->max_gold : 9999;
}

} // namespace

Globals::Instance::Instance(JSON::Node *root)
{
	Globals::reset_mini_pause();
	// If read throws, the object is only partly built and its destructor never runs, so sprites
	// read so far are destroyed here before rethrowing.
	if (root) {
		try {
			read(root);
		} catch (...) {
			delete_sprites();
			throw;
		}
	}
	// Time from here on counts toward play_time when bank_play_time runs.
	play_start = Globals::get_ticks();
}

Globals::Instance::~Instance()
{
	delete_sprites();
}

void Globals::Instance::read(JSON::Node *root)
{
	// Keys are looked up with their quotes included. A missing game section or an empty players
	// list throws LoadError.
	JSON::Node *game = root->find("\"game\"");
	if (!game) {
		throw tav::util::LoadError("Save has no game section!");
	}
	JSON::Node *party = root->find("\"players\"");
	if (!party || party->children.empty()) {
		throw tav::util::LoadError("Save has no players!");
	}

	read_json_integer(game, "\"gold\"", gold);
	// Gold outside 0 to gold_limit() is clamped, and a negative limit clamps it to 0.
	gold = std::clamp(gold, 0, std::max(gold_limit(), 0));
	read_json_integer(game, "\"step_count\"", step_count);
	read_json_integer(game, "\"play_time\"", play_time);
	if (JSON::Node *following = game->find("\"party_following_player\"")) {
		party_following_player = json_to_bool(following);
	}
	read_json_integer(game, "\"chests_opened\"", chests_opened);

	players.reserve(party->children.size());
	for (JSON::Node *member : party->children) {
		players.emplace_back(member);
	}

	if (JSON::Node *bag = root->find("\"inventory\"")) {
		// The saved slots are read into a separate inventory, copied in slot by slot, then sorted.
		Inventory read_bag(bag);
		for (size_t i = 0; i < read_bag.get_all().size(); i++) {
			inventory.get_all()[i] = read_bag.get_all()[i];
		}
		inventory.sort();
	}

	if (JSON::Node *flags = root->find("\"milestones\"")) {
		for (JSON::Node *flag : flags->children) {
			// Any value other than true gives false. Flags are appended in save order.
			milestones.push_back(flag->value == "true");
		}
	}
}

void Globals::Instance::delete_sprites()
{
	// Members may share a sprite, so the set destroys each one only once. The pointers are
	// cleared, so a later call destroys nothing.
	std::set<tav::gfx::Sprite *> deleted;
	for (Player_Stats &member : players) {
		if (member.sprite && deleted.insert(member.sprite).second) {
			destroy_sprite(member.sprite);
		}
		member.sprite = nullptr;
	}
}

std::string Globals::Instance::save() const
{
	// The text has no enclosing braces. play_time is written as last banked.
	std::string text = "\"game\": {\"gold\": " + std::to_string(gold) +
	                   ",\"step_count\": " + std::to_string(step_count) +
	                   ",\"party_following_player\": " + bool_to_string(party_following_player) +
	                   ",\"chests_opened\": " + std::to_string(chests_opened) +
	                   ",\"play_time\": " + std::to_string(play_time) + "},\"players\": [";
	for (size_t i = 0; i < players.size(); i++) {
		if (i > 0) {
			text += ",";
		}
		text += players[i].save();
	}
	text += "],\"inventory\": [" + inventory.save() + "],\"milestones\": [";
	for (size_t i = 0; i < milestones.size(); i++) {
		if (i > 0) {
			text += ",";
		}
		text += bool_to_string(milestones[i]);
	}
	text += "]";
	return text;
}

bool Globals::Instance::is_milestone_complete(int n) const
{
	// An index out of range logs an error and reads as false.
	if (n < 0 || n >= num_milestones()) {
		tav::util::errormsg("Milestone %d does not exist (%d milestones).\n", n, num_milestones());
		return false;
	}
	return milestones[static_cast<size_t>(n)];
}

void Globals::Instance::set_milestone_complete(int n, bool complete)
{
	// An index out of range logs an error and sets nothing.
	if (n < 0 || n >= num_milestones()) {
		tav::util::errormsg("Milestone %d does not exist (%d milestones); not set.\n", n, num_milestones());
		return;
	}
	milestones[static_cast<size_t>(n)] = complete;
}

int Globals::Instance::num_milestones() const
{
	return static_cast<int>(milestones.size());
}

int Globals::Instance::get_gold() const
{
	return gold;
}

void Globals::Instance::add_gold(int n)
{
	// The sum is taken in long long so a large n cannot overflow int, then clamped to 0 to
	// gold_limit(). With a limit of 9999, 9990 + 50 gives 9999, and a loss larger than the gold
	// held gives 0.
	long long sum = static_cast<long long>(gold) + n;
	gold = static_cast<int>(std::clamp<long long>(sum, 0, std::max(gold_limit(), 0)));
}

void Globals::Instance::bank_play_time()
{
	Ticks now = Globals::get_ticks();
	if (now <= play_start) {
		return;
	}
	// Only whole seconds are banked, and play_start moves on by just those, so the rest carries
	// over. With play_start 1000 and now 4750, 3 s are banked and play_start becomes 4000. The
	// total is capped at INT_MAX.
	Ticks seconds = (now - play_start) / 1000;
	play_time = static_cast<int>(std::min<Ticks>(play_time + seconds, INT_MAX));
	play_start += seconds * 1000;
}

} // namespace velk
