// The game played in area mode from a window test: a fixture with the game's globals made as the
// program makes them, and the beats and questions every area test asks (a new game from the title,
// the opening over, the area playing, where the leader stands).
//
//     class Village_GL : public game_test::Play_Window {};
//     TEST_F(Village_GL, ...) {
//         game_test::run_beats({game_test::start_new_game(), game_test::close_boxes(),
//             game_test::opening_over(), {game_test::area_plays, [] { ... }}});
//     }
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "beat_loop.h"
#include "game_window.h"
#include "sprock/geometry.h"
#include "sprock/gui.h"
#include "sprock/sprock.h"
#include "velk/general.h"

class Area_Hooks_Ferrowyn;
class Ferrowyn_Globals;

namespace velk {
class Area;
class Map_Entity;
} // namespace velk

namespace game_test {

// A small game window with the game's globals and translation made and direction keys reaching
// the screens as focus moves, as the program sets it. extra: more switches. The game logs, and a
// test in whose run a script asked for a place it does not declare fails.
class Play_Window : public Game_Window {
protected:
	explicit Play_Window(std::vector<std::string> extra = {});
	void SetUp() override;
	void TearDown() override;

	Ferrowyn_Globals *game = nullptr;

private:
	bool kept_focus_conversion = false;
};

// The log's lines reporting a place a script asked its table for without declaring it.
std::vector<std::string> undeclared_place_asks();

bool title_is_top();
// The screen on top when it is a Screen and not sliding in or out, else null.
template <class Screen> Screen *top()
{
	if (tav::sprock::guis.empty())
		return nullptr;
	auto *screen = dynamic_cast<Screen *>(tav::sprock::guis.back());
	return screen && !screen->is_transitioning_in() && !screen->is_transitioning_out() ? screen : nullptr;
}
// Starts a new game from the title once the title is on top.
Beat start_new_game();
// Ready once the new game's opening is over: Brann has spoken and left the clearing.
Beat opening_over();

// The area is up (no screen over it, no menu or shop, not pausing, not changing areas).
bool area_plays();
// ... and the leader stands still on a whole tile.
bool leader_at_rest();

velk::Area *current_area();
bool in_area(const std::string &name);
Area_Hooks_Ferrowyn *current_script();
velk::Map_Entity *leader();

// Puts the leader on the tile, facing that way, standing.
void place_leader(tav::util::Point<int> tile, velk::Direction facing);
// The arrow key of that way.
SDL_Keycode key_for(velk::Direction way);

} // namespace game_test
