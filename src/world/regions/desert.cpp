// The desert maze: the wind and its gusts, the shorter battle window, Brann's remark back at
// the start, the chests and the druid's gift.
#include "world/regions/desert.h"

#include <algorithm>

#include "core/dialogue_step.h"
#include "core/globals.h"
#include "core/instance.h"
#include "core/story/area_script.h"
#include "sprock/mml.h"
#include "sprock/mt19937ar.h"
#include "sprock/sample.h"
#include "sprock/tilemap.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/clock.h"
#include "velk/generic_immediate_callback_step.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/map_entity.h"
#include "velk/output.h"
#include "velk/play_sound_step.h"
#include "velk/save.h"
#include "velk/set_direction_step.h"
#include "velk/task.h"
#include "world/script_kit.h"

using tav::util::Point;

namespace {

using script_kit::make_object;
using script_kit::is_leader;
using script_kit::add_character;
using script_kit::add_chest;
using script_kit::speech;
using script_kit::notice;
using script_kit::say;

// The text numbers below are passed to say, speech and notice; the names tell which line of the
// desert each one is for.
constexpr int text_back_at_start = 1300;
constexpr int text_vice_learned = 1301;
constexpr int text_druid_after = 1303;
constexpr int text_druid_gift = 1305;
const char *const vice = "vIce";
// The wind plays through the pause of the sound effects, scaled by their volume.
constexpr int wind_sound_kind = 100;

// Maps sound 1 to the loop and sounds 2 and 3 to the gusts, all read from the game globals;
// without the globals or a sample, each query answers false and each command does nothing.
class Game_Wind_Sounds : public desert::Wind_Sounds {
public:
	bool loop_playing() override
	{
		// With no loop sample this answers false, so Wind::enter treats every screen start as a
		// fresh arrival.
		tav::audio::Sample *loop = sample(1);
		return loop && loop->is_playing();
	}
	void start_loop() override
	{
		if (tav::audio::Sample *loop = sample(1)) {
			// The loop is started with true in the second argument where play_gust passes false,
			// so it keeps sounding until something stops it.
			loop->play(1.0f, true, wind_sound_kind);
		}
	}
	void play_gust(int gust) override
	{
		if (tav::audio::Sample *s = sample(gust)) {
			s->play(1.0f, false, wind_sound_kind);
		}
	}
	bool gust_ended() override
	{
		// Either gust counts, since play_gust starts only one of the two; Wind::tick calls
		// stop_gusts right after a true answer so the same end is not counted again on the next
		// tick.
		tav::audio::Sample *two = sample(2);
		tav::audio::Sample *three = sample(3);
		return (two && two->is_done()) || (three && three->is_done());
	}
	void stop_gusts() override
	{
		// Both are stopped because the caller does not track which gust was picked.
		for (int gust : {2, 3}) {
			if (tav::audio::Sample *s = sample(gust)) {
				s->stop();
			}
		}
	}

private:
	static tav::audio::Sample *sample(int number)
	{
		Ferrowyn_Globals *game = game_globals();
		if (!game) {
			return nullptr;
		}
		// 1 is the loop and 2 the first gust; any other number falls to wind3, which is how gust 3
		// is reached.
		switch (number) {
		case 1:
			return game->sample_wind1.get();
		case 2:
			return game->sample_wind2.get();
		default:
			return game->sample_wind3.get();
		}
	}
};

} // namespace

namespace desert {

Wind_Sounds &game_wind_sounds()
{
	// A function-local static, built on first call and shared by every caller afterwards.
	static Game_Wind_Sounds sounds;
	return sounds;
}

Wind &the_wind()
{
	// The one Wind for every desert screen; its pending gust and due time outlive a change of
	// screen.
	static Wind wind;
	return wind;
}

bool Wind::enter(Wind_Sounds &sounds, velk::Ticks)
{
	// The loop still sounding means the party came from another desert screen; the false answer
	// tells Area_Hooks_Desert::started not to set the battle window again.
	if (sounds.loop_playing()) {
		return false;
	}
	// A new start: whatever was waiting belonged to an earlier visit.
	gust_pending = false;
	// Stopping first drops a leftover gust and its ended state, so the next tick does not schedule
	// a second gust on top of the one played below.
	sounds.stop_gusts();
	sounds.start_loop();
	// On a fresh arrival the first gust plays at once rather than after a pause.
	play_gust(sounds);
	return true;
}

void Wind::tick(Wind_Sounds &sounds, velk::Ticks now)
{
	// For example, a gust ending at tick 5000 with a random pause of 3200 sets next_gust to 8200;
	// the first tick at or after 8200 plays the next gust.
	if (sounds.gust_ended()) {
		sounds.stop_gusts();
		gust_pending = true;
		next_gust = now + tav::util::rand(0, max_gust_pause_ms);
	}
	// Checking gust_pending keeps a stale next_gust from an earlier gust from firing again.
	if (gust_pending && now >= next_gust) {
		gust_pending = false;
		play_gust(sounds);
	}
}

void Wind::play_gust(Wind_Sounds &sounds)
{
	// Gust 2 when rand returns 0, otherwise gust 3.
	sounds.play_gust(tav::util::rand(0, 1) == 0 ? 2 : 3);
}

} // namespace desert

