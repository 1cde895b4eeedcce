// Area-play test fixture.
#include "world_fixture.h"

#include "sprock/mt19937ar.h"
#include "sprock/notifications.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/input.h"
#include "velk/instance.h"
#include "velk/system.h"
#include "velk/task.h"
#include "wulx3/event.h"

namespace world_test {

namespace {

std::string point_text(Point<int> p)
{
	return std::to_string(p.x) + "," + std::to_string(p.y);
}

} // namespace

bool Test_Hooks::try_tile(velk::Map_Entity *entity, Point<int> tile)
{
	log.push_back("try_tile " + entity->get_name() + " " + point_text(tile));
	// Logged before the hook runs; with no on_try_tile set, the answer is false.
	return on_try_tile ? on_try_tile(entity, tile) : false;
}

bool Test_Hooks::activate(velk::Map_Entity *activator, velk::Map_Entity *activated)
{
	log.push_back("activate " + activator->get_name() + " " + activated->get_name());
	// The reply is handle_activation, the same for every pair.
	return handle_activation;
}

bool Test_Hooks::activate_with(velk::Map_Entity *activator)
{
	log.push_back("activate_with " + activator->get_name());
	return false;
}

void Test_Hooks::pre_draw(int layer, Point<float>)
{
	log.push_back("pre_draw " + std::to_string(layer));
}

void Test_Hooks::post_draw(int layer, Point<float>)
{
	log.push_back("post_draw " + std::to_string(layer));
}

void Test_Hooks::remove_entity(velk::Map_Entity *entity)
{
	log.push_back("remove_entity " + entity->get_name());
}

velk::Battle_Game *Test_Hooks::get_random_battle()
{
	battle_requests++;
	if (!battles) {
		return nullptr;
	}
	// The fixture keeps ownership in made_battles; the returned pointer stays valid until that
	// list is cleared.
	made_battles.push_back(std::make_unique<Test_Battle>());
	return made_battles.back().get();
}

bool Test_Hooks::is_corner_portal(Point<int> tile)
{
	return std::find(corner_portals.begin(), corner_portals.end(), tile) != corner_portals.end();
}

std::vector<tav::util::A_Star::Way_Point> Test_Hooks::get_way_points(Point<int>)
{
	return way_points;
}

void Recording_Area::draw_tile_layers(int first, int last, Point<float>)
{
	// An empty range logs nothing; 2 to 2 logs "tiles 2" and 0 to 3 logs "tiles 0-3".
	if (last < first) {
		return;
	}
	log.push_back(first == last ? "tiles " + std::to_string(first)
								: "tiles " + std::to_string(first) + "-" + std::to_string(last));
}

void Recording_Area::draw_overlay(SDL_Color colour)
{
	// Only the alpha is logged, so overlays with the same alpha but different colours log alike.
	log.push_back("overlay " + std::to_string(colour.a));
}

std::unique_ptr<tav::gfx::Tilemap> make_map(const std::vector<std::string> &rows, int layers)
{
	int height = static_cast<int>(rows.size());
	// The width comes from the first row, so every row must be at least that long; no rows give a
	// 0 by 0 map.
	int width = height ? static_cast<int>(rows[0].size()) : 0;
	auto map = std::make_unique<tav::gfx::Tilemap>(Size<int>{width, height}, layers);
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			if (rows[y][x] == '#') {
				map->set_solid(-1, {x, y}, {1, 1}, true);
			}
		}
	}
	return map;
}

void World::SetUp()
{
	// A 144 by 81 screen with 12-pixel tiles shows 12 by 6.75 tiles.
	tav::sprock::screen_size = {144, 81};
	tav::sprock::tile_size = 12;
	// 60 matches the 1000/60 milliseconds that tick() advances the clock by.
	tav::sprock::logic_rate = 60;
	tav::sprock::joystick_activate_threshold = 0.8f;
	tav::sprock::joystick_deactivate_threshold = 0.75f;
	tav::sprock::ignore_hat_diagonals = false;
	// A fixed seed makes random choices repeat from run to run.
	tav::util::srand(1);
	set_args({});
	// Events pushed by an earlier test are drained and dropped.
	while (tav::sprock::pop_pushed_event()) {
	}
	// A notice an earlier test queued would stand in front of the ones this test expects.
	tav::gfx::internal::clear_notifications();

	g = new World_Globals();
	velk::globals = g;
	g->start_new_game();
	g->min_battle_steps = 25;
	g->max_battle_steps = 50;
	velk::Globals::Instance &saved = *g->instance;
	// The new game's instance receives a party of two, each at 100 of 100 hit points.
	for (const char *name : {"Wren", "Tam"}) {
		velk::Player_Stats member;
		member.name = name;
		member.base.hp = 100;
		member.base.fixed.max_hp = 100;
		saved.players.push_back(member);
	}
	velk::set_output_sink(&sounds);

	game = new velk::Area_Game();
	g->area_game = game;
}

