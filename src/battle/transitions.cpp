// The black wipe between the map and a battle, and the hand-over of the battle under full black.
#include "battle/transitions.h"

#include <cstdint>

#include "battle/battle_game.h"
#include "battle/battle_milestones.h"
#include "battle/battle_rules.h"
#include "core/game_hooks.h"
#include "core/general.h"
#include "core/globals.h"
#include "sprock/mt19937ar.h"
#include "sprock/sample.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "sprock/vertex_cache.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/map_entity.h"
#include "velk/stats.h"
#include "velk/system.h"
#include "velk/task.h"

using tav::util::Point;
using tav::util::Size;

namespace {

// True only when the globals, an area game and its current area all exist and the area's name
// passes is_desert_area; any missing link gives false, so no wind plays.
bool in_desert()
{
	velk::Area_Game *area_game = velk::globals ? velk::globals->area_game : nullptr;
	velk::Area *area = area_game ? area_game->get_current_area() : nullptr;
	return area && is_desert_area(area->get_name());
}

// Maps 1 and 2 to their own wind samples and any other number to the third; it returns null
// without the game globals, and the stop and play helpers below then do nothing.
tav::audio::Sample *wind(int n)
{
	Ferrowyn_Globals *g = game_globals();
	if (!g)
		return nullptr;
	switch (n) {
	case 1:
		return g->sample_wind1.get();
	case 2:
		return g->sample_wind2.get();
	default:
		return g->sample_wind3.get();
	}
}

void stop_wind(int n)
{
	if (tav::audio::Sample *s = wind(n))
		s->stop();
}

void play_wind(int n, float volume, bool loop)
{
	if (tav::audio::Sample *s = wind(n))
		s->play(volume, loop, 100);
}

} // namespace

// The hit and magic points are filled from the maximums (100 and 25) before the game hooks see the
// member; a sprite that fails to load only logs the error, and the member is returned without it.
velk::Player_Stats new_second_member()
{
	velk::Player_Stats member;
	member.name = "Brann";
	member.level = 1;
	member.experience = 0;
	member.base.fixed.max_hp = 100;
	member.base.fixed.max_mp = 25;
	member.base.fixed.attack = 25;
	member.base.fixed.defense = 25;
	member.base.fixed.set_extra(battle_rules::luck_extra, 10);
	member.base.hp = member.base.fixed.max_hp;
	member.base.mp = member.base.fixed.max_mp;
	game_hooks().member_made(member);
	try {
		member.sprite = new tav::gfx::Sprite("brann");
	} catch (const tav::util::Error &e) {
		tav::util::errormsg("The second member's sprite: %s\n", e.error_message.c_str());
	}
	return member;
}

// The square of t eases the edge in. At elapsed 0 the edge is -32, so the soft strip lies just off
// the left border; at 333 ms or later it is screen_w. For screen_w 320 and elapsed 166: t is about
// 0.4985 and p about 0.2485, so 352 * 0.2485 - 32 is about 55.5, which becomes 55.
int wipe_edge(velk::Ticks elapsed, int screen_w)
{
	float t = static_cast<float>(elapsed) / static_cast<float>(wipe_duration);
	float p = t <= 1.0f ? t * t : 1.0f;
	return static_cast<int>(static_cast<float>(screen_w + wipe_gradient_width) * p - wipe_gradient_width);
}

// Matches "desert" and any name that continues it, such as "desert2"; a name shorter than six
// characters compares unequal and fails.
bool is_desert_area(const std::string &name)
{
	return name.compare(0, 6, "desert") == 0 && name.size() >= 6;
}

// ---- the wipe ----

Transition_Step::Transition_Step(bool out, velk::Task *task) : velk::Step(task), out(out) {}

// The clock starts when the task starts the step, not when the step is made, so a queued wipe
// still runs its full 333 ms.
void Transition_Step::start()
{
	start_time = velk::Globals::get_ticks();
}

velk::Ticks Transition_Step::elapsed() const
{
	// As an unsigned 32-bit difference, like the clock it reads.
	return static_cast<std::uint32_t>(velk::Globals::get_ticks() - start_time);
}