// ---- every screen ----

Area_Hooks_Desert::Area_Hooks_Desert(velk::Area *area) : Area_Hooks_Ferrowyn(area) {}

void Area_Hooks_Desert::mark_in_desert()
{
	set_milestone(desert::milestone_in_desert, true);
}

void Area_Hooks_Desert::started()
{
	// Called on every desert screen's start, but enter answers true only when the loop was not
	// already sounding.
	const bool from_outside =
		desert::the_wind().enter(desert::game_wind_sounds(), velk::Globals::get_ticks());
	// Only the screens that override sets_battle_window (desert1 and desert8 here) change the
	// window, and only on arrival from outside.
	if (from_outside && sets_battle_window() && velk::globals) {
		velk::globals->min_battle_steps = desert::min_battle_steps;
		velk::globals->max_battle_steps = desert::max_battle_steps;
	}
	// The base hook runs after the wind and the battle window are set.
	Area_Hooks_Ferrowyn::started();
}

void Area_Hooks_Desert::run()
{
	// Called every frame; this is what times the gusts.
	desert::the_wind().tick(desert::game_wind_sounds(), velk::Globals::get_ticks());
}

bool Area_Hooks_Desert::on_tile(velk::Map_Entity *entity)
{
	// When the base hook answers false, so does this one, and the screen is not stored.
	if (!Area_Hooks_Ferrowyn::on_tile(entity)) {
		return false;
	}
	// The engine builds the screen the party enters before it stores the one it leaves; for
	// the same screen that would be its state from the visit before.
	velk::Globals::Instance *saved = velk::globals ? velk::globals->instance.get() : nullptr;
	// An exit into the same screen: the current state, from area->save(false), is stored under the
	// screen's own name in left_areas, so the screen built next reads this visit's state.
	if (saved && area->get_next_area_name() == area->get_name()) {
		const std::string name = area->get_name();
		saved->left_areas[name] = velk::saved_area_member(name, area->save(false));
	}
	return true;
}

namespace {

// Fades the effects only when the next area is the named outside one; desert1 passes "beach_e" and
// desert8 "castle_front".
void fade_effects_when_leaving_for(velk::Area *area, const std::string &outside)
{
	velk::Area_Game *game = velk::globals ? velk::globals->area_game : nullptr;
	if (game && area->get_next_area_name() == outside) {
		game->set_fade_sfx_volume(true);
	}
}

} // namespace

// ---- the first screen ----

Area_Hooks_Desert1::Area_Hooks_Desert1(velk::Area *area) : Area_Hooks_Desert(area) {}

void Area_Hooks_Desert1::started()
{
	// The milestone is checked before mark_in_desert sets it, so a first entry from the beach gets
	// no remark; it is still set only when the party was already inside and has not left by
	// desert2's last row.
	if (milestone(desert::milestone_in_desert) && velk::globals) {
		say(text_brann, text_back_at_start);
	}
	// The base started runs after the remark is queued, then the wind and the battle window
	// follow.
	mark_in_desert();
	Area_Hooks_Desert::started();
}

bool Area_Hooks_Desert1::on_tile(velk::Map_Entity *entity)
{
	if (!Area_Hooks_Desert::on_tile(entity)) {
		return false;
	}
	fade_effects_when_leaving_for(area, "beach_e");
	return true;
}

// ---- the screens with chests ----

Area_Hooks_Desert2::Area_Hooks_Desert2(velk::Area *area) : Area_Hooks_Desert(area)
{
	// Marking in the constructor means any arrival at this screen sets the milestone, so a later
	// return to desert1 brings the remark.
	mark_in_desert();
}

bool Area_Hooks_Desert2::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Desert::start(new_game, was_loaded, saved);
	// Only a fresh screen gets the chest; a stored screen keeps the chest as the party left it.
	if (!was_loaded) {
		add_chest(area, "chest1", place("chest1"), make_object(velk::OBJECT_ITEM, 11, 3));
	}
	return true;
}

