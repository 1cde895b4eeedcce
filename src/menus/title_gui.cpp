// The title screen: gradient, zooming logo, footer, the buttons, and starting or loading a game.
#include "menus/title_gui.h"

#include <SDL.h>

#include <algorithm>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>

#include "core/game_hooks.h"
#include "core/general.h"
#include "core/globals.h"
#include "core/instance.h"
#include "core/saves.h"
#include "menus/dialogs.h"
#include "menus/save_slot_gui.h"
#include "menus/widgets/button.h"
#include "sprock/error.h"
#include "sprock/font.h"
#include "sprock/gfx.h"
#include "sprock/image.h"
#include "sprock/mml.h"
#include "sprock/notifications.h"
#include "sprock/primitives.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/clock.h"
#include "velk/globals.h"
#include "velk/input.h"
#include "velk/instance.h"
#include "velk/map_entity.h"
#include "wulx3/event.h"
#include "world/area_game.h"

using tav::util::JSON;
using tav::util::Point;
using tav::util::Size;

namespace {

// The save-slot screen's answer when loading from the title.
void title_callback(void *record)
{
	auto *result = static_cast<Save_Slot_Result *>(record);
	// callback_data is the Title_GUI passed as this when the load button pushed the slot screen.
	static_cast<Title_GUI *>(result->callback_data)->slot_chosen(result->slot, result->exists, result->is_auto);
}

constexpr int text_new_game = 1443;
constexpr int text_load = 1444;
constexpr int text_quit = 1445;
constexpr int text_footer = 1642;
// The slot row's word for a save that cannot be read, shown as the notice too.
constexpr int text_unreadable_save = 1547;

constexpr int title_gradient_top = 27;
constexpr int title_gradient_bottom = 24;
// The button row's bottom padding, as a fraction of screen height.
constexpr float button_row_bottom = 0.18f;
// How far above the centre the logo sits, as a fraction of screen height.
constexpr float logo_raise = 0.15f;
// Logic ticks the logo holds its full zoom before it shrinks over shrink_ms.
constexpr int still_ticks = 60;
constexpr int shrink_ms = 2000;

// The one reach up into the world: the title is what starts the area mode.
velk::Area_Game *make_ferrowyn_area_game()
{
	return new Ferrowyn_Area_Game();
}

// Used by install_area_game; set_area_game_maker replaces it, and null brings this default back.
Area_Game_Maker area_game_maker = make_ferrowyn_area_game;
// Until an opener is set, the settings button does nothing but count as pressed.
Title_Settings_Opener settings_opener = nullptr;

// The area game goes into the engine's slot at once, so the area can find it while it starts.
velk::Area_Game *install_area_game()
{
	velk::Globals &g = *velk::globals;
	// Any area game left in the slot is destroyed before the new one takes its place.
	delete g.area_game;
	g.area_game = area_game_maker();
	return g.area_game;
}

void set_game_loaded(bool loaded)
{
	// Does nothing when there are no game globals.
	if (Ferrowyn_Globals *game = game_globals()) {
		game->game_loaded = loaded;
	}
}

void set_save_slot(int slot)
{
	if (Ferrowyn_Globals *game = game_globals()) {
		game->save_slot = slot;
	}
}

std::unique_ptr<velk::Globals::Instance> make_instance(JSON::Node *root)
{
	// With game globals the game's own instance type is made, otherwise the engine's.
	if (game_globals() != nullptr) {
		return std::make_unique<Ferrowyn_Globals::Instance>(root);
	}
	return std::make_unique<velk::Globals::Instance>(root);
}

} // namespace