// Keeps running while the wipe lasts. On the first tick at or past wipe_duration it signals done
// and returns false. The subclasses call this first and act only once it has returned false.
bool Transition_Step::run()
{
	if (elapsed() < wipe_duration)
		return true;
	send_done_signal();
	return false;
}

// For out, a solid block fills from x 0 to the edge and a 32 px strip fades from black to clear
// just right of it, so the black grows rightwards. For in, the strip fades the other way and the
// block runs from edge + 32 to the right border (+1 covers the last column). At elapsed 0 the edge
// is -32, so the block fills the whole screen and the map is uncovered from the left.
void Transition_Step::draw_fore()
{
	const Size<int> screen = tav::sprock::screen_size;
	const float edge = static_cast<float>(wipe_edge(elapsed(), screen.w));
	const float h = static_cast<float>(screen.h);
	const float g = static_cast<float>(wipe_gradient_width);
	SDL_Color black = tav::sprock::black;
	SDL_Color clear = tav::sprock::transparent;
	// Corners top-left, top-right, bottom-right, bottom-left.
	SDL_Color gradient[4] = {black, clear, clear, black};
	SDL_Color solid[4] = {black, black, black, black};
	Point<float> block_pos{0.0f, 0.0f};
	Size<float> block_size{edge, h};
	if (!out) {
		gradient[0] = clear;
		gradient[1] = black;
		gradient[2] = black;
		gradient[3] = clear;
		block_pos = {edge + g, 0.0f};
		block_size = {static_cast<float>(screen.w) - edge - g + 1.0f, h};
	}
	tav::gfx::Vertex_Cache *cache = tav::gfx::Vertex_Cache::instance();
	cache->start(false);
	cache->cache(gradient, {0.0f, 0.0f}, {1.0f, 1.0f}, {edge, 0.0f}, {g, h}, 0);
	cache->cache(solid, {0.0f, 0.0f}, {1.0f, 1.0f}, block_pos, block_size, 0);
	cache->end();
}

// ---- into the battle ----

Battle_Transition_In_Step::Battle_Transition_In_Step(velk::Battle_Game *battle, velk::Task *task) :
	Transition_Step(true, task), battle(battle)
{
}

Battle_Transition_In_Step::~Battle_Transition_In_Step()
{
	// A map that ends before the wipe is over takes the battle that never began with it.
	delete battle;
}

// Needs a saved game and runs once. The milestone is set first, so the member joins the players
// even when the map figure is missing, and nothing retries. The new figure takes the place and
// facing of the waiting "bran" entity and becomes player slot 1. The party is made to follow, and
// only then is the waiting entity removed.
void Battle_Transition_In_Step::first_battle_joins()
{
	velk::Globals::Instance *game = saved_game();
	if (!game || milestone(milestone_first_battle))
		return;
	set_milestone(milestone_first_battle);
	game->players.push_back(new_second_member());

	velk::Area_Game *area_game = velk::globals->area_game;
	velk::Area *area = area_game ? area_game->get_current_area() : nullptr;
	velk::Map_Entity *waiting = area ? area->find_entity("bran") : nullptr;
	if (!waiting) {
		// The story always places him; without him the member joins without a map figure.
		tav::util::errormsg("The first battle: no \"bran\" on the map to join the party\n");
		return;
	}
	velk::Map_Entity *member = area_game->create_player("Brann");
	// The area game may dress its party members itself; only a bare figure gets his sprite here.
	if (!member->get_sprite()) {
		try {
			member->set_sprite(new tav::gfx::Sprite("brann"));
		} catch (const tav::util::Error &e) {
			tav::util::errormsg("The second member's map sprite: %s\n", e.error_message.c_str());
		}
	}
	member->set_position(waiting->get_position());
	member->start(area);
	member->set_direction(waiting->get_direction(), true, false);
	area->add_entity(member);
	area_game->set_player(1, member);
	game->party_following_player = true;
	area->remove_entity(waiting, true);
}

// Runs under full black. The member joins before the battle's start is called. The pointer is
// cleared before the battle goes into the slot, so the destructor cannot delete a battle the slot
// now holds. The uncovering In2 step is queued in a new task of the battle game.
bool Battle_Transition_In_Step::run()
{
	if (Transition_Step::run())
		return true;
	first_battle_joins();
	velk::Battle_Game *starting = battle;
	battle = nullptr;
	velk::globals->battle_game = starting;
	starting->start();
	show_panels(starting, false);
	velk::Task *task = new_task_in(starting);
	task->get_steps().push_back(new Battle_Transition_In2_Step(task));
	return false;
}

