// A small map for end-to-end tests in the engine harness.
#include "harness_map.h"

#include <filesystem>
#include <fstream>
#include <memory>

#include "sprock/gfx.h"
#include "sprock/primitives.h"
#include "sprock/sprock.h"
#include "sprock/tilemap.h"
#include "velk/area.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "test_files.h"

namespace test {

namespace {

// Runs the check once. When it passes, it queues SDL_QUIT so the loop stops as if the window were
// closed. Otherwise it queues itself as an action for the tick after globals->last_ticks_run, so
// the check runs again in the next loop iteration.
void keep_checking(Harness_Globals *globals, const std::shared_ptr<std::function<bool()>> &check)
{
	if ((*check)()) {
		SDL_Event close{};
		close.type = SDL_QUIT;
		SDL_PushEvent(&close);
		return;
	}
	// Each re-queued lambda copies the shared_ptr, so the one check function stays alive while any
	// queued action still holds it.
	globals->actions.emplace(globals->last_ticks_run + 1, [globals, check] { keep_checking(globals, check); });
}

} // namespace

void write_data_file(const std::string &name, const std::string &bytes)
{
	// Names are relative to "data" under the working folder. create_directories makes nested names
	// such as "gfx/images/tiles/tiles0.tga" writable into a fresh folder.
	std::filesystem::path path = std::filesystem::path("data") / name;
	std::filesystem::create_directories(path.parent_path());
	std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void Square_Entity::draw(tav::util::Point<float> camera)
{
	// The square sits at tile coordinates plus the fractional offset, scaled to pixels. For
	// example, tile (3, 2), offset (0.5, 0), tile_size 16 and camera (0, 0) give a 16x16 square at
	// (56, 32).
	const float t = static_cast<float>(tav::sprock::tile_size);
	tav::util::Point<float> offset = get_offset();
	tav::util::Point<int> tile = get_position();
	tav::gfx::draw_filled_rectangle(colour, {camera.x + (tile.x + offset.x) * t, camera.y + (tile.y + offset.y) * t},
		{t, t});
}

void Square_Area_Game::draw()
{
	// The floor is filled over the whole screen first, so anything outside the map shows the floor
	// colour. The area and then the base class's drawing go on top.
	tav::gfx::draw_filled_rectangle(floor, {0, 0}, tav::util::Size<float>(tav::sprock::screen_size));
	if (area) {
		// The camera is stored before drawing so a test can tell where the map sits on screen; it
		// follows player 0.
		camera = area->get_camera_offset(get_player(0));
		area->draw(velk::Area::LAYERS_ALL);
	}
	velk::Area_Game::draw();
}

velk::Area_Hooks *Square_Area_Game::get_area_hooks(const std::string &, velk::Area *area)
{
	// The area name is ignored and every area gets the same factory; with no factory there are no
	// hooks.
	return make_hooks ? make_hooks(area) : nullptr;
}

velk::Map_Entity *Square_Area_Game::create_player(const std::string &name)
{
	// colours.at throws std::out_of_range for a name that start_square_game did not register, so
	// each player created must be one of the party passed in.
	return new Square_Entity(name, colours.at(name));
}

Square_Area_Game *start_square_game(const std::vector<std::string> &rows, const std::vector<Party_Member> &party,
	std::function<velk::Area_Hooks *(velk::Area *)> make_hooks, Square_Area_Game *own_game)
{
	// The unique_ptr owns the game, including a caller-supplied one, and deletes it on the
	// failed-start return.
	std::unique_ptr<Square_Area_Game> game(own_game ? own_game : new Square_Area_Game());
	// One sheet of two tiles, floor and wall; the map on one layer.
	const int t = tav::sprock::tile_size;
	// The sheet is two tiles wide and one high: columns below t are the floor colour (tile 0), the
	// rest are the wall colour (tile 1).
	write_data_file("gfx/images/tiles/tiles0.tga", test_support::tga_32({2 * t, t}, [&](int x, int) {
		return rgba(x < t ? harness_floor : harness_wall);
	}));
	int height = static_cast<int>(rows.size());
	// The width comes from the first row; an empty rows vector gives a 0x0 map.
	int width = height ? static_cast<int>(rows[0].size()) : 0;
	tav::gfx::Tilemap map({width, height}, 1);
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			// A '#' becomes sheet tile 1 with the solid flag set; any other character becomes
			// passable floor tile 0.
			bool wall = rows[y][x] == '#';
			map.set_tile(0, {x, y}, {wall ? 1 : 0, 0}, wall);
		}
	}
	std::vector<unsigned char> bytes = map.to_bytes();
	write_data_file("misc/maps/start.map", std::string(bytes.begin(), bytes.end()));