float title_logo_zoom(int tick_count, int logic_rate)
{
	if (tick_count <= still_ticks) {
		return 10.0f;
	}
	// logic_rate 0 or less gives 0 ms per tick, so the logo stays at zoom 10.
	const int ms_per_tick = logic_rate > 0 ? 1000 / logic_rate : 0;
	const int ms = ms_per_tick * (tick_count - still_ticks);
	// logic_rate 60 gives 16 ms per tick. At tick 122, ms = 16 * 62 = 992 and t = 0.496, so zoom =
	// 1 + 9 * (1 - 0.246) = 7.79. The zoom reaches 1 after 2000 ms.
	const float t = std::min(ms, shrink_ms) / static_cast<float>(shrink_ms);
	return 1.0f + 9.0f * (1.0f - t * t);
}

float title_logo_pulse(Uint32 ms)
{
	const Uint32 m = ms % 10000;
	// A 10 s cycle rising then falling linearly: f is 0 at 0 ms and 1 at 5000 ms, which takes the
	// second branch.
	const float f = m <= 4999 ? m / 5000.0f : (10000 - m) / 5000.0f;
	// Squaring eases the swell. At 2500 ms f is 0.5, giving 1.0125; the peak is 1.05.
	return 1.0f + 0.05f * f * f;
}

Point<int> title_step_from(Point<int> tile, int direction)
{
	switch (direction) {
	case velk::DIRECTION_NORTH:
		return {tile.x, tile.y - 1};
	case velk::DIRECTION_EAST:
		return {tile.x + 1, tile.y};
	case velk::DIRECTION_SOUTH:
		return {tile.x, tile.y + 1};
	case velk::DIRECTION_WEST:
		return {tile.x - 1, tile.y};
	default:
		// Any other direction leaves the tile unchanged.
		return tile;
	}
}

int migrate_old_spell_names(JSON::Node *root)
{
	int rewritten = 0;
	// Keys and values are stored with their quotes, so lookups and comparisons include them.
	JSON::Node *players = root ? root->find("\"players\"") : nullptr;
	if (players == nullptr) {
		return 0;
	}
	for (JSON::Node *player : players->children) {
		JSON::Node *stats = player->find("\"stats\"");
		JSON::Node *spells = stats ? stats->find("\"spells\"") : nullptr;
		// A player without stats or spells is skipped, not treated as an error.
		if (spells == nullptr) {
			continue;
		}
		for (JSON::Node *spell : spells->children) {
			if (spell->value == "\"Heal2\"") {
				spell->value = "\"Heal Plus\"";
				rewritten++;
			}
		}
	}
	return rewritten;
}

void set_area_game_maker(Area_Game_Maker maker)
{
	area_game_maker = maker ? maker : make_ferrowyn_area_game;
}

void set_title_settings_opener(Title_Settings_Opener opener)
{
	settings_opener = opener;
}

Title_GUI::Title_GUI()
{
	set_transition(true);
	velk::Globals &g = *velk::globals;
	// Copied once at construction. While it is set, draw only clears the screen and the title
	// music is not started.
	retry_pending = g.retry_boss_answer;

	if (g.gameover_music && g.gameover_music->is_playing()) {
		// Coming back from a lost battle: bank the play time of the game that just ended.
		try {
			// A failure is only logged; the title still opens.
			save_play_time();
		}
		catch (const tav::util::Error &e) {
			tav::util::errormsg("The play time could not be saved: %s\n", e.error_message.c_str());
		}
		tav::audio::stop_music();
	}
	if (!retry_pending) {
		tav::audio::play_music("music/title.mml");
	}

	// Owned by the title and deleted in the destructor.
	logo = new tav::gfx::Image("misc/logo.tga", false, false);
	build_widgets();
}

Title_GUI::~Title_GUI()
{
	delete logo;
}

