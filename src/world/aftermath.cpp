// The talks after won battles, Palla's signal and the autosave after a battle.
#include "world/aftermath.h"

#include "battle/boss_encounters.h"
#include "core/dialogue_step.h"
#include "core/saves.h"
#include "core/story/area_script.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/general.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/map_entity.h"
#include "velk/pause_presses_step.h"
#include "velk/task.h"
#include "world/gayan_aftermath.h"
#include "world/script_kit.h"

namespace aftermath {

int palla_battle_done = 0;

namespace {

// The talks in the order they are tried; the first whose place fits and whose milestone is
// still open plays.
struct Talk_Rule {
	const char *area_prefix; // "" anywhere
	bool whole_name;		 // the area's name is exactly the prefix
	Conversation talk;
};

const std::vector<Talk_Rule> &talk_rules()
{
	static const std::vector<Talk_Rule> rules = {
		{"", false, {10, {{text_wren, 1307}, {text_brann, 1309}, {text_wren, 1311}}}},
		{"", false, {11, {{text_brann, 1313}, {text_wren, 1315}}}},
		{"hh1", true, {16, {{text_wren, 1317}, {text_brann, 1319}, {text_wren, 1321}}}},
		{"hh2", true, {17, {{text_wren, 1323}, {text_brann, 1325}}}},
		{"mountain", false, {32, {{text_wren, 1656}}}},
	};
	return rules;
}

bool place_fits(const Talk_Rule &rule, const std::string &area_name)
{
	const std::string prefix = rule.area_prefix;
	if (rule.whole_name) {
		return area_name == prefix;
	}
	return area_name.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

Battle_Kind kind_of(velk::Battle_Game *battle)
{
	if (battle == nullptr) {
		return Battle_Kind::none;
	}
	if (dynamic_cast<Battle_Fiddler *>(battle)) {
		return Battle_Kind::fiddler;
	}
	if (dynamic_cast<Battle_Palla *>(battle)) {
		return Battle_Kind::palla;
	}
	if (dynamic_cast<Battle_Gayan *>(battle)) {
		return Battle_Kind::gayan;
	}
	return Battle_Kind::other;
}

Plan plan_for(Battle_Kind kind, const std::string &area_name, const std::function<bool(int)> &milestone_complete)
{
	Plan plan;
	switch (kind) {
	case Battle_Kind::fiddler:
		// The glade's own scene goes on after the Fiddler's battle.
		return plan;
	case Battle_Kind::gayan:
		plan.gayan_ending = true;
		return plan;
	case Battle_Kind::palla:
		// The basement's scene goes on (and plays its own talk) whatever else is open.
		plan.release_palla = true;
		plan.autosave = true;
		return plan;
	case Battle_Kind::none:
	case Battle_Kind::other:
		break;
	}
	for (const Talk_Rule &rule : talk_rules()) {
		if (place_fits(rule, area_name) && !milestone_complete(rule.talk.milestone)) {
			plan.conversation = true;
			plan.talk = rule.talk;
			break;
		}
	}
	plan.autosave = true;
	return plan;
}

void play_conversation(const Conversation &talk)
{
	velk::Map_Entity *leader = party_leader();
	velk::Map_Entity *partner = party_follower();
	if (leader != nullptr && partner != nullptr) {
		leader->face(partner, false);
		partner->face(leader, false);
	}
	set_milestone(talk.milestone);
	if (can_autosave()) {
		autosave(true);
	}
	velk::pause_presses(true, false);
	add_area_steps([&talk](velk::Task *task) {
		std::vector<velk::Step *> steps;
		for (const Line &line : talk.lines) {
			steps.push_back(script_kit::speech(line.speaker, line.text, velk::DIALOGUE_AUTO, task));
		}
		steps.push_back(new velk::Pause_Presses_Step(false, false, task));
		return steps;
	});
}

void battle_won(velk::Battle_Game *battle)
{
	velk::Area *area = current_area();
	const std::string area_name = area ? area->get_name() : "";
	const Plan plan = plan_for(kind_of(battle), area_name, milestone);
	if (plan.gayan_ending) {
		play_gayan_aftermath(battle);
		return;
	}
	if (plan.conversation) {
		play_conversation(plan.talk);
	}
	if (plan.release_palla) {
		palla_battle_done = 1;
	}
	// While a talk holds the leader's presses, this saves nothing: the talk saved already.
	if (plan.autosave && can_autosave()) {
		autosave(true);
	}
}

} // namespace aftermath
