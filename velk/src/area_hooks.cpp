// Area scripts' base: the hooks' default answers, the shared exits and the random-battle bag.
#include "velk/area_hooks.h"

#include <algorithm>

#include "sprock/mt19937ar.h"
#include "sprock/sprock.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/globals.h"
#include "velk/input.h"
#include "velk/map_entity.h"
#include "velk/tile_movement.h"

namespace velk {

using tav::util::Point;
using tav::util::Size;

Area_Hooks::Area_Hooks(Area *area) : area(area) {}

Area_Hooks::~Area_Hooks() = default;

// Default answers for an area whose script overrides nothing: start accepts, and the other queries
// say no or return nothing. So such an area has no battles, cannot be saved and draws no extra
// layers.
bool Area_Hooks::start(bool, bool, std::string)
{
	return true;
}

void Area_Hooks::started() {}
void Area_Hooks::end() {}

bool Area_Hooks::try_tile(Map_Entity *, Point<int>)
{
	return false;
}

bool Area_Hooks::activate(Map_Entity *, Map_Entity *)
{
	return false;
}

bool Area_Hooks::activate_with(Map_Entity *)
{
	return false;
}

void Area_Hooks::pre_draw(int, Point<float>) {}
void Area_Hooks::post_draw(int, Point<float>) {}

std::vector<int> Area_Hooks::get_pre_draw_layers()
{
	return {};
}

std::vector<int> Area_Hooks::get_post_draw_layers()
{
	return {};
}

void Area_Hooks::remove_entity(Map_Entity *) {}
void Area_Hooks::lost_device() {}
void Area_Hooks::found_device() {}

// Empty hook text, which Area::save writes as an empty quoted "hook" value.
std::string Area_Hooks::save()
{
	return "";
}

bool Area_Hooks::has_battles()
{
	return false;
}

Battle_Game *Area_Hooks::get_random_battle()
{
	return nullptr;
}

bool Area_Hooks::can_save()
{
	return false;
}

void Area_Hooks::dialogue_done(Map_Entity *) {}
void Area_Hooks::set_animated_tiles() {}
void Area_Hooks::run() {}
void Area_Hooks::resize(Size<int>) {}
void Area_Hooks::handle_event(WULX_Event *) {}
void Area_Hooks::battle_ended(Battle_Game *) {}

std::vector<tav::util::A_Star::Way_Point> Area_Hooks::get_way_points(Point<int>)
{
	return {};
}

// A false answer here means on_tile never sets aside a fade zone for a leader walking a planned
// path.
bool Area_Hooks::is_corner_portal(Point<int>)
{
	return false;
}

// ---- zones ----

bool Area_Hooks::zone_holds(Point<int> position, Size<int> size, Point<int> tile)
{
	// Half-open rectangle. A zone at (4,2) of size 3x1 holds tiles (4,2), (5,2) and (6,2) only. A
	// zero or negative width or height holds no tile.
	return tile.x >= position.x && tile.x < position.x + size.w && tile.y >= position.y &&
		   tile.y < position.y + size.h;
}

// Every overlapping scroll zone is returned, in vector order. The pointers point into scroll_zones
// and stay usable only while that vector is not resized.
std::vector<Area_Hooks::Scroll_Zone *> Area_Hooks::get_scroll_zones(Point<int> tile)
{
	std::vector<Scroll_Zone *> found;
	for (Scroll_Zone &zone : scroll_zones) {
		if (zone_holds(zone.position, zone.size, tile)) {
			found.push_back(&zone);
		}
	}
	return found;
}

// When fade zones overlap, only the first one in fade_zones counts.
Area_Hooks::Fade_Zone *Area_Hooks::get_fade_zone(Point<int> tile)
{
	for (Fade_Zone &zone : fade_zones) {
		if (zone_holds(zone.position, zone.size, tile)) {
			return &zone;
		}
	}
	return nullptr;
}

// Records, as indices, the zones the leader stands in on arrival, so that arriving on an exit does
// not take it again at once. on_tile reads and trims these records. With no leader, the records
// stay empty and -1.
void Area_Hooks::set_player_start_zones()
{
	start_scroll_zones.clear();
	start_fade_zone = -1;
	Map_Entity *lead = current_leader();
	if (!lead) {
		return;
	}
	for (Scroll_Zone *zone : get_scroll_zones(lead->get_position())) {
		start_scroll_zones.push_back(index_of(zone));
	}
	if (Fade_Zone *zone = get_fade_zone(lead->get_position())) {
		// The index comes from pointer distance within fade_zones, which is the same measure
		// on_tile compares against.
		start_fade_zone = static_cast<int>(zone - fade_zones.data());
	}
}

bool Area_Hooks::is_start_scroll_zone(const Scroll_Zone *zone) const
{
	return std::find(start_scroll_zones.begin(), start_scroll_zones.end(), index_of(zone)) !=
		   start_scroll_zones.end();
}

// Only the current leader's steps can trigger an exit. Returns true when an area change was
// requested through start_scroll or start_fade.
bool Area_Hooks::on_tile(Map_Entity *entity)
{
	Map_Entity *lead = current_leader();
	if (!lead || entity != lead) {
		return false;
	}
	Point<int> p = lead->get_position();
	std::vector<Scroll_Zone *> here = get_scroll_zones(p);

	// A start zone the leader has stepped out of leads on from now on.
	std::erase_if(start_scroll_zones, [&](size_t index) {
		return std::none_of(here.begin(), here.end(), [&](Scroll_Zone *z) { return index_of(z) == index; });
	});

	// Takes the first zone under the leader that is not an arrival zone. An arrival zone also
	// counts when the leader faces its direction, so turning toward that edge still leaves by it.
	Scroll_Zone *chosen = nullptr;
	for (Scroll_Zone *zone : here) {
		if (!is_start_scroll_zone(zone) || zone->direction == lead->get_direction()) {
			chosen = zone;
			break;
		}
	}

	Fade_Zone *fade = get_fade_zone(p);
	Map_Entity_Input_Step *input = lead->get_input_step();
	if (fade && input && input->is_following_path() && !input->get_path().empty()) {
		// A planned path may turn through a door's corner on its way elsewhere.
		Point<int> goal = input->get_path_goal();
		// Example: a path passes a corner-portal tile of a door, and its goal lies outside that
		// door's zone. The door is ignored and the walk goes on.
		if (goal != p && get_fade_zone(goal) != fade && is_corner_portal(p)) {
			fade = nullptr;
		}
	}

	if (!fade) {
		start_fade_zone = -1;
		// The arrival scroll records survive only while the leader is still inside scroll zones
		// and has not left by one.
		if (here.empty() || chosen) {
			start_scroll_zones.clear();
		}
		return chosen ? start_scroll(chosen, p) : false;
	}
	// This is the door the party arrived by, so it does not fire, but a scroll zone on the same
	// tile still can.
	if (fade - fade_zones.data() == start_fade_zone) {
		// Standing in the door the party came through.
		start_scroll_zones.clear();
		return chosen ? start_scroll(chosen, p) : false;
	}
	start_fade_zone = -1;
	start_scroll_zones.clear();
	// When a scroll zone and a fade zone cover the same tile, the scroll zone wins.
	if (chosen) {
		return start_scroll(chosen, p);
	}
	start_fade(fade);
	return true;
}

void Area_Hooks::start_fade(Fade_Zone *zone)
{
	Map_Entity *lead = current_leader();
	Area_Game *game = globals ? globals->area_game : nullptr;
	// When the game asks for it, every entity except the leader drops its input step and stands,
	// so nobody keeps walking through the change.
	if (game && game->get_pause_entity_movement_on_next_area_change()) {
		for (Map_Entity *entity : area->get_entities()) {
			Map_Entity_Input_Step *step = entity->get_input_step();
			if (entity == lead || !step) {
				continue;
			}
			step->abandon();
			entity->set_input_step(nullptr);
		}
		area->set_entities_standing();
	}
	// One more frame is drawn through the user render callback, when one is set, before the next
	// area is requested.
	if (tav::sprock::user_render) {
		tav::sprock::user_render();
	}
	area->set_next_area(zone->area, zone->destinations, zone->directions);
}

bool Area_Hooks::start_scroll(Scroll_Zone *zone, Point<int> leader_tile)
{
	// Keeps the leader's offset inside the zone. A zone at (10,0) with destination (0,5) and the
	// leader at (10,3) gives (0,3)+(0,5) = (0,8).
	area->set_next_area(zone->area, zone->destination + (leader_tile - zone->position), zone->direction);
	return true;
}

// ---- the random-battle bag ----

void Area_Hooks::insert_rand_battle_type(int type)
{
	int size = static_cast<int>(rand_battle_bag.size());
	int lower = 0;
	// When the type just drawn is also at the bag's front, the insertion index never goes below 2,
	// or below the bag's size when the bag is smaller.
	if (type == last_rand_battle_type && !rand_battle_bag.empty() && rand_battle_bag.front() == type) {
		lower = std::min(2, size);
	}
	int at = tav::util::rand(lower, size);
	rand_battle_bag.insert(rand_battle_bag.begin() + at, type);
}

void Area_Hooks::gen_rand_battle_type(int type)
{
	int copies = tav::util::rand(1, 2);
	for (int i = 0; i < copies; i++) {
		// Every copy goes through insert_rand_battle_type, so each copy obeys its placement rule.
		insert_rand_battle_type(type);
	}
}

// Rebuilds the bag for types 0 to count-1. The type drawn last time is added after the others, so
// its placement rule sees the filled bag. The bag's back element becomes the new last type and is
// returned. The result is -1 only when the bag stays empty.
int Area_Hooks::gen_rand_battle_table(int count)
{
	rand_battle_bag.clear();
	for (int type = 0; type < count; type++) {
		if (type != last_rand_battle_type) {
			gen_rand_battle_type(type);
		}
	}
	if (last_rand_battle_type >= 0) {
		gen_rand_battle_type(last_rand_battle_type);
	}
	if (rand_battle_bag.empty()) {
		return -1;
	}
	last_rand_battle_type = rand_battle_bag.back();
	return last_rand_battle_type;
}

} // namespace velk