void Title_GUI::build_widgets()
{
	const Size<int> screen = tav::sprock::screen_size;
	auto *root = new WULX_Widget(1.0f, 1.0f);
	button_row = new WULX_Widget();
	button_row->set_centre_x(true);
	button_row->set_float_bottom(true);
	button_row->set_parent(root);

	new_game_button = new Widget_Main_Menu_Text_Button("");
	load_button = new Widget_Main_Menu_Text_Button("");
	quit_button = new Widget_Main_Menu_Text_Button("");
	for (Widget_Main_Menu_Text_Button *button : {new_game_button, load_button, quit_button}) {
		button->set_padding_right(3);
		button->set_parent(button_row);
	}
	settings_button = new Widget_Main_Menu_Icon_Button(new tav::gfx::Image("ui/gear.tga"), true);
	settings_button->set_parent(button_row);
	// Screen height 240 gives a padding of 43 pixels below the buttons.
	button_row->set_padding_bottom(static_cast<int>(screen.h * button_row_bottom));

	gui = new WULX(root, screen.w, screen.h);
	gui->set_focus(new_game_button);
	zoom = 10.0f;
	// Runs after gui exists, so the layout is redone for the translated widths.
	reload_text();
}

void Title_GUI::reload_text()
{
	new_game_button->set_text(velk::translate(text_new_game));
	load_button->set_text(velk::translate(text_load));
	quit_button->set_text(velk::translate(text_quit));
	if (gui) {
		gui->layout();
	}
}

void Title_GUI::resize(Size<int> new_size)
{
	(void)new_size;
	// The argument is ignored; the current screen size is read instead.
	const Size<int> screen = tav::sprock::screen_size;
	button_row->set_padding_bottom(static_cast<int>(screen.h * button_row_bottom));
	gui->resize(screen.w, screen.h);
}

bool Title_GUI::in_transition() const
{
	// The opening fade ends with its time even when no frame was drawn (a slow machine skips
	// frames), so the title never stays deaf.
	return (is_transitioning_in() && transition_progress() < 1.0f) || is_transitioning_out();
}

void Title_GUI::handle_event(WULX_Event *event)
{
	if (in_transition()) {
		return;
	}
	// Back from the title ends the whole program, not just this screen.
	if (dialogs::is_back(event)) {
		velk::globals->quit_requested = true;
		exit();
		return;
	}
	tav::gui::GUI::handle_event(event);
}

void Title_GUI::update()
{
	velk::Globals &g = *velk::globals;
	// A quit set anywhere, such as by the quit button last frame, closes the title before anything
	// else runs.
	if (g.quit_requested) {
		exit();
		return;
	}
	if (in_transition()) {
		return;
	}
	// A pressed button ends this frame, so the retry and the logo tick wait for the next one.
	if (check_buttons()) {
		return;
	}
	if (g.retry_boss_answer) {
		retry_boss_battle();
		return;
	}
	// tick_count only advances here, when the title is idle, so the logo zoom counts from the end
	// of the opening fade.
	g.retrying_boss = false;
	zoom = title_logo_zoom(tick_count, tav::sprock::logic_rate);
	tick_count++;
}

bool Title_GUI::check_buttons()
{
	if (new_game_button->pressed()) {
		// A new game: slot -1 also clears the save slot in go.
		go(-1, false, false);
		return true;
	}
	if (load_button->pressed()) {
		// The slot screen drops over the title; the title no longer fades when it closes.
		tav::sprock::guis.push_back(new Save_Slot_GUI(false, 0, title_callback, this, false));
		set_transition(false);
		return true;
	}
	if (quit_button->pressed()) {
		velk::globals->quit_requested = true;
		exit();
		return true;
	}
	if (settings_button->pressed()) {
		if (settings_opener) {
			settings_opener();
		}
		return true;
	}
	return false;
}

