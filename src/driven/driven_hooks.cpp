// The test interface's switches, reaching the game through its hooks.
#include "driven/driven_hooks.h"

#include <SDL.h>

#include "battle/encounters.h"
#include "core/game_hooks.h"
#include "driven/driven_mode.h"
#include "driven/encounter_launch.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/area_game.h"
#include "velk/battle_game.h"
#include "velk/globals.h"
#include "velk/input.h"
#include "velk/map_entity.h"
#include "velk/stats.h"
#include "wulx3/event.h"

namespace {

const char *const test_battle = "Battle_1Reaper1Wraith";

// Read again on each call, so a switch counts whenever it is in the argument list at that moment.
bool switch_given(const char *name)
{
	return tav::util::bool_arg(false, tav::sprock::argc, tav::sprock::argv, name);
}

void strengthen_when_asked(velk::Player_Stats &member)
{
	if (!switch_given("strong-party"))
		return;
	// Each figure grows tenfold, e.g. a max_hp of 30 becomes 300.
	constexpr int strength = 10;
	member.base.fixed.max_hp *= strength;
	member.base.fixed.attack *= strength;
	member.base.fixed.defense *= strength;
	// Hit points are set after max_hp grows, so the member starts at the new full value, e.g. 300
	// of 300.
	member.base.hp = member.base.fixed.max_hp;
}

// A debugging aid: it never cuts into a battle, the menu, a shop, a scene or an area change.
bool area_mode_is_busy(velk::Area_Game &area_game)
{
	velk::Globals &g = *velk::globals;
	// With no current area there is no leader, and with no leader no input step, so the area
	// counts as busy.
	velk::Map_Entity *leader = area_game.get_current_area() ? area_game.get_player(0) : nullptr;
	velk::Map_Entity_Input_Step *input = leader ? leader->get_input_step() : nullptr;
	return g.battle_game || g.menu_game || g.shop_game || area_game.is_pausing() || area_game.is_paused() ||
	       area_game.changing_areas() || !input || input->are_presses_paused() || velk::are_presses_paused() ||
	       g.dialogue_active(&area_game, false) || !tav::sprock::guis.empty();
}

void start_test_battle_when_asked(velk::Area_Game &area_game, WULX_Event *event)
{
	// The globals check comes before area_mode_is_busy, which dereferences velk::globals without
	// testing it.
	if (event->type != WULX_KEY_DOWN || event->keyboard.code != SDLK_b || !switch_given("b-for-battle") ||
	    !velk::globals || area_mode_is_busy(area_game))
		return;
	velk::Battle_Game *battle = make_encounter(test_battle);
	// A name make_encounter cannot build is logged, and nothing else happens.
	if (!battle) {
		tav::util::errormsg("The test battle %s cannot be made\n", test_battle);
		return;
	}
	battle->start_transition_in();
}

class Driven_Hooks : public Game_Hooks {
public:
	void member_made(velk::Player_Stats &member) override { strengthen_when_asked(member); }
	void work_done(Timed_Work work, std::chrono::steady_clock::duration took) override
	{
		// Work is timed only while timing_work reports true; otherwise the duration is dropped.
		if (timing_work())
			note_work_time(work, took);
	}
	// The title is replaced only when a pending encounter was actually opened.
	bool replaces_title() override { return open_pending_encounter(); }
	void area_event(velk::Area_Game &area_game, WULX_Event *event) override
	{
		start_test_battle_when_asked(area_game, event);
	}
};

} // namespace

void install_driven_hooks()
{
	// Static, so the address handed to install_game_hooks stays valid after this function returns.
	static Driven_Hooks hooks;
	install_game_hooks(&hooks);
}
