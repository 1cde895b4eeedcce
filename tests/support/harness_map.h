// A small map for end-to-end tests in the engine harness: the party drawn as squares of their
// own colours on a plain floor, started through the area game's new-game start, and a driver
// that looks at the game once in every loop iteration.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine_harness.h"
#include "sprock/geometry.h"
#include "velk/area_game.h"
#include "velk/map_entity.h"

namespace test {

// The two tiles of the map's sheet.
inline constexpr SDL_Color harness_floor = {40, 160, 40, 255};
inline constexpr SDL_Color harness_wall = {200, 200, 200, 255};
// The colour the tests draw the party's leader in.
inline constexpr SDL_Color harness_leader = {255, 0, 0, 255};

// A colour as a frame's pixel reads back.
inline test_support::RGBA rgba(SDL_Color c)
{
	return {c.r, c.g, c.b, c.a};
}

// Writes a data file of the harness's data folder (the working folder during a run).
void write_data_file(const std::string &name, const std::string &bytes);

// A party member drawn as a square filling its tile.
class Square_Entity : public velk::Map_Entity {
public:
	Square_Entity(std::string name, SDL_Color colour) : Map_Entity(std::move(name)), colour(colour) {}
	void draw(tav::util::Point<float> camera) override;

	SDL_Color colour;
};

// Fills the view with the floor colour, then draws the area.
class Square_Area_Game : public velk::Area_Game {
public:
	void draw() override;
	velk::Area_Hooks *get_area_hooks(const std::string &name, velk::Area *area) override;
	velk::Map_Entity *create_player(const std::string &name) override;

	SDL_Color floor = {0, 0, 0, 255}; // around the map
	std::map<std::string, SDL_Color> colours;
	// The area's script; null for none.
	std::function<velk::Area_Hooks *(velk::Area *)> make_hooks;
	// The map's drawing offset as the area was last drawn.
	tav::util::Point<float> camera;
};

struct Party_Member {
	std::string name;
	tav::util::Point<int> tile;
	SDL_Color colour;
	int hp = 100;
};

// A new game on "start.map", written from rows ('#' solid): a saved game with the members, the
// area game in the globals' slot and the title screen closing. Run it from a harness action.
// game: an area game of the test's own kind to start (owned from here on); null for a plain one.
Square_Area_Game *start_square_game(const std::vector<std::string> &rows, const std::vector<Party_Member> &party,
	std::function<velk::Area_Hooks *(velk::Area *)> make_hooks = nullptr, Square_Area_Game *game = nullptr);

// From tick on, runs check once in every loop iteration until it returns true; then closes the
// window as a player would.
void drive(Engine_Harness &harness, std::int64_t from_tick, std::function<bool()> check);

// A key pressed and released, as the keyboard sends it.
void push_key(SDL_Keycode key);
// Only the press (down) or only the release of a key, for a key held across ticks; a repeat is
// one of the presses the keyboard sends again while the key stays down.
void push_key_event(SDL_Keycode key, bool down, bool repeat = false);

// The left mouse button pressed and released at a point of the virtual screen, as the window sends it.
void push_click(float x, float y);

} // namespace test