void World::TearDown()
{
	velk::set_output_sink(nullptr);
	velk::Map_Entity_Input_Step::set_axis_reader(nullptr);
	// hooks is set only by make_area, so a test that made no area skips this.
	if (hooks) {
		// The battles the script handed out belong to the test.
		hooks->made_battles.clear();
	}
	velk::globals = nullptr;
	// The globals drop their pointer to the area game before that game is deleted.
	g->area_game = nullptr;
	delete game;
	delete g;
	// argv points into this fixture's strings, so the engine's copies are cleared before the
	// fixture goes.
	tav::sprock::argc = 0;
	tav::sprock::argv = nullptr;
	while (tav::sprock::pop_pushed_event()) {
	}
}

void World::set_args(std::vector<std::string> list)
{
	args = {"test"};
	args.insert(args.end(), list.begin(), list.end());
	argv.clear();
	for (std::string &arg : args) {
		// These point into args' own strings, so args must not change again without argv being
		// rebuilt; the list ends with nullptr as a C argv does, and set_args({"--x"}) gives argc
		// 2.
		argv.push_back(arg.data());
	}
	argv.push_back(nullptr);
	tav::sprock::argc = static_cast<int>(args.size());
	tav::sprock::argv = argv.data();
}

velk::Area *World::make_area(const std::vector<std::string> &rows, int layers, const std::string &name)
{
	std::vector<unsigned char> bytes = make_map(rows, layers)->to_bytes();
	// The map is written into the data folder first, so the file is there when the Area of that
	// name is made and started.
	data.write("misc/maps/" + name + ".map", std::string(bytes.begin(), bytes.end()));
	area = new velk::Area(name);
	area->start();
	hooks = new Test_Hooks(area);
	area->set_hooks(hooks);
	game->start_area(area);
	return area;
}

void World::add_party(const std::vector<Point<int>> &tiles)
{
	const std::vector<velk::Player_Stats> &members = g->instance->players;
	// Tiles and members are paired up to the shorter list; extra tiles are ignored.
	for (size_t i = 0; i < tiles.size() && i < members.size(); i++) {
		auto *entity = new velk::Map_Entity(members[i].name);
		entity->set_position(tiles[i]);
		game->set_player(static_cast<int>(i), entity);
		if (i == 0) {
			// Only the leader is driven by input: its movement type is none, and it gets a task
			// holding a Player_Input_Step in the area's entity movement system.
			entity->set_movement_type(velk::Map_Entity::MOVEMENT_NONE);
			entity->start(area);
			velk::System *system = area->get_entity_movement_system();
			auto *task = new velk::Task(system);
			auto *step = new velk::Player_Input_Step(entity, task);
			task->get_steps().push_back(step);
			system->get_tasks().push_back(task);
			entity->set_input_step(step);
		}
		else {
			entity->start(area);
		}
		area->add_entity(entity);
	}
}

velk::Map_Entity *World::add_entity(const std::string &name, Point<int> tile, velk::Map_Entity::Movement_Type type)
{
	auto *entity = new velk::Map_Entity(name);
	entity->set_position(tile);
	entity->set_movement_type(type);
	entity->start(area);
	area->add_entity(entity);
	return entity;
}

void World::tick(int count)
{
	for (int i = 0; i < count; i++) {
		game->run();
		ticks_run++;
		// Computed from the total ticks rather than added each time, so rounding does not build
		// up: ticks 1, 2 and 3 give 16, 33 and 50 ms.
		clock.set(ticks_run * 1000 / 60);
	}
}

int World::tick_until(const std::function<bool()> &done, int limit)
{
	for (int i = 0; i < limit; i++) {
		if (done()) {
			return i;
		}
		tick();
	}
	// Checked before each tick, so a condition that is already true returns 0; after limit ticks,
	// one last check returns limit, else -1.
	return done() ? limit : -1;
}

void World::event(WULX_Event &e)
{
	game->handle_event(&e);
}

void World::key(int code, bool down)
{
	WULX_Event e;
	e.type = down ? WULX_KEY_DOWN : WULX_KEY_UP;
	e.keyboard.code = code;
	e.keyboard.is_repeat = false;
	event(e);
}

void World::deliver_pushed()
{
	// Popped until the queue is empty, so events pushed while others are handled are delivered
	// too; each is copied before it is handled.
	while (WULX_Event *pushed = tav::sprock::pop_pushed_event()) {
		WULX_Event copy = *pushed;
		event(copy);
	}
}

void World::click(float x, float y)
{
	WULX_Event e;
	e.type = WULX_MOUSE_DOWN;
	// Only a press of button 1 is sent; no release follows.
	e.mouse.button = 1;
	e.mouse.x = x;
	e.mouse.y = y;
	event(e);
}

velk::Map_Entity *World::leader()
{
	return game->get_player(0);
}

velk::Map_Entity *World::follower()
{
	return game->get_player(1);
}

} // namespace world_test