bool Area_Hooks_Desert2::on_tile(velk::Map_Entity *entity)
{
	if (!Area_Hooks_Desert::on_tile(entity)) {
		return false;
	}
	tav::gfx::Tilemap *map = area->get_tilemap();
	// The last row is height minus one: on a map 20 tiles tall, the leader standing at y 19 clears
	// the milestone, so arriving in desert1 that way brings no remark.
	if (map && is_leader(entity) && entity->get_position().y == map->get_size().h - 1) {
		set_milestone(desert::milestone_in_desert, false);
	}
	return true;
}

Area_Hooks_Desert3::Area_Hooks_Desert3(velk::Area *area) : Area_Hooks_Desert(area)
{
	mark_in_desert();
}

Area_Hooks_Desert4::Area_Hooks_Desert4(velk::Area *area) : Area_Hooks_Desert(area)
{
	mark_in_desert();
}

bool Area_Hooks_Desert4::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Desert::start(new_game, was_loaded, saved);
	if (!was_loaded) {
		add_chest(area, "chest1", place("chest1"), make_object(velk::OBJECT_WEAPON, 8, 1));
	}
	return true;
}

Area_Hooks_Desert5::Area_Hooks_Desert5(velk::Area *area) : Area_Hooks_Desert(area)
{
	mark_in_desert();
}

Area_Hooks_Desert6::Area_Hooks_Desert6(velk::Area *area) : Area_Hooks_Desert(area)
{
	mark_in_desert();
}

bool Area_Hooks_Desert6::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Desert::start(new_game, was_loaded, saved);
	if (!was_loaded) {
		add_chest(area, "chest1", place("chest1"), make_object(velk::OBJECT_ITEM, 4, 2));
	}
	return true;
}

Area_Hooks_Desert7::Area_Hooks_Desert7(velk::Area *area) : Area_Hooks_Desert(area)
{
	mark_in_desert();
}

// ---- the last screen and the druid ----

Area_Hooks_Desert8::Area_Hooks_Desert8(velk::Area *area) : Area_Hooks_Desert(area)
{
	mark_in_desert();
	watch(&druid);
}

bool Area_Hooks_Desert8::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Desert::start(new_game, was_loaded, saved);
	// A stored screen already holds the druid, so only the pointer is found again by name; a fresh
	// one creates him facing south.
	if (was_loaded) {
		druid = area->find_entity("druid");
		return true;
	}
	druid = add_character(area, "druid", "druid", place("druid"), velk::DIRECTION_SOUTH);
	return true;
}

bool Area_Hooks_Desert8::on_tile(velk::Map_Entity *entity)
{
	if (!Area_Hooks_Desert::on_tile(entity)) {
		return false;
	}
	fade_effects_when_leaving_for(area, "castle_front");
	return true;
}

bool Area_Hooks_Desert8::activate(velk::Map_Entity *activator, velk::Map_Entity *activated)
{
	// Any entity but the druid is left to other handlers.
	if (activated == nullptr || activated != druid) {
		return false;
	}
	druid->face(activator, false);
	const Ferrowyn_Globals::Instance *saved = story_instance();
	// Without a story instance the list is empty, so the druid gives the gift.
	const std::vector<std::string> known = saved ? saved->get_vampires() : std::vector<std::string>{};
	// has_vice is worked out now and captured by value, so the queued steps follow the state at
	// the moment of activation.
	const bool has_vice = std::find(known.begin(), known.end(), vice) != known.end();
	velk::Map_Entity *giver = druid;
	// The steps run in order: the line, then on the first talk the gift, then the druid turns
	// south again.
	add_area_steps([giver, has_vice](velk::Task *task) {
		std::vector<velk::Step *> steps;
		steps.push_back(speech(text_druid, has_vice ? text_druid_after : text_druid_gift, velk::DIALOGUE_AUTO, task));
		if (!has_vice) {
			steps.push_back(new velk::Generic_Immediate_Callback_Step(give_vice, nullptr, task));
		}
		steps.push_back(new velk::Set_Direction_Step(giver, velk::DIRECTION_SOUTH, true, false, task));
		return steps;
	});
	return true;
}

// The void pointer is not read. Without a story instance nothing is added and no sound or notice
// is queued.
void give_vice(void *)
{
	Ferrowyn_Globals::Instance *saved = story_instance();
	if (saved == nullptr) {
		return;
	}
	saved->add_vampire(vice, false);
	// levelup is null when the globals are missing; the queued Play_Sound_Step is built with it
	// regardless.
	tav::audio::Sound *levelup = velk::globals ? velk::globals->levelup_sound.get() : nullptr;
	add_area_steps([levelup](velk::Task *task) {
		// The sound step comes before the notice, so the sound plays as the notice opens.
		return std::vector<velk::Step *>{new velk::Play_Sound_Step(levelup, false, false, 1.0f, task),
			notice(text_vice_learned, velk::DIALOGUE_AUTO, task)};
	});
}