void Title_GUI::retry_boss_battle()
{
	velk::Globals &g = *velk::globals;
	// Cleared first so the retry runs once, whatever happens to the load.
	g.retry_boss_answer = false;
	set_game_loaded(true);
	const std::string text = g.retry_boss_save;
	bool loaded = false;
	try {
		// The stream reads from the local copy, which outlives it; a failed JSON parse closes it
		// and rethrows to the outer catch.
		SDL_RWops *stream = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
		if (stream == nullptr) {
			throw tav::util::LoadError("the stored game cannot be read");
		}
		std::unique_ptr<JSON> save;
		try {
			save = std::make_unique<JSON>(stream);
		}
		catch (...) {
			SDL_RWclose(stream);
			throw;
		}
		SDL_RWclose(stream);
		// Errors from load_game, including area start failures it rethrows, are caught below as
		// tav::util::Error.
		loaded = load_game(save.get());
	}
	catch (const tav::util::Error &e) {
		notify_unreadable_save(e.error_message);
	}
	if (!loaded) {
		// The title stays, as after any other lost battle.
		retry_pending = false;
		g.retrying_boss = false;
		tav::audio::play_music("music/title.mml");
		return;
	}
	velk::Map_Entity *leader = g.area_game ? g.area_game->get_player(0) : nullptr;
	if (leader && leader->get_input_step()) {
		// On success the leader is given a path to the neighbouring tile in the stored direction.
		Point<int> goal = title_step_from(leader->get_position(), g.retry_boss_direction);
		leader->get_input_step()->set_path(goal, false, true, false);
	}
	exit();
}

void Title_GUI::notify_unreadable_save(const std::string &why)
{
	tav::util::errormsg("The save cannot be loaded: %s\n", why.c_str());
	tav::gfx::add_notification(velk::translate(text_unreadable_save));
}

bool Title_GUI::go(int slot, bool load, bool is_auto)
{
	velk::Globals &g = *velk::globals;
	// An autosave records slot -1, the same as no slot.
	set_save_slot(is_auto ? -1 : slot);
	if (load) {
		set_game_loaded(true);
		bool loaded = false;
		try {
			Work_Timer timer(Timed_Work::load);
			std::unique_ptr<JSON> save = load_savegame(slot, is_auto ? "auto" : "save");
			loaded = load_game(save.get());
		}
		catch (const tav::util::Error &e) {
			notify_unreadable_save(e.error_message);
		}
		if (!loaded) {
			// Back to the title, which shows again and is usable.
			set_save_slot(-1);
			set_game_loaded(false);
			// slot_chosen set stop_drawing, so it is cleared here for the title to draw again.
			stop_drawing = false;
			set_transition(true);
			return false;
		}
		exit();
		return true;
	}

	set_game_loaded(false);
	// The old instance is destroyed before the new one is made.
	g.instance.reset();
	g.instance = make_instance(nullptr);
	velk::Globals::reset_mini_pause();
	g.instance->party_following_player = false;
	velk::Area_Game *area_game = install_area_game();
	// Null asks the area game to start without an area from a save; on failure the game and
	// instance are removed again.
	if (!area_game->start_area(nullptr)) {
		tav::util::errormsg("The new game's first area cannot be started.\n");
		delete g.area_game;
		g.area_game = nullptr;
		g.instance.reset();
		return false;
	}
	exit();
	return true;
}

bool Title_GUI::load_game(JSON *save)
{
	velk::Globals &g = *velk::globals;
	JSON::Node *root = save ? save->get_root() : nullptr;
	JSON::Node *areas = root ? root->find("\"areas\"") : nullptr;
	// The first child of areas is the one the party stands in.
	if (areas == nullptr || areas->children.empty()) {
		// Nothing to stand in: the game in progress stays as it was.
		tav::util::errormsg("The save names no current area.\n");
		return false;
	}
	migrate_old_spell_names(root);

	// Built whole before anything is replaced, so a save the instance refuses changes nothing.
	std::unique_ptr<velk::Globals::Instance> instance = make_instance(root);
	g.instance = std::move(instance);
	velk::Globals::reset_mini_pause();

	velk::Area_Game *area_game = install_area_game();
	velk::Area *area = area_game->create_area(areas->children.front());
	try {
		// On a throw the new area, area game and instance are removed, and the error goes on to go
		// or retry_boss_battle.
		area->start();
	}
	catch (...) {
		delete area;
		delete g.area_game;
		g.area_game = nullptr;
		g.instance.reset();
		throw;
	}
	area->set_hooks(area_game->get_area_hooks(area->get_name(), area));
	// Every saved area, the current one included, is stored by its unquoted key.
	for (JSON::Node *child : areas->children) {
		g.instance->left_areas[tav::util::trim_quotes(child->key)] = child->to_string(0);
	}
	area_game->start_area(area);
	return true;
}

