// Areas: the entity list and its drawing order, the layered draw with the script's layer hooks,
// the camera, the action key, the movement queries forwarded to the script, the party's order
// among the movement Tasks, and the start of an area and its change requests.
#include "velk/area.h"

#include <algorithm>
#include <set>

#include "sprock/primitives.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "velk/area_game.h"
#include "velk/area_hooks.h"
#include "velk/globals.h"
#include "velk/input.h"
#include "velk/instance.h"
#include "velk/map_entity.h"
#include "velk/system.h"
#include "velk/task.h"
#include "velk/tile_movement.h"

namespace velk {

using tav::util::Point;
using tav::util::Rectangle;
using tav::util::Size;

namespace {

// The movement System lives exactly as long as its area: it does not end when it has no Tasks.
class Entity_Movement_System : public System {
public:
	using System::System;
	// Runs every Task as System::run does but always answers true, so the movement System is never
	// reported as ended when its last Task finishes; the Area's destructor is what removes it from
	// the Game and deletes it.
	bool run() override
	{
		System::run();
		return true;
	}
};

// Answers false when there are no globals or no saved instance; otherwise compares the name with
// the saved party members' names, so an entity counts as a party member by name alone.
bool is_party_member_name(const std::string &name)
{
	if (!globals || !globals->instance) {
		return false;
	}
	for (const Player_Stats &member : globals->instance->players) {
		if (member.name == name) {
			return true;
		}
	}
	return false;
}

// Moves the first Task of the System whose front Step is step to the end of its list.
void move_task_to_end(System *system, Step *step)
{
	// A party member may have no input step, or an input step may have no movement step; either
	// call passes null here and nothing moves.
	if (!step) {
		return;
	}
	std::list<Task *> &tasks = system->get_tasks();
	// Only the first Task whose front Step is this step is moved; splice relinks that node at the
	// end of the list without copying or deleting the Task.
	auto it = std::find_if(tasks.begin(), tasks.end(), [step](Task *task) {
		return !task->get_steps().empty() && task->get_steps().front() == step;
	});
	if (it != tasks.end()) {
		tasks.splice(tasks.end(), tasks, it);
	}
}

} // namespace

// Drawing order for Area::draw's sort. When two entities share both tile and offset and both have
// a non-negative party index, the higher index sorts first, so the leader (index 0) is drawn over
// followers on the same spot. Otherwise the lower y, counting the offset, is drawn first: a at y 5
// with offset -0.5 gives 4.5, b at y 4 with offset 0 gives 4, so b comes first.
bool entity_y_compare(Map_Entity *a, Map_Entity *b)
{
	if (a->get_offset() == b->get_offset() && a->get_position() == b->get_position()) {
		int ia = party_index(a);
		int ib = party_index(b);
		if (ia >= 0 && ib >= 0) {
			return ia > ib;
		}
	}
	return a->get_position().y + a->get_offset().y < b->get_position().y + b->get_offset().y;
}

Area::Area(std::string name) : name(std::move(name)) {}

// The name is the node's key with its quotes trimmed; the node is kept so that start can mark the
// area as loaded.
Area::Area(tav::util::JSON::Node *node)
	: name(tav::util::trim_quotes(node ? node->key : "")), stored_node(node)
{
}

// The entities are deleted first, then the tilemap and the hooks. The movement System is taken out
// of its Game's list before it is deleted, so the Game keeps no pointer to it.
Area::~Area()
{
	while (!entities.empty()) {
		Map_Entity *entity = entities.front();
		entities.pop_front();
		delete entity;
	}
	tilemap.reset();
	hooks.reset();
	if (entity_movement_system) {
		if (Game *game = entity_movement_system->get_game()) {
			game->remove_system(entity_movement_system);
		}
		delete entity_movement_system;
		entity_movement_system = nullptr;
	}
}

// The System is bound to the current area game even when that is null, but it is added to a Game's
// System list only when there is a game.
void Area::create_entity_movement_system()
{
	Area_Game *game = current_area_game();
	entity_movement_system = new Entity_Movement_System(game);
	if (game) {
		game->get_systems().push_back(entity_movement_system);
	}
}

// The movement System must exist before the party is given input steps and ordered. The name
// "--start--" marks a new game and is replaced by the game's first area name, or "start" with no
// game; the tilemap is then read from that name plus ".map". The area counts as the first one when
// there is no game or the game has no party yet.
bool Area::start()
{
	create_entity_movement_system();
	new_game = name == "--start--";
	loaded = stored_node != nullptr;
	Area_Game *game = current_area_game();
	bool first_area = !game || game->get_players().empty();
	if (new_game) {
		name = game ? game->get_first_area_name() : std::string("start");
	}
	tilemap = std::make_unique<tav::gfx::Tilemap>(name + ".map");
	build_entities(first_area);
	give_party_input_steps(first_area);
	order_player_input_steps();
	return true;
}

// In the first area only the leader gets an input step: any old one is abandoned and a new
// Player_Input_Step gets a Task of its own in this area's System. In a later area the leader's
// existing step is reset into this area's System, and each non-null follower gets a fresh
// Map_Entity_Input_Step in a Task of its own.
void Area::give_party_input_steps(bool first_area)
{
	Area_Game *game = current_area_game();
	Map_Entity *lead = current_leader();
	if (!game || !lead) {
		return;
	}
	if (first_area) {
		if (Map_Entity_Input_Step *old = lead->get_input_step()) {
			old->abandon();
		}
		Task *task = new Task(entity_movement_system);
		Player_Input_Step *step = new Player_Input_Step(lead, task);
		task->get_steps().push_back(step);
		entity_movement_system->get_tasks().push_back(task);
		lead->set_input_step(step);
		return;
	}
	if (Map_Entity_Input_Step *step = lead->get_input_step()) {
		step->reset(entity_movement_system);
	}
	std::vector<Map_Entity *> players = game->get_players();
	for (size_t i = 1; i < players.size(); i++) {
		if (!players[i]) {
			continue;
		}
		Task *task = new Task(entity_movement_system);
		Map_Entity_Input_Step *step = new Map_Entity_Input_Step(players[i], task);
		task->get_steps().push_back(step);
		entity_movement_system->get_tasks().push_back(task);
		players[i]->set_input_step(step);
	}
}

// ---- entities ----

void Area::add_entity(Map_Entity *entity)
{
	// A party member, matched by name, changes the order of the movement Tasks, so they are
	// ordered again.
	entities.push_back(entity);
	if (is_party_member_name(entity->get_name())) {
		order_player_input_steps();
	}
}

// An entity that is not in the list is left alone, even when destroy is set. The entity is
// unlinked before it is deleted.
void Area::remove_entity(Map_Entity *entity, bool destroy)
{
	auto it = std::find(entities.begin(), entities.end(), entity);
	if (it == entities.end()) {
		return;
	}
	if (hooks) {
		hooks->remove_entity(entity);
	}
	// The script may have changed the list.
	it = std::find(entities.begin(), entities.end(), entity);
	if (it != entities.end()) {
		entities.erase(it);
	}
	if (destroy) {
		delete entity;
	}
}

// With duplicate names the first entity in the list is returned.
Map_Entity *Area::find_entity(const std::string &entity_name)
{
	for (Map_Entity *entity : entities) {
		if (entity->get_name() == entity_name) {
			return entity;
		}
	}
	return nullptr;
}

// The first entity in list order that covers the tile wins; the list order changes whenever
// Area::draw sorts it.
Map_Entity *Area::entity_on_tile(Point<int> tile)
{
	for (Map_Entity *entity : entities) {
		if (entity->covers(tile)) {
			return entity;
		}
	}
	return nullptr;
}

// The position is an entity's bottom row, so its rectangle reaches s.h - 1 rows above it: position
// (3, 10) with size 2 by 3 gives x 3, y 8, w 2, h 3, covering rows 8 to 10.
std::vector<Rectangle<int>> Area::get_entity_solids(const std::vector<Map_Entity *> &ignore)
{
	std::vector<Rectangle<int>> solids;
	for (Map_Entity *entity : entities) {
		if (!entity->is_solid() || std::find(ignore.begin(), ignore.end(), entity) != ignore.end()) {
			continue;
		}
		Point<int> p = entity->get_position();
		Size<int> s = entity->get_size();
		solids.emplace_back(p.x, p.y - s.h + 1, s.w, s.h);
	}
	return solids;
}

// rfind starting at position 0 tests only for the prefix "walk". Only entities with a walking
// animation are given their own direction again; all others keep their animation.
void Area::set_entities_standing()
{
	for (Map_Entity *entity : entities) {
		tav::gfx::Sprite *sprite = entity->get_sprite();
		if (sprite && sprite->get_animation().rfind("walk", 0) == 0) {
			entity->set_direction(entity->get_direction(), true, false);
		}
	}
}

// Two passes over the party, each in party order: first every member's input-step Task is moved to
// the end, then every movement-step Task. With two members the list ends input 0, input 1,
// movement 0, movement 1, after every other Task.
void Area::order_player_input_steps()
{
	Area_Game *game = current_area_game();
	if (!game || !entity_movement_system) {
		return;
	}
	std::vector<Map_Entity *> players = game->get_players();
	for (Map_Entity *member : players) {
		if (member) {
			move_task_to_end(entity_movement_system, member->get_input_step());
		}
	}
	for (Map_Entity *member : players) {
		if (member && member->get_input_step()) {
			move_task_to_end(entity_movement_system, member->get_input_step()->get_movement_step());
		}
	}
}

// The leader's input step is only unlinked from its Task, not deleted; the leader still holds it,
// and an area change later resets it into a System or abandons it.
void Area::disconnect_player_input_step()
{
	Map_Entity *lead = current_leader();
	Map_Entity_Input_Step *step = lead ? lead->get_input_step() : nullptr;
	if (step && step->get_task()) {
		step->get_task()->remove_step(step);
	}
}

// ---- drawing ----

int Area::get_middle_layer() const
{
	// (n - 1) / 2 truncates: 5 layers give 2, 4 layers give 1, and with no layers (-1) / 2 is 0.
	return tilemap ? (tilemap->get_num_layers() - 1) / 2 : 0;
}

// Gives the drawing offset that puts the point tile plus offset at the centre of the screen. With
// clamping, a map narrower than the screen is centred, and otherwise no space may show past either
// edge. With a 320-pixel screen, 16-pixel tiles and a 640-pixel map, tile x 2 gives px 32 and 160
// - 32 = 128, clamped to 0; tile x 38 gives px 608, and since 160 + 608 > 640 the offset is 320 -
// 640 = -320.
Point<float> Area::get_centred_offset(Point<int> tile, Point<float> offset, bool clamp)
{
	const float t = static_cast<float>(tav::sprock::tile_size);
	const float w = static_cast<float>(tav::sprock::screen_size.w);
	const float h = static_cast<float>(tav::sprock::screen_size.h);
	Size<int> map_size = tilemap ? tilemap->get_size() : Size<int>{0, 0};
	float px = (tile.x + offset.x) * t;
	float py = (tile.y + offset.y) * t;
	Point<float> result(w * 0.5f - px, h * 0.5f - py);
	if (!clamp) {
		return result;
	}
	auto clamp_axis = [](float o, float screen, float map_pixels, float p) {
		if (map_pixels < screen) {
			return (screen - map_pixels) * 0.5f;
		}
		if (o > 0) {
			return 0.0f;
		}
		if (screen * 0.5f + p > map_pixels) {
			return screen - map_pixels;
		}
		return o;
	};
	result.x = clamp_axis(result.x, w, map_size.w * t, px);
	result.y = clamp_axis(result.y, h, map_size.h * t, py);
	return result;
}

// Without an entity the camera is placed on tile (0, 0). The entity's position is its bottom row,
// so the centre lies at w / 2 across and 1 - h / 2 down: a 1 by 1 entity gives (0.5, 0.5), and a
// 3-tall one gives -0.5 rows, the middle of rows y - 2 to y.
Point<float> Area::get_camera_offset(Map_Entity *entity)
{
	if (!entity) {
		return get_centred_offset({0, 0}, {0, 0}, true);
	}
	Point<int> p = entity->get_position();
	Point<float> o = entity->get_offset();
	Size<int> s = entity->get_size();
	Point<float> half(s.w * 0.5f, 1 - s.h * 0.5f);
	add_tiles(p, o, half);
	return get_centred_offset(p, o, true);
}

// The camera follows the leader, or tile (0, 0) when there is no party.
void Area::draw(Layer_Spec spec)
{
	draw(get_camera_offset(current_leader()), spec);
}

// With 5 layers the middle is 2: LAYERS_LOWER draws layers 0 to 2, LAYERS_UPPER draws 3 to 4, and
// any other spec draws all of them. The entities are sorted by entity_y_compare on every call, so
// entities sharing a layer are drawn in that order.
void Area::draw(Point<float> offset, Layer_Spec spec)
{
	int n = tilemap ? tilemap->get_num_layers() : 0;
	int mid = (n - 1) / 2;
	int start = spec == LAYERS_UPPER ? mid + 1 : 0;
	int end = spec == LAYERS_LOWER ? mid + 1 : n;

	entities.sort(entity_y_compare);

	std::set<int> entity_layers;
	for (Map_Entity *entity : entities) {
		entity_layers.insert(entity->get_layer());
	}
	std::set<int> pre_layers, post_layers;
	if (hooks) {
		for (int layer : hooks->get_pre_draw_layers()) {
			pre_layers.insert(layer);
		}
		for (int layer : hooks->get_post_draw_layers()) {
			post_layers.insert(layer);
		}
	}
	std::set<int> special(entity_layers);
	special.insert(pre_layers.begin(), pre_layers.end());
	special.insert(post_layers.begin(), post_layers.end());

	int from = start;
	// The special layers come in ascending order from the set. Tile layers are drawn up to each
	// special layer, then its entities, then its post-draw hook; a pre-draw hook runs just before
	// that layer's own tiles.
	for (int layer : special) {
		// A special layer outside this pass's range is skipped, together with its entities and
		// hooks.
		if (layer < start || layer >= end) {
			continue;
		}
		if (pre_layers.count(layer)) {
			draw_tile_layers(from, layer - 1, offset);
			hooks->pre_draw(layer, offset);
			draw_tile_layers(layer, layer, offset);
		}
		else {
			draw_tile_layers(from, layer, offset);
		}
		from = layer + 1;
		if (entity_layers.count(layer)) {
			for (Map_Entity *entity : entities) {
				if (entity->get_layer() == layer) {
					entity->draw(offset);
				}
			}
		}
		if (post_layers.count(layer)) {
			hooks->post_draw(layer, offset);
		}
	}
	// Draws the tile layers above the last special layer, up to the end of the range.
	draw_tile_layers(from, end - 1, offset);

	// An overlay with alpha 0 is not drawn.
	if (overlay_colour.a != 0) {
		draw_overlay(overlay_colour);
	}
}

void Area::draw_tile_layers(int first, int last, Point<float> offset)
{
	// Skips empty ranges, such as first 3 and last 2 when the previous special layer was 2 and the
	// next is 3.
	if (tilemap && last >= first) {
		tilemap->draw(first, last, offset, true);
	}
}

void Area::draw_overlay(SDL_Color colour)
{
	Size<float> screen(static_cast<float>(tav::sprock::screen_size.w), static_cast<float>(tav::sprock::screen_size.h));
	tav::gfx::draw_filled_rectangle(colour, Point<float>(0, 0), screen);
}

// ---- the action key ----

void Area::activate_with(Map_Entity *activator)
{
	// The tile checked is the one just ahead in the direction the activator faces. When the
	// script's activate hook answers true, the entity's own activate is skipped. The activate_with
	// hook runs whenever there are hooks, even when no entity stands on that tile.
	Point<int> tile = add_direction(activator->get_position(), activator->get_direction(), 1);
	if (Map_Entity *entity = entity_on_tile(tile)) {
		if (!hooks || !hooks->activate(activator, entity)) {
			entity->activate(activator);
		}
	}
	if (hooks) {
		hooks->activate_with(activator);
	}
}

// ---- the script ----

void Area::set_hooks(Area_Hooks *new_hooks)
{
	// Resetting deletes any previous hooks. The new hooks are told whether this is a new game and
	// whether the area was loaded from stored text, and they receive hook_state.
	hooks.reset(new_hooks);
	if (hooks) {
		hooks->start(new_game, loaded, hook_state);
		hooks->set_animated_tiles();
	}
}

bool Area::on_tile(Map_Entity *entity)
{
	// Without hooks each query below answers false, an empty list or null.
	return hooks ? hooks->on_tile(entity) : false;
}

bool Area::try_tile(Map_Entity *entity, Point<int> tile)
{
	return hooks ? hooks->try_tile(entity, tile) : false;
}

std::vector<tav::util::A_Star::Way_Point> Area::get_way_points(Point<int> tile)
{
	return hooks ? hooks->get_way_points(tile) : std::vector<tav::util::A_Star::Way_Point>();
}

bool Area::is_corner_portal(Point<int> tile)
{
	return hooks ? hooks->is_corner_portal(tile) : false;
}

bool Area::has_battles()
{
	return hooks ? hooks->has_battles() : false;
}

Battle_Game *Area::get_random_battle()
{
	return hooks ? hooks->get_random_battle() : nullptr;
}

bool Area::can_save()
{
	return hooks ? hooks->can_save() : false;
}

void Area::dialogue_done(Map_Entity *entity)
{
	if (hooks) {
		hooks->dialogue_done(entity);
	}
}

void Area::battle_ended(Battle_Game *battle)
{
	if (hooks) {
		hooks->battle_ended(battle);
	}
}

void Area::started()
{
	// Start zones are set before the started hook runs.
	if (hooks) {
		hooks->set_player_start_zones();
		hooks->started();
	}
}

void Area::end()
{
	if (hooks) {
		hooks->end();
	}
}

void Area::run()
{
	if (hooks) {
		hooks->run();
	}
}

void Area::lost_device()
{
	if (hooks) {
		hooks->lost_device();
	}
}

void Area::found_device()
{
	if (hooks) {
		hooks->found_device();
	}
}

void Area::resize(Size<int> new_size)
{
	if (hooks) {
		hooks->resize(new_size);
	}
}

void Area::handle_event(WULX_Event *event)
{
	if (hooks) {
		hooks->handle_event(event);
	}
}

// ---- area changes ----

void Area::set_next_area(std::string area_name, std::vector<Point<int>> positions, std::vector<Direction> directions)
{
	// This form records a fade change and clears scrolls_in. The movement System is paused or
	// unpaused by the game's setting at once; the change itself begins at the Area_Game's next
	// tick.
	next_area_name = std::move(area_name);
	next_area_positions = std::move(positions);
	next_area_directions = std::move(directions);
	next_area_scrolls_in = false;
	Area_Game *game = current_area_game();
	if (entity_movement_system && game) {
		entity_movement_system->set_paused(game->get_pause_entity_movement_on_next_area_change());
	}
}

void Area::set_next_area(std::string area_name, Point<int> position, Direction direction)
{
	// The single-target form is the scrolling change; Area_Game::begin_area_change reads
	// scrolls_in to choose between scrolling and fading.
	set_next_area(std::move(area_name), std::vector<Point<int>>{position}, std::vector<Direction>{direction});
	next_area_scrolls_in = true;
}

} // namespace velk