Battle_Transition_In2_Step::Battle_Transition_In2_Step(velk::Task *task) : Transition_Step(false, task) {}

// In a desert area all three winds stop and wind 1 loops at half volume under the battle.
void Battle_Transition_In2_Step::start()
{
	Transition_Step::start();
	if (!in_desert())
		return;
	stop_wind(1);
	stop_wind(2);
	stop_wind(3);
	play_wind(1, 0.5f, true);
}

// When the uncover ends, it shows the panels of whatever battle is in the slot then, if there is
// one.
bool Battle_Transition_In2_Step::run()
{
	if (Transition_Step::run())
		return true;
	if (velk::Battle_Game *battle = velk::globals ? velk::globals->battle_game : nullptr) {
		show_panels(battle, true);
	}
	return false;
}

// ---- out of the battle ----

Battle_Transition_Out_Step::Battle_Transition_Out_Step(velk::Task *task) : Transition_Step(true, task) {}

// In a desert area wind 1 restarts looping at full volume. It is joined by one unlooped gust: wind
// 3 when rand(0, 1) returns 1, else wind 2.
void Battle_Transition_Out_Step::start()
{
	Transition_Step::start();
	if (!in_desert())
		return;
	stop_wind(1);
	play_wind(1, 1.0f, true);
	play_wind(tav::util::rand(0, 1) == 1 ? 3 : 2, 1.0f, false);
}

// The slot is cleared before the ended battle passes to Out2 in a new task of the area game.
// Without an area game the battle is put back into the slot rather than lost.
bool Battle_Transition_Out_Step::run()
{
	if (Transition_Step::run())
		return true;
	velk::Battle_Game *battle = velk::globals->battle_game;
	velk::Area_Game *area_game = velk::globals->area_game;
	velk::globals->battle_game = nullptr;
	if (area_game) {
		velk::Task *task = new_task_in(area_game);
		task->get_steps().push_back(new Battle_Transition_Out2_Step(battle, task));
	} else {
		// No map to return to (the game ended under the battle): the engine's end deletes what is left.
		tav::util::errormsg("A battle ended with no map to return to\n");
		velk::globals->battle_game = battle;
	}
	return false;
}

Battle_Transition_Out2_Step::Battle_Transition_Out2_Step(velk::Battle_Game *battle, velk::Task *task) :
	Transition_Step(false, task), battle(battle)
{
}

Battle_Transition_Out2_Step::~Battle_Transition_Out2_Step() = default;

// The area game is told while the battle still exists, and the battle is deleted right after,
// before the uncover clock starts. A pointer kept by battle_ended would therefore dangle.
void Battle_Transition_Out2_Step::start()
{
	if (velk::globals && velk::globals->area_game)
		velk::globals->area_game->battle_ended(battle.get());
	battle.reset();
	Transition_Step::start();
}

bool Battle_Transition_Out2_Step::run()
{
	return Transition_Step::run();
}

// ---- small steps ----

Start_Battle_Step::Start_Battle_Step(velk::Battle_Game *battle, velk::Task *task) : velk::Step(task), battle(battle)
{
}

// Deletes only a battle never handed on; run clears the pointer before handing it over.
Start_Battle_Step::~Start_Battle_Step()
{
	delete battle;
}

// Hands the battle to its own start_transition_in on the first tick and finishes at once; with a
// null battle it only finishes.
bool Start_Battle_Step::run()
{
	velk::Battle_Game *starting = battle;
	battle = nullptr;
	if (starting)
		starting->start_transition_in();
	send_done_signal();
	return false;
}

Ran_Away_Step::Ran_Away_Step(velk::Task *task) : velk::Step(task) {}

// Called by the watched escape message when it ends. It marks the battle in the slot done, and run
// finishes on its next tick.
void Ran_Away_Step::done_signal(velk::Step *)
{
	done = true;
	if (velk::globals && velk::globals->battle_game)
		velk::globals->battle_game->set_done(true);
}

bool Ran_Away_Step::run()
{
	if (!done)
		return true;
	send_done_signal();
	return false;
}
