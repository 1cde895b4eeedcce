// The scene after Gayan's battle.
#include "world/gayan_aftermath.h"

#include <memory>
#include <string>

#include "core/dialogue_step.h"
#include "core/globals.h"
#include "core/story/area_script.h"
#include "sprock/error.h"
#include "sprock/mml.h"
#include "sprock/sample.h"
#include "sprock/sprite.h"
#include "sprock/util.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/battle_game.h"
#include "velk/delay_step.h"
#include "velk/generic_immediate_callback_step.h"
#include "velk/globals.h"
#include "velk/map_entity.h"
#include "velk/omnipresent.h"
#include "velk/play_animation_step.h"
#include "velk/play_sound_step.h"
#include "velk/system.h"
#include "velk/task.h"
#include "world/area_hooks.h"
#include "world/script_kit.h"
#include "world/regions/mountains.h"
#include "world/scene_walk_step.h"

namespace {

// Speakers and texts.
constexpr int everyone = 1680;
constexpr int echo = 1681;

// One second: the pause after each sit and stand of the party, and the pause before the credits.
constexpr int pause_ms = 1000;

} // namespace

void start_credits(void *)
{
	// The pass's script is looked up when the step fires, not when the scene was built, so any
	// other area only logs and returns here.
	velk::Area_Game *game = velk::globals ? velk::globals->area_game : nullptr;
	velk::Area *area = game ? game->get_current_area() : nullptr;
	auto *pass = area ? dynamic_cast<Area_Hooks_Mountains1 *>(area->get_hooks()) : nullptr;
	if (pass == nullptr) {
		tav::util::errormsg("The credits roll only in the mountain pass\n");
		return;
	}
	pass->begin_credits(velk::Globals::get_ticks());
	if (velk::globals->omnipresent_game) {
		velk::globals->omnipresent_game->set_hide_red_triangle(true);
	}
	Ferrowyn_Globals *g = game_globals();
	// Without the game globals the achievement is still reported; only a loaded game skips it.
	if (g == nullptr || !g->game_loaded) {
		report_achievement(credits::achievement_credits_started);
	}
}

velk::System *play_gayan_aftermath(velk::Battle_Game *battle)
{
	velk::Area_Game *game = velk::globals ? velk::globals->area_game : nullptr;
	velk::Area *area = game ? game->get_current_area() : nullptr;
	if (area == nullptr) {
		return nullptr;
	}
	// Without a battle no music is set; a failed load is logged and the scene is still built.
	if (battle) {
		try {
			battle->set_music_backup(new tav::audio::MML("music/happy.mml"));
		}
		catch (const tav::util::Error &e) {
			tav::util::errormsg("The happy music cannot be loaded: %s\n", e.error_message.c_str());
		}
	}
	// Both party sprites are set to "dead" at once, before any step runs, so the party lies beaten
	// when the scene starts; later steps stand them up.
	velk::Map_Entity *members[2] = {party_leader(), party_follower()};
	tav::gfx::Sprite *sprites[2] = {nullptr, nullptr};
	for (int i = 0; i < 2; i++) {
		sprites[i] = members[i] ? members[i]->get_sprite() : nullptr;
		if (sprites[i]) {
			sprites[i]->set_animation("dead");
		}
	}
	velk::Map_Entity *him = area->find_entity("gayan");
	tav::gfx::Sprite *his = him ? him->get_sprite() : nullptr;
	// Null when the area's script is no Area_Hooks_Ferrowyn; then Gayan's walk forward is left
	// out.
	auto *hooks = dynamic_cast<Area_Hooks_Ferrowyn *>(area->get_hooks());

	const std::vector<velk::Task *> tasks = add_area_scene(1);
	velk::Task *task = tasks[0];
	auto &steps = task->get_steps();
	// The helpers only queue steps; play and sound skip a missing sprite or sound, so a lost
	// entity shortens the scene instead of breaking it.
	auto say = [&](int speaker, int text) {
		steps.push_back(script_kit::speech(speaker, text, velk::DIALOGUE_BOTTOM, task));
	};
	auto play = [&](tav::gfx::Sprite *sprite, const char *animation) {
		if (sprite) {
			steps.push_back(new velk::Play_Animation_Step(sprite, animation, task));
		}
	};
	auto sound = [&](tav::audio::Sound *s, float volume) {
		if (s) {
			steps.push_back(new velk::Play_Sound_Step(s, false, false, volume, task));
		}
	};
	Ferrowyn_Globals *g = game_globals();

	// place needs the script, so the walk is queued only when both Gayan and the script exist.
	if (him && hooks) {
		steps.push_back(new Scene_Walk_Step(him, hooks->place("gayan_steps_forward"), task));
	}
	play(his, "stand_s");
	say(text_gayan, 1666);
	sound(g && g->sample_cry ? g->sample_cry.get() : nullptr, mountains::gayan_cry_volume);
	say(text_gayan, 1667);
	// Leader first, then follower: each sits and stands again, with a pause after each change.
	play(sprites[0], "sit_n");
	steps.push_back(new velk::Delay_Step(pause_ms, task));
	play(sprites[0], "stand_n");
	steps.push_back(new velk::Delay_Step(pause_ms, task));
	play(sprites[1], "sit_n");
	steps.push_back(new velk::Delay_Step(pause_ms, task));
	play(sprites[1], "stand_n");
	say(text_brann, 1669);
	// One jump sound serves both of Gayan's jumps, null when the globals or the sound are missing.
	tav::audio::Sound *jump = g && g->sfx_jump ? g->sfx_jump.get() : nullptr;
	sound(jump, 1.0f);
	play(his, "jump");
	sound(jump, 1.0f);
	play(his, "jump");
	play(his, "stand_s");
	say(text_gayan, 1670);
	say(text_wren, 1671);
	say(text_gayan, 1672);
	say(text_wren, 1673);
	say(text_gayan, 1674);
	say(text_wren, 1675);
	play(his, "laugh");
	play(his, "laugh");
	play(his, "stand_s");
	say(text_gayan, 1676);
	say(text_wren, 1677);
	play(sprites[1], "stand_w");
	say(text_brann, 1678);
	play(sprites[1], "stand_n");
	say(text_gayan, 1679);
	say(everyone, 1668);
	play(sprites[0], "laugh");
	play(sprites[1], "laugh");
	play(his, "laugh");
	say(echo, 1682);
	steps.push_back(new velk::Delay_Step(pause_ms, task));
	// The credits come last, after a final pause; start_credits receives null as its data.
	steps.push_back(new velk::Generic_Immediate_Callback_Step(start_credits, nullptr, task));
	// The caller gets the system of the scene's task.
	return task->get_system();
}
