// Area-play test fixture: globals with a party, an area game, areas on maps built by the test,
// a script that records what the engine asks of it, a fake clock and recorded sounds.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data_folder.h"
#include "fake_clock.h"
#include "fake_loop_services.h"
#include "recording_globals.h"
#include "sprock/geometry.h"
#include "sprock/tilemap.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/area_hooks.h"
#include "velk/battle_game.h"
#include "velk/map_entity.h"
#include "velk/output.h"

class WULX_Event;

namespace world_test {

using tav::util::Point;
using tav::util::Size;

class World_Globals : public test::Recording_Globals {
public:
	bool dialogue_active(velk::Game *, bool) override { return dialogue; }
	bool dialogue = false;
};

// A battle that notes its transition in.
class Test_Battle : public test::Bare_Battle_Game {
public:
	void start_transition_in() override { transitions++; }
	int transitions = 0;
};

// A script that records the engine's calls and answers as the test sets.
class Test_Hooks : public velk::Area_Hooks {
public:
	explicit Test_Hooks(velk::Area *area) : Area_Hooks(area) {}

	bool try_tile(velk::Map_Entity *entity, Point<int> tile) override;
	bool activate(velk::Map_Entity *activator, velk::Map_Entity *activated) override;
	bool activate_with(velk::Map_Entity *activator) override;
	void pre_draw(int layer, Point<float> offset) override;
	void post_draw(int layer, Point<float> offset) override;
	std::vector<int> get_pre_draw_layers() override { return pre_layers; }
	std::vector<int> get_post_draw_layers() override { return post_layers; }
	void remove_entity(velk::Map_Entity *entity) override;
	bool has_battles() override { return battles; }
	velk::Battle_Game *get_random_battle() override;
	bool is_corner_portal(Point<int> tile) override;
	std::vector<tav::util::A_Star::Way_Point> get_way_points(Point<int> tile) override;

	std::vector<std::string> log;
	std::vector<int> pre_layers, post_layers;
	bool battles = false;
	int battle_requests = 0;
	// Battles handed out, kept so the test can look at them and delete them.
	std::vector<std::unique_ptr<Test_Battle>> made_battles;
	bool handle_activation = false;
	std::function<bool(velk::Map_Entity *, Point<int>)> on_try_tile;
	std::vector<Point<int>> corner_portals;
	std::vector<tav::util::A_Star::Way_Point> way_points;
};

// An area whose drawing of tiles and the overlay is recorded.
class Recording_Area : public velk::Area {
public:
	Recording_Area(std::string name, std::vector<std::string> &log) : Area(std::move(name)), log(log) {}

protected:
	void draw_tile_layers(int first, int last, Point<float> offset) override;
	void draw_overlay(SDL_Color colour) override;

private:
	std::vector<std::string> &log;
};

// An entity whose drawing is recorded as "draw <name>".
class Recording_Entity : public velk::Map_Entity {
public:
	Recording_Entity(std::string name, std::vector<std::string> &log) : Map_Entity(std::move(name)), log(log) {}
	void draw(Point<float>) override { log.push_back("draw " + get_name()); }
	void activate(velk::Map_Entity *) override { log.push_back("activate " + get_name()); }

private:
	std::vector<std::string> &log;
};

class Sound_Recorder : public velk::Output_Sink {
public:
	void play_sound(tav::audio::Sound *sound, float volume, bool loop) override
	{
		played.push_back({sound, volume, loop});
	}
	struct Played {
		tav::audio::Sound *sound;
		float volume;
		bool loop;
	};
	std::vector<Played> played;
};

// A map of one character per tile, rows top first: '#' solid, anything else free.
std::unique_ptr<tav::gfx::Tilemap> make_map(const std::vector<std::string> &rows, int layers = 1);

class World : public ::testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// Writes the map as "<name>.map", makes the area, starts it with a script and makes it the
	// area game's current area.
	velk::Area *make_area(const std::vector<std::string> &rows, int layers = 1, const std::string &name = "test");
	// The party as the area start gives it: the leader with a player input step, the others with
	// plain input steps, at the given tiles. Names come from the saved party.
	void add_party(const std::vector<Point<int>> &tiles);
	// A character with the given movement type on a tile.
	velk::Map_Entity *add_entity(const std::string &name, Point<int> tile,
		velk::Map_Entity::Movement_Type type = velk::Map_Entity::MOVEMENT_NONE);
	// One logic tick of the area game, then the clock moves on by a tick.
	void tick(int count = 1);
	// Ticks until the predicate holds, at most limit ticks; the ticks taken, or -1.
	int tick_until(const std::function<bool()> &done, int limit = 1000);

	void key(int code, bool down);
	void press(int code) { key(code, true); }
	void release(int code) { key(code, false); }
	void event(WULX_Event &e);
	// Every event the input pushed onto the platform's queue, delivered in order.
	void deliver_pushed();
	void click(float x, float y);

	velk::Map_Entity *leader();
	velk::Map_Entity *follower();

	test::Fake_Clock clock{0};
	test_support::Data_Folder data;
	World_Globals *g = nullptr;
	velk::Area_Game *game = nullptr;
	velk::Area *area = nullptr;
	Test_Hooks *hooks = nullptr;
	Sound_Recorder sounds;
	long ticks_run = 0;
	// Switches for the engine (argument 0 is the program).
	std::vector<std::string> args{"test"};
	std::vector<char *> argv;
	void set_args(std::vector<std::string> list);
};

} // namespace world_test
