// The area game: the party list, area changes by scrolling and fading with the storing of the area
// left behind, the pause before the menu or a shop, the game-over timer and the running of the
// current area.
#include "velk/area_game.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "sprock/error.h"
#include "sprock/mml.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/area.h"
#include "velk/area_hooks.h"
#include "velk/globals.h"
#include "velk/input.h"
#include "velk/instance.h"
#include "velk/map_entity.h"
#include "velk/save.h"

namespace velk {

using tav::util::JSON;
using tav::util::Point;

namespace {

// False for a null area.
bool in_list(Area *area, Map_Entity *entity)
{
	if (!area) {
		return false;
	}
	const std::list<Map_Entity *> &list = area->get_entities();
	return std::find(list.begin(), list.end(), entity) != list.end();
}

void set_walk_animation(Map_Entity *entity, const char *animation)
{
	if (entity && entity->get_sprite()) {
		entity->get_sprite()->set_animation(animation);
	}
}

// Moves c toward 0 by s, stopping at 0.
float toward_zero(float c, float s)
{
	// Example: c 1.5 with s 0.25 gives 1.25; c -0.1 with s 0.25 gives 0, not 0.15.
	if (c > 0) {
		return std::max(0.0f, c - s);
	}
	if (c < 0) {
		return std::min(0.0f, c + s);
	}
	return 0;
}

std::unique_ptr<JSON> parse_text(const std::string &text)
{
	// The RWops reads the string's bytes in place. The Closer below closes it when the function
	// returns and also when the JSON constructor throws.
	SDL_RWops *rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
	if (!rw) {
		throw tav::util::LoadError(std::string("cannot read text from memory: ") + SDL_GetError());
	}
	struct Closer {
		SDL_RWops *rw;
		~Closer() { SDL_RWclose(rw); }
	} closer{rw};
	return std::make_unique<JSON>(rw);
}

} // namespace

Area_Game *current_area_game()
{
	// Null whenever there are no globals or no area game.
	return globals ? globals->area_game : nullptr;
}

Map_Entity *current_leader()
{
	Area_Game *game = current_area_game();
	return game ? game->get_player(0) : nullptr;
}

// Starts as the current sound-effects volume, so restoring it before any fade changes nothing.
Area_Game::Area_Game() : saved_sfx_volume(tav::sprock::sfx_volume) {}

// A member is loose only while a scroll is under way: begin_area_change has taken the party out of
// the old area's list, and move_party_to_next_area has not yet put it into the next area's list.
// The duplicate check keeps a member listed twice from being deleted twice.
Area_Game::~Area_Game()
{
	// During a scroll the party stands in neither area's list.
	std::vector<Map_Entity *> loose;
	if (scrolling) {
		for (Map_Entity *member : players) {
			if (member && !in_list(area, member) && !in_list(next_area, member) &&
			    std::find(loose.begin(), loose.end(), member) == loose.end()) {
				loose.push_back(member);
			}
		}
	}
	// Entities go before the movement Systems that hold their steps: the party's steps are in
	// the next area's System once the change has begun, whichever list the party stands in.
	for (Map_Entity *member : loose) {
		delete member;
	}
	Area *current = area;
	Area *next = next_area;
	// Both pointers are cleared before the areas are deleted, so nothing reached during their
	// destruction sees an area being deleted.
	area = nullptr;
	next_area = nullptr;
	delete current;
	delete next;
	players.clear();
}

// ---- what the game supplies ----

Area_Hooks *Area_Game::get_area_hooks(const std::string &, Area *)
{
	// Without hooks every Area query answers with its default.
	return nullptr;
}

bool Area_Game::start_area(Area *new_area)
{
	// A given area is taken as it is and only told it has started. Otherwise a "--start--" area is
	// built, which Area::start turns into the first area of a new game. Any failure, whether a
	// false answer or a thrown Error, is logged, the area is deleted and false is returned. Hooks
	// are attached only after a successful start.
	Game::start();
	if (new_area) {
		area = new_area;
		area->started();
		return true;
	}
	area = create_area("--start--");
	try {
		if (!area->start()) {
			delete area;
			area = nullptr;
			return false;
		}
	} catch (const tav::util::Error &e) {
		tav::util::errormsg(std::string("The first area cannot be started: ") + e.error_message + "\n");
		delete area;
		area = nullptr;
		return false;
	}
	area->set_hooks(get_area_hooks(area->get_name(), area));
	return true;
}

Game *Area_Game::create_menu()
{
	// With no menu, and likewise no shop, run ends the pause as soon as the pause delay is over.
	return nullptr;
}

Game *Area_Game::create_shop(Object_Type, std::vector<Object>)
{
	return nullptr;
}

Map_Entity *Area_Game::create_entity(const std::string &, JSON::Node *)
{
	return nullptr;
}

Map_Entity *Area_Game::create_player(const std::string &name)
{
	return new Map_Entity(name);
}

Area *Area_Game::create_area(const std::string &name)
{
	return new Area(name);
}

Area *Area_Game::create_area(JSON::Node *node)
{
	return new Area(node);
}

void Area_Game::battle_ended(Battle_Game *battle)
{
	if (area) {
		area->battle_ended(battle);
	}
}

// ---- the party ----

Map_Entity *Area_Game::get_player(int index) const
{
	// Out-of-range indexes answer null.
	if (index < 0 || index >= static_cast<int>(players.size())) {
		return nullptr;
	}
	return players[index];
}

void Area_Game::set_player(int index, Map_Entity *entity)
{
	// A negative index is ignored; a larger one grows the list with nulls, so set_player(3, e) on
	// a one-member party leaves indexes 1 and 2 null.
	if (index < 0) {
		return;
	}
	if (index >= static_cast<int>(players.size())) {
		players.resize(index + 1, nullptr);
	}
	players[index] = entity;
}

void Area_Game::remove_player_from_current_area()
{
	if (!area) {
		return;
	}
	// The members are only unlinked, never deleted; list::remove drops every occurrence of each
	// member.
	std::list<Map_Entity *> &list = area->get_entities();
	for (Map_Entity *member : players) {
		list.remove(member);
	}
}

// ---- events and devices ----

void Area_Game::handle_event(WULX_Event *event)
{
	// While pausing or paused the game's Systems get no events, but the area's hooks get every
	// event.
	if (!pausing && !paused) {
		Game::handle_event(event);
	}
	if (area) {
		area->handle_event(event);
	}
}

void Area_Game::draw_fore()
{
	Game::draw_fore();
}

void Area_Game::lost_device()
{
	// During an area change both areas hear of the device and of resizes.
	Game::lost_device();
	if (area) {
		area->lost_device();
	}
	if (next_area) {
		next_area->lost_device();
	}
}

void Area_Game::found_device()
{
	Game::found_device();
	if (area) {
		area->found_device();
	}
	if (next_area) {
		next_area->found_device();
	}
}

void Area_Game::resize(tav::util::Size<int> new_size)
{
	Game::resize(new_size);
	if (area) {
		area->resize(new_size);
	}
	if (next_area) {
		next_area->resize(new_size);
	}
}

// ---- the menu and shops ----

void Area_Game::start_menu()
{
	// menu_requested is what run uses to choose between the menu and the shop once the pause delay
	// has passed.
	menu_requested = true;
	start_pause();
}

void Area_Game::start_shop(Object_Type type, std::vector<Object> objects)
{
	menu_requested = false;
	shop_type = type;
	shop_objects = std::move(objects);
	start_pause();
}

void Area_Game::start_pause()
{
	// Music drops to about 30% of its volume, the play time so far is banked and walkers stop
	// walking. run goes on running the area but stops running the game's Systems.
	pausing = true;
	pause_start = Globals::get_ticks();
	if (tav::sprock::music) {
		tav::sprock::music->set_master_volume(tav::sprock::music_volume / 3.333f);
	}
	if (Globals::Instance *saved = current_instance()) {
		saved->bank_play_time();
	}
	if (area) {
		area->set_entities_standing();
	}
}

void Area_Game::end_pause()
{
	pausing = false;
	paused = false;
	pause_end = Globals::get_ticks();
	if (tav::sprock::music) {
		tav::sprock::music->set_master_volume(tav::sprock::music_volume);
	}
	if (Globals::Instance *saved = current_instance()) {
		// The time in the menu does not count; the part of a second played before it still does.
		Ticks unbanked = pause_start >= saved->play_start ? pause_start - saved->play_start : 0;
		// Example: play_start 10,000 and pause_start 10,400 leave 400 unbanked; with pause_end
		// 25,000 the new play_start is 24,600, so those 400 ms are still counted.
		saved->play_start = pause_end >= unbanked ? pause_end - unbanked : 0;
	}
}

void Area_Game::set_gameover(bool value)
{
	gameover = value;
	// The time is recorded only when game over is set, so clearing it leaves the old time.
	if (value) {
		gameover_time = Globals::get_ticks();
	}
}

// ---- the tick ----

float Area_Game::get_fade_level(Ticks now) const
{
	// The level is 1 outside a fade and falls linearly to 0 at half the fade time, then climbs
	// back to 1. With fade_time 1000, t 250 and t 750 both give 0.5, and t 1000 gives 1. A half of
	// 0 means no fade at all.
	if (!fading) {
		return 1.0f;
	}
	float half = static_cast<float>(fade_time / 2);
	if (half <= 0) {
		return 1.0f;
	}
	float t = now >= fade_start ? static_cast<float>(now - fade_start) : 0.0f;
	float f = t < half ? 1.0f - t / half : (t - half) / half;
	return std::clamp(f, 0.0f, 1.0f);
}

float Area_Game::get_fade_level() const
{
	return get_fade_level(Globals::get_ticks());
}

bool Area_Game::run()
{
	// A scroll or a fade takes over the whole tick; the pause, the area exit and the game-over
	// checks wait until it is over.
	Ticks now = Globals::get_ticks();
	if (scrolling) {
		return run_scroll();
	}
	if (fading) {
		return run_fade(now);
	}

	saved_sfx_volume = tav::sprock::sfx_volume;
	if (area) {
		area->run();
	}
	bool result = true;
	if (pausing) {
		// Once the pause delay has passed, the menu or shop is built once; pausing turns into
		// paused. The game is stored in the globals even when it is null, and a null game ends the
		// pause at once.
		if (now - pause_start >= static_cast<Ticks>(pause_delay)) {
			pausing = false;
			paused = true;
			Game *created = nullptr;
			if (menu_requested) {
				created = create_menu();
				if (globals) {
					globals->menu_game = created;
				}
			} else {
				created = create_shop(shop_type, shop_objects);
				if (globals) {
					globals->shop_game = created;
				}
			}
			if (created) {
				created->start();
			} else {
				end_pause();
			}
		}
	} else if (!paused) {
		result = Game::run();
	}

	// Exiting gameplay ends the run before any pending area change begins; a change begins on the
	// tick its name is set.
	if (area) {
		if (area->exit_gameplay()) {
			return false;
		}
		if (!area->get_next_area_name().empty()) {
			begin_area_change(now);
		}
	}
	// A negative game-over delay counts as 0.
	if (gameover && globals &&
	    now >= gameover_time + static_cast<Ticks>(std::max(0, globals->gameover_delay))) {
		return false;
	}
	return result;
}

Area *Area_Game::make_next_area(const std::string &name)
{
	// Dropped before anything else, so a fresh area built below never keeps the previous stored
	// text.
	next_area_json.reset();
	Globals::Instance *saved = current_instance();
	if (saved) {
		auto stored = saved->left_areas.find(name);
		if (stored != saved->left_areas.end()) {
			try {
				// The stored text is one member of an object, so it is wrapped in braces and its
				// node is looked up by the quoted name: "cave" is found under "\"cave\"". The
				// parsed JSON is kept in next_area_json because the new area keeps a pointer to
				// its node. Text that cannot be read, or lacks the node, is logged and the area
				// starts afresh.
				std::unique_ptr<JSON> json = parse_text("{ " + stored->second + " }");
				JSON::Node *root = json->get_root();
				JSON::Node *node = root ? root->find("\"" + name + "\"") : nullptr;
				if (node) {
					next_area_json = std::move(json);
					return create_area(node);
				}
				tav::util::errormsg("The stored text of area " + name +
				                    " does not hold it; it starts afresh.\n");
			} catch (const tav::util::Error &e) {
				tav::util::errormsg("The stored text of area " + name + " cannot be read (" +
				                    e.error_message + "); it starts afresh.\n");
			}
		}
	}
	return create_area(name);
}

void Area_Game::begin_area_change(Ticks now)
{
	// The leader's input step is taken out of its Task first, so it does not run while the areas
	// change. No target means tile (0, 0) with no direction.
	std::string name = area->get_next_area_name();
	area->disconnect_player_input_step();
	next_positions = area->get_next_area_positions();
	next_directions = area->get_next_area_directions();
	if (next_positions.empty()) {
		next_positions.push_back({0, 0});
	}
	if (next_directions.empty()) {
		next_directions.push_back(DIRECTION_NONE);
	}
	scrolling = area->get_next_area_scrolls_in();
	fading = !scrolling;
	if (fading) {
		saved_sfx_volume = tav::sprock::sfx_volume;
		// zero_sfx_next_fade silences only one fade; it is cleared as soon as it is used.
		if (zero_sfx_next_fade) {
			tav::sprock::sfx_volume = 0;
			zero_sfx_next_fade = false;
		}
	}

	next_area = make_next_area(name);
	try {
		// Hooks are attached only when start answers true. A thrown Error abandons the change and
		// leaves the party in the old area.
		if (next_area->start()) {
			next_area->set_hooks(get_area_hooks(next_area->get_name(), next_area));
		}
	} catch (const tav::util::Error &e) {
		tav::util::errormsg("Area " + name + " cannot be entered: " + e.error_message + "\n");
		abandon_area_change();
		return;
	}

	Globals::Instance *saved = current_instance();
	// The step count restarts only when the party goes from an area without battles into one with
	// battles.
	if (saved && !area->has_battles() && next_area->has_battles()) {
		saved->step_count = 0;
	}
	Map_Entity *leader = get_player(0);
	Map_Entity_Input_Step *input = leader ? leader->get_input_step() : nullptr;
	if (input) {
		input->pause_presses(true);
	}
	// The party leaves the old area's list at once, and the scroll moves at the leader's speed per
	// tick in the first arrival direction.
	if (scrolling) {
		remove_player_from_current_area();
		scroll_offset = {0, 0};
		float s = leader ? leader->get_speed() : Map_Entity::default_speed;
		const char *animation;
		switch (next_directions[0]) {
		case DIRECTION_EAST:
			scroll_step = {s, 0};
			animation = "walk_e";
			break;
		case DIRECTION_SOUTH:
			scroll_step = {0, s};
			animation = "walk_s";
			break;
		case DIRECTION_NORTH:
			scroll_step = {0, -s};
			animation = "walk_n";
			break;
		// DIRECTION_WEST and DIRECTION_NONE both scroll west.
		default:
			scroll_step = {-s, 0};
			animation = "walk_w";
			break;
		}
		for (Map_Entity *member : players) {
			set_walk_animation(member, animation);
		}
		place_followers_for_scroll(next_directions[0]);
	} else {
		fade_start = now;
	}
}

void Area_Game::abandon_area_change()
{
	// Undoes begin_area_change: the next area and its stored text are dropped, the effects volume
	// is restored and the request is cleared. The leader's input step goes back into the current
	// area's movement System, and the party's Tasks are ordered again.
	delete next_area;
	next_area = nullptr;
	next_area_json.reset();
	scrolling = false;
	fading = false;
	tav::sprock::sfx_volume = saved_sfx_volume;
	area->clear_next_area();
	Map_Entity *leader = get_player(0);
	if (leader && leader->get_input_step() && area->get_entity_movement_system()) {
		leader->get_input_step()->reset(area->get_entity_movement_system());
		area->order_player_input_steps();
	}
}

void Area_Game::place_followers_for_scroll(Direction direction)
{
	// Each follower is compared with the member just ahead of it in the party. Its tile jumps and
	// its offset cancels the jump, so it is still drawn where it stood; run_scroll then slides
	// that offset to zero. For a south scroll with the member ahead at (5, 5) and the follower at
	// (7, 5), the follower's tile becomes (5, 4) with offset (2, 1), and it walks west. A follower
	// already behind in the scroll's direction is left as it is.
	for (size_t i = 1; i < players.size(); i++) {
		Map_Entity *ahead = players[i - 1];
		Map_Entity *follower = players[i];
		if (!ahead || !follower) {
			continue;
		}
		Point<int> p = ahead->get_position();
		Point<int> f = follower->get_position();
		switch (direction) {
		case DIRECTION_SOUTH:
			if (p.y < f.y) {
				follower->set_position({f.x, f.y - 2});
				follower->set_offset({0, 2});
				set_walk_animation(follower, "walk_n");
			} else if (p.y == f.y) {
				follower->set_position({p.x, f.y - 1});
				follower->set_offset({static_cast<float>(f.x - p.x), 1});
				set_walk_animation(follower, p.x < f.x ? "walk_w" : "walk_e");
			}
			break;
		case DIRECTION_NORTH:
			if (f.y < p.y) {
				follower->set_position({f.x, f.y + 2});
				follower->set_offset({0, -2});
				set_walk_animation(follower, "walk_s");
			} else if (p.y == f.y) {
				follower->set_position({p.x, f.y + 1});
				follower->set_offset({static_cast<float>(f.x - p.x), -1});
				set_walk_animation(follower, p.x < f.x ? "walk_w" : "walk_e");
			}
			break;
		case DIRECTION_EAST:
			if (p.x < f.x) {
				follower->set_position({f.x - 2, f.y});
				follower->set_offset({2, 0});
				set_walk_animation(follower, "walk_w");
			} else if (p.x == f.x) {
				follower->set_position({f.x - 1, p.y});
				follower->set_offset({1, static_cast<float>(f.y - p.y)});
				set_walk_animation(follower, p.y < f.y ? "walk_n" : "walk_s");
			}
			break;
		default:
			if (f.x < p.x) {
				follower->set_position({f.x + 2, f.y});
				follower->set_offset({-2, 0});
				set_walk_animation(follower, "walk_e");
			} else if (p.x == f.x) {
				follower->set_position({f.x + 1, p.y});
				follower->set_offset({-1, static_cast<float>(f.y - p.y)});
				set_walk_animation(follower, p.y < f.y ? "walk_n" : "walk_s");
			}
			break;
		}
	}
}

void Area_Game::move_party_to_next_area(bool per_member_tiles)
{
	Map_Entity *leader = get_player(0);
	Point<int> leader_tile = leader ? leader->get_position() : Point<int>{0, 0};
	// A fade uses each member's own arrival tile and direction when one is given. A scroll keeps
	// the formation: with the leader at (10, 3), a member at (10, 4) and arrival (2, 20), the
	// member goes to (2, 21). add_entity reorders the movement Tasks whenever a party name is
	// added.
	for (size_t i = 0; i < players.size(); i++) {
		Map_Entity *member = players[i];
		if (!member) {
			continue;
		}
		Point<int> old_tile = member->get_position();
		Point<int> tile;
		Direction direction;
		if (per_member_tiles && i < next_positions.size()) {
			tile = next_positions[i];
		} else {
			// The formation is kept around the leader's arrival tile.
			tile = next_positions[0] + (old_tile - leader_tile);
		}
		direction = per_member_tiles && i < next_directions.size() ? next_directions[i] : next_directions[0];
		member->set_position(tile);
		member->set_offset({0, 0});
		next_area->add_entity(member);
		member->set_area(next_area);
		member->put_on_middle_layer();
		member->set_direction(direction, true, false);
	}
}

void Area_Game::swap_areas()
{
	Area *old_area = area;
	// The old area's end hook runs before it is saved. Its text is stored under its name in
	// left_areas, where make_next_area finds it on a return. area_json takes the stored JSON, so
	// the new area's node lives as long as the area does.
	old_area->end();
	if (Globals::Instance *saved = current_instance()) {
		saved->left_areas[old_area->get_name()] =
		    saved_area_member(old_area->get_name(), old_area->save(false));
	}
	area = next_area;
	next_area = nullptr;
	delete old_area;
	area_json = std::move(next_area_json);

	Map_Entity *leader = get_player(0);
	Map_Entity_Input_Step *input = leader ? leader->get_input_step() : nullptr;
	scrolling = false;
	if (input) {
		input->pause_presses(false);
	}
	area->started();
	// repeat_pressed is called only when the started hooks left the leader the same input step and
	// no dialogue is active.
	if (input && leader->get_input_step() == input && !(globals && globals->dialogue_active(this, false))) {
		input->repeat_pressed();
	}
}

bool Area_Game::run_scroll()
{
	// scroll_offset grows by scroll_step each tick; the areas switch once either axis reaches one
	// tile, so a speed of 0.1 takes about ten ticks. Followers slide toward their tiles at twice
	// their speed when only one axis is off.
	scroll_offset.x += scroll_step.x;
	scroll_offset.y += scroll_step.y;
	for (size_t i = 1; i < players.size(); i++) {
		Map_Entity *follower = players[i];
		if (!follower) {
			continue;
		}
		Point<float> o = follower->get_offset();
		float s = follower->get_speed();
		if (o.x == 0 || o.y == 0) {
			s *= 2;
		}
		follower->set_offset({toward_zero(o.x, s), toward_zero(o.y, s)});
	}
	if (std::fabs(scroll_offset.x) < 1 && std::fabs(scroll_offset.y) < 1) {
		if (!pause_entity_movement) {
			Game::run();
		}
		return true;
	}
	// After the switch pause_entity_movement is set, and from then on the Systems stop running
	// during a scroll.
	move_party_to_next_area(false);
	swap_areas();
	pause_entity_movement = true;
	return true;
}

bool Area_Game::run_fade(Ticks now)
{
	// During the first half of the fade the game and the area run unless entity movement is
	// paused. At half time the party moves to its own arrival tiles and the areas switch, once
	// only. After the switch the game runs on every tick, and at the full fade time the fade ends
	// and the effects volume is restored.
	Ticks t = now >= fade_start ? now - fade_start : 0;
	Ticks half = static_cast<Ticks>(std::max(0, fade_time / 2));
	// The effects volume follows the fade level, starting from the volume saved when the fade
	// began.
	if (fade_sfx_volume) {
		tav::sprock::sfx_volume = saved_sfx_volume * get_fade_level(now);
	}
	if (t < half) {
		if (!pause_entity_movement) {
			Game::run();
			if (area) {
				area->run();
			}
		}
		return true;
	}
	if (!fade_switched) {
		fade_switched = true;
		remove_player_from_current_area();
		move_party_to_next_area(true);
		swap_areas();
		pause_entity_movement = true;
	}
	Game::run();
	if (area) {
		area->run();
	}
	if (t >= static_cast<Ticks>(std::max(0, fade_time))) {
		fading = false;
		fade_switched = false;
		fade_sfx_volume = false;
		tav::sprock::sfx_volume = saved_sfx_volume;
	}
	return true;
}

// ---- saving the whole game ----

std::string save()
{
	Area_Game *game = globals ? globals->area_game : nullptr;
	Area *area = game ? game->get_current_area() : nullptr;
	Globals::Instance *saved = current_instance();
	// There is nothing to save without an area game, an area or a saved instance, or while an area
	// change is under way; the empty string stands for that.
	if (!area || !saved || game->leaving_area()) {
		return std::string();
	}
	area->set_entities_standing();
	// Walkers are stopped first, so the saved sprites show standing animations. The text combines
	// the instance, the current area's name and text, and every area left behind.
	return save_text(saved->save(), area->get_name(), area->save(true), saved->left_areas);
}

bool save(const std::string &path)
{
	std::string text = save();
	// An empty text is logged and nothing is written.
	if (text.empty()) {
		tav::util::errormsg("There is no game in an area to save.\n");
		return false;
	}
	return save(text, path);
}

} // namespace velk