void Title_GUI::slot_chosen(int slot, bool exists, bool is_auto)
{
	// A negative slot means the chooser closed without a pick: the title fades again as usual.
	if (slot < 0) {
		set_transition(true);
		return;
	}
	// The title stops drawing while the game loads; go turns drawing back on if the load fails.
	stop_drawing = true;
	go(slot, exists, is_auto);
}

void Title_GUI::draw()
{
	if (stop_drawing) {
		return;
	}
	if (retry_pending) {
		tav::gfx::clear(velk::globals->gameover_fade_colour);
		return;
	}
	const Size<int> screen = tav::sprock::screen_size;
	const SDL_Color *palette = tav::sprock::palette;
	// A banded gradient over the full screen height, between the two palette entries.
	SDL_Color *corners =
		start_bander(num_bands(screen.h), palette[title_gradient_top], palette[title_gradient_bottom], 1.0f);
	tav::gfx::draw_filled_rectangle(corners, {0.0f, 0.0f}, Size<float>(screen));
	end_bander();

	draw_logo();

	if (tav::gfx::Font *font = tav::sprock::font) {
		const tav::util::Rectangle<int> box = footer_box();
		font->draw(tav::sprock::white, velk::translate(text_footer),
			{static_cast<float>(screen.w / 2), static_cast<float>(box.y)}, true, true);
	}
	tav::gui::GUI::draw();
}

tav::util::Rectangle<int> Title_GUI::footer_box()
{
	tav::gfx::Font *font = tav::sprock::font;
	if (font == nullptr) {
		return {};
	}
	const Size<int> screen = tav::sprock::screen_size;
	const int w = font->get_text_width(velk::translate(text_footer), true);
	// Centred, with its top 1.25 font heights above the screen bottom.
	return {screen.w / 2 - w / 2, static_cast<int>(screen.h - 1.25f * font->get_height()), w, font->get_height()};
}

void Title_GUI::draw_logo()
{
	const Size<int> screen = tav::sprock::screen_size;
	// Real time rather than the game clock, so the pulse keeps going.
	const Uint32 ms = static_cast<Uint32>(velk::real_ticks() % 10000);
	const float scale = title_logo_pulse(ms) * zoom;

	glm::mat4 modelview, projection;
	tav::gfx::get_matrices(modelview, projection);
	// The logo is drawn about its centre, so moving the origin to the raised centre and scaling
	// there zooms it in place. The matrices are restored afterwards.
	glm::mat4 moved = glm::translate(modelview, glm::vec3(screen.w * 0.5f, screen.h * 0.5f - screen.h * logo_raise, 0.0f));
	moved = glm::scale(moved, glm::vec3(scale, scale, 1.0f));
	tav::gfx::set_matrices(moved, projection);
	tav::gfx::update_projection();
	// Brightened during the first 500 ms of each 10 s cycle.
	const bool pulse = ms <= 499;
	if (pulse) {
		start_pulse_brighten(0.5f, false, true, 500);
	}
	logo->draw({static_cast<float>(-(logo->size.w / 2)), static_cast<float>(-(logo->size.h / 2))});
	if (pulse) {
		end_pulse_brighten();
	}
	tav::gfx::set_matrices(modelview, projection);
	tav::gfx::update_projection();
}

WULX_Widget *Title_GUI::get_new_game_button() const
{
	return new_game_button;
}
WULX_Widget *Title_GUI::get_load_button() const
{
	return load_button;
}
WULX_Widget *Title_GUI::get_quit_button() const
{
	return quit_button;
}
WULX_Widget *Title_GUI::get_settings_button() const
{
	return settings_button;
}
