// One encounter opened from the command line.
#include "driven/encounter_launch.h"

#include <memory>

#include "battle/battle_milestones.h"
#include "battle/boss_encounters.h"
#include "battle/encounters.h"
#include "battle/transitions.h"
#include "core/globals.h"
#include "core/instance.h"
#include "sprock/util.h"
#include "velk/area_game.h"
#include "velk/battle_game.h"
#include "velk/globals.h"

namespace {

const char *const switch_name = "+encounter";

std::string pending;

// The game to come back to from the battle: no area, nothing drawn but black. Once the battle has
// ended and the wipe out of it is over, it ends too, and the title comes back.
class Encounter_Area_Game : public velk::Area_Game {
public:
	void battle_ended(velk::Battle_Game *battle) override
	{
		velk::Area_Game::battle_ended(battle);
		over = true;
	}

	// Without an area nothing else keeps it: it lives until the battle is over and its wipe done.
	bool run() override
	{
		velk::Area_Game::run();
		return !over || !get_systems().empty();
	}

private:
	bool over = false;
};

} // namespace

Encounter_Request read_encounter_request(const std::vector<std::string> &args)
{
	Encounter_Request request;
	for (size_t i = 1; i < args.size(); i++) {
		if (args[i] != switch_name) {
			continue;
		}
		request.given = true;
		if (i + 1 >= args.size()) {
			request.error = "+encounter needs the name of an encounter, e.g. +encounter Battle_2Goos";
			return request;
		}
		request.class_name = args[i + 1];
		const Encounter_Info *info = find_encounter(request.class_name);
		if (!info) {
			request.error = "There is no encounter named \"" + request.class_name + "\"";
		}
		return request;
	}
	return request;
}

void set_pending_encounter(std::string class_name)
{
	pending = std::move(class_name);
}

const std::string &get_pending_encounter()
{
	return pending;
}

bool open_pending_encounter()
{
	if (pending.empty() || !velk::globals) {
		return false;
	}
	std::string class_name = std::move(pending);
	pending.clear();
	std::unique_ptr<velk::Battle_Game> battle(make_encounter(class_name));
	if (!battle) {
		battle.reset(make_boss_encounter(class_name));
	}
	if (!battle) {
		tav::util::errormsg("The encounter %s cannot be opened\n", class_name.c_str());
		return false;
	}
	velk::Globals &g = *velk::globals;
	g.instance.reset();
	if (game_globals()) {
		g.instance = std::make_unique<Ferrowyn_Globals::Instance>(nullptr);
	} else {
		g.instance = std::make_unique<velk::Globals::Instance>(nullptr);
	}
	g.instance->set_milestone_complete(milestone_first_battle, true);
	g.instance->players.push_back(new_second_member());
	velk::Globals::reset_mini_pause();
	delete g.area_game;
	auto *area_game = new Encounter_Area_Game();
	g.area_game = area_game;
	// No area: the game only holds the wipes around the battle.
	area_game->velk::Game::start();
	battle.release()->start_transition_in();
	return true;
}
