// Area mode played from window tests.
#include "area_play.h"

#include <gtest/gtest.h>

#include "core/globals.h"
#include "log_lines.h"
#include "menus/title_gui.h"
#include "sprock/sprock.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/globals.h"
#include "velk/map_entity.h"
#include "world/area_hooks.h"

namespace game_test {

namespace {

// The fixed switches come first and the extra ones after them; +logging gives TearDown a log to
// search for undeclared place asks.
std::vector<std::string> with(std::vector<std::string> extra)
{
	std::vector<std::string> args = {
		"ferrowyn", "-custom-cursor", "+windowed", "+width", "288", "+height", "162", "+logging"};
	args.insert(args.end(), extra.begin(), extra.end());
	return args;
}

} // namespace

Play_Window::Play_Window(std::vector<std::string> extra) : Game_Window(with(std::move(extra))) {}

// When the base window did not start, nothing is made. The previous direction-to-focus setting is
// kept so TearDown can put it back for later tests.
void Play_Window::SetUp()
{
	Game_Window::SetUp();
	if (!started)
		return;
	game = make_globals();
	ASSERT_NE(game, nullptr);
	velk::globals->load_translation();
	kept_focus_conversion = tav::sprock::convert_directions_to_focus_events;
	tav::sprock::convert_directions_to_focus_events = true;
}

void Play_Window::TearDown()
{
	// Restored first, then each undeclared place ask is reported as its own failure, before the
	// base window is torn down.
	tav::sprock::convert_directions_to_focus_events = kept_focus_conversion;
	for (const std::string &line : undeclared_place_asks())
		ADD_FAILURE() << line;
	Game_Window::TearDown();
}

std::vector<std::string> undeclared_place_asks()
{
	return test_support::log_lines_holding(log_text(), test_support::undeclared_place_words);
}

bool title_is_top()
{
	return velk::globals->title_gui_is_top();
}

Beat start_new_game()
{
	// The ASSERT inside the lambda ends only the lambda, not the test.
	return {title_is_top, [] {
		        auto *title = dynamic_cast<Title_GUI *>(tav::sprock::guis.back());
		        ASSERT_NE(title, nullptr);
		        title->go(-1, false, false);
	        }};
}

Beat opening_over()
{
	// The action does nothing: this beat only waits for the condition.
	return {[] {
		        velk::Area *area = current_area();
		        return area != nullptr && area->find_entity("bran") == nullptr && dialogues().empty() && area_plays();
	        },
		[] {}};
}

bool area_plays()
{
	velk::Area_Game *game = velk::globals->area_game;
	return game != nullptr && game->get_current_area() != nullptr && tav::sprock::guis.empty() &&
	       velk::globals->menu_game == nullptr && velk::globals->shop_game == nullptr && !game->is_paused() &&
	       !game->is_pausing() && !game->changing_areas();
}

bool leader_at_rest()
{
	velk::Map_Entity *lead = leader();
	// A zero offset means the leader is not partway between two tiles.
	return area_plays() && lead != nullptr && lead->get_offset().x == 0 && lead->get_offset().y == 0;
}

velk::Area *current_area()
{
	return velk::globals->area_game ? velk::globals->area_game->get_current_area() : nullptr;
}

bool in_area(const std::string &name)
{
	velk::Area *area = current_area();
	return area != nullptr && area->get_name() == name;
}

Area_Hooks_Ferrowyn *current_script()
{
	velk::Area *area = current_area();
	return area ? dynamic_cast<Area_Hooks_Ferrowyn *>(area->get_hooks()) : nullptr;
}

velk::Map_Entity *leader()
{
	return velk::globals->area_game ? velk::globals->area_game->get_player(0) : nullptr;
}

// The leader must exist. The offset is reset, so leader_at_rest holds at once whenever the area
// plays.
void place_leader(tav::util::Point<int> tile, velk::Direction facing)
{
	velk::Map_Entity *lead = leader();
	lead->set_position(tile);
	lead->set_offset({0, 0});
	lead->set_direction(facing, true, false);
}

SDL_Keycode key_for(velk::Direction way)
{
	switch (way) {
	case velk::DIRECTION_NORTH:
		return SDLK_UP;
	case velk::DIRECTION_EAST:
		return SDLK_RIGHT;
	case velk::DIRECTION_SOUTH:
		return SDLK_DOWN;
	// West, and any other value, maps to the left arrow.
	default:
		return SDLK_LEFT;
	}
}

} // namespace game_test