	// The cast requires velk::globals to be a Harness_Globals.
	auto *globals = dynamic_cast<Harness_Globals *>(velk::globals);
	// The new game is started first; then players, start positions and directions are filled in by
	// the same index, one of each per member.
	globals->start_new_game();
	globals->instance->party_following_player = true;
	globals->player_start_positions.clear();
	globals->player_start_directions.clear();
	for (const Party_Member &member : party) {
		velk::Player_Stats stats;
		stats.name = member.name;
		stats.level = 1;
		stats.base.hp = member.hp;
		stats.base.fixed.max_hp = 100;
		stats.base.fixed.attack = 10;
		globals->instance->players.push_back(stats);
		globals->player_start_positions.push_back(member.tile);
		globals->player_start_directions.push_back(velk::DIRECTION_EAST);
		game->colours[member.name] = member.colour;
	}
	game->make_hooks = std::move(make_hooks);
	// The slot is set before start_area and cleared if the start fails, so it never keeps a
	// pointer that the unique_ptr is about to delete.
	globals->area_game = game.get();
	if (!game->start_area(nullptr)) {
		globals->area_game = nullptr;
		return nullptr;
	}
	if (globals->title) {
		globals->title->exit();
	}
	// Ownership leaves the unique_ptr; the globals slot and the caller now hold the same pointer.
	return game.release();
}

void drive(Engine_Harness &harness, std::int64_t from_tick, std::function<bool()> check)
{
	auto shared = std::make_shared<std::function<bool()>>(std::move(check));
	// The harness is captured by reference, so it must outlive the queued action.
	harness.at_tick(from_tick, [&harness, shared] { keep_checking(harness.get_globals(), shared); });
}

void push_key_event(SDL_Keycode key, bool down, bool repeat)
{
	SDL_Event event{};
	event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
	event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
	event.key.repeat = repeat ? 1 : 0;
	event.key.keysym.sym = key;
	SDL_PushEvent(&event);
}

void push_key(SDL_Keycode key)
{
	// Both events are queued at once and may be handled in the same loop iteration.
	push_key_event(key, true);
	push_key_event(key, false);
}

void push_click(float x, float y)
{
	const float scale = tav::sprock::scale;
	SDL_Event press{};
	press.type = SDL_MOUSEBUTTONDOWN;
	press.button.button = SDL_BUTTON_LEFT;
	press.button.state = SDL_PRESSED;
	// A virtual-screen point is scaled, then shifted by screen_offset, then truncated. For
	// example, scale 2, offset (10, 0) and point (5, 5) give window pixel (20, 10).
	press.button.x = static_cast<int>(x * scale + static_cast<float>(tav::sprock::screen_offset.x));
	press.button.y = static_cast<int>(y * scale + static_cast<float>(tav::sprock::screen_offset.y));
	SDL_PushEvent(&press);
	// The release is a copy of the press, so it has the same button and position.
	SDL_Event release = press;
	release.type = SDL_MOUSEBUTTONUP;
	release.button.state = SDL_RELEASED;
	SDL_PushEvent(&release);
}

} // namespace test
