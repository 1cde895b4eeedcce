// The game's look and guards: gradients, pulses, shadows, the notice, names and the guards.
#include "core/general.h"

#include <algorithm>
#include <cmath>

#include "core/globals.h"
#include "core/maths.h"
#include "sprock/gfx.h"
#include "sprock/gui.h"
#include "sprock/image.h"
#include "sprock/input.h"
#include "sprock/mml.h"
#include "sprock/pixel_font.h"
#include "sprock/primitives.h"
#include "sprock/shader.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/area_game.h"
#include "velk/battle_game.h"
#include "velk/general.h"
#include "velk/globals.h"
#include "velk/input.h"
#include "velk/instance.h"
#include "velk/map_entity.h"
#include "velk/output.h"

using tav::util::Point;
using tav::util::Size;

namespace {

// The corner colours handed out by start_bander, c1 in the first two and c2 in the last two. Each
// call overwrites them, so a pointer it returned shows the latest call's colours.
SDL_Color bander_colours[4];
bool bander_enabled = false;
Settings_Maker settings_maker = nullptr;
const General_Resources *installed_resources = nullptr;

bool input_pending_in_sdl_queue()
{
	// Looks at up to 100 queued events without taking them off the queue. A press of a key, a
	// joystick or controller button, or a mouse button counts; a negative error count runs no loop
	// and reads as nothing pending.
	SDL_Event events[100];
	int n = SDL_PeepEvents(events, 100, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
	for (int i = 0; i < n; i++) {
		switch (events[i].type) {
		case SDL_KEYDOWN:
		case SDL_JOYBUTTONDOWN:
		case SDL_CONTROLLERBUTTONDOWN:
		case SDL_MOUSEBUTTONDOWN:
			return true;
		default:
			break;
		}
	}
	return false;
}

bool walking_along_path_or_moving(velk::Map_Entity *entity)
{
	if (entity == nullptr || entity->get_input_step() == nullptr) {
		return false;
	}
	velk::Map_Entity_Input_Step *input = entity->get_input_step();
	return input->is_following_path() || input->is_moving();
}

} // namespace

// A null shader leaves the current one in place. Otherwise the projection is sent again after the
// switch.
void use_shader(tav::gfx::Shader *shader)
{
	if (shader == nullptr)
		return;
	tav::sprock::current_shader = shader;
	shader->use();
	tav::gfx::update_projection();
}

void use_default_shader()
{
	use_shader(tav::sprock::default_shader);
}

const General_Resources &general_resources()
{
	if (installed_resources != nullptr) {
		return *installed_resources;
	}
	// Without installed resources, one static copy is rebuilt from the globals on every call and
	// is left empty when the globals are not Ferrowyn_Globals. Every caller gets that same object
	// back.
	static General_Resources from_globals;
	from_globals = General_Resources();
	if (auto *g = dynamic_cast<Ferrowyn_Globals *>(velk::globals)) {
		from_globals.bander_shader = g->bander_shader.get();
		from_globals.darken_shader = g->darken_shader.get();
		from_globals.darken_textured_shader = g->darken_textured_shader.get();
		from_globals.darken_both_shader = g->darken_both_shader.get();
		from_globals.solid_colour_shader = g->solid_colour_shader.get();
		from_globals.up_arrow = g->up_arrow.get();
		from_globals.down_arrow = g->down_arrow.get();
		from_globals.mini_wren = g->mini_wren.get();
		from_globals.mini_brann = g->mini_brann.get();
		from_globals.key_settings = g->key_b4;
	}
	return from_globals;
}

void set_general_resources(const General_Resources *resources)
{
	installed_resources = resources;
}

// One band per sixteenth of the screen height, at least 4. On a 240-pixel screen a 90-pixel box
// gets 90 / 15 = 6 bands and a 60-pixel box gets 4; a screen under 16 pixels tall always gives 4.
int num_bands(int h)
{
	int divisor = tav::sprock::screen_size.h / 16;
	if (divisor == 0) {
		return 4;
	}
	return std::max(4, h / divisor);
}

SDL_Color *start_bander(int bands, SDL_Color c1, SDL_Color c2, float alpha)
{
	bander_colours[0] = c1;
	bander_colours[1] = c1;
	bander_colours[2] = c2;
	bander_colours[3] = c2;
	// Channels run from 0 to 1. range is each channel's step per band, so a difference of 0.5 over
	// 4 bands gives 0.125, and m is where the first colour sits within a step.
	const float first[3] = {c1.r / 255.0f, c1.g / 255.0f, c1.b / 255.0f};
	const float second[3] = {c2.r / 255.0f, c2.g / 255.0f, c2.b / 255.0f};
	float m[3], range[3];
	bool all_differ = true;
	for (int i = 0; i < 3; i++) {
		range[i] = std::fabs(second[i] - first[i]) / bands;
		// Once any channel is the same in both colours, all_differ stays false and the later m are
		// 0. The shader is then not used, and the caller gets only the corner colours.
		all_differ = all_differ && range[i] != 0.0f;
		m[i] = all_differ ? std::fmod(first[i], range[i]) : 0.0f;
	}
	tav::gfx::Shader *shader = general_resources().bander_shader;
	if (!all_differ || shader == nullptr) {
		return bander_colours;
	}
	use_shader(shader);
	shader->set_float_vector("m", 3, m, 1);
	shader->set_float_vector("range", 3, range, 1);
	shader->set_float("alpha", alpha);
	// Which colour is the minimum is judged by red alone. Red cannot be equal here, since every
	// channel differs.
	bool rising = c1.r < c2.r;
	shader->set_colour("cmin", rising ? c1 : c2);
	shader->set_colour("cmax", rising ? c2 : c1);
	bander_enabled = true;
	return bander_colours;
}

void end_bander()
{
	if (!bander_enabled) {
		return;
	}
	bander_enabled = false;
	use_default_shader();
}

bool is_bander_enabled()
{
	return bander_enabled;
}

Point<int> get_little_bander_offset()
{
	return {0, 0};
}

float pulse_brightness(Uint32 ticks, float amount, int period)
{
	// A zero or negative period, or one under 2 ms, gives no pulse.
	if (period <= 0) {
		return 1.0f;
	}
	int t = static_cast<int>(ticks % static_cast<Uint32>(period));
	int half = period / 2;
	if (half == 0) {
		return 1.0f;
	}
	// Rises as a square from 1 to 1 + amount over the first half, then falls back to 1. With
	// period 1000 and amount 0.5, tick 250 gives 1.125 and tick 750 gives 1 + 0.5 × 0.75 = 1.375.
	if (t < half) {
		const float rise = t / static_cast<float>(half);
		return 1.0f + amount * rise * rise;
	}
	const float fall = (t - half) / static_cast<float>(half);
	return 1.0f + amount * (1.0f - fall * fall);
}

void start_pulse_brighten(float amount, bool both, bool textured, int period)
{
	const General_Resources &r = general_resources();
	// both matters only for textured drawing. The chosen shader stays in use until
	// end_pulse_brighten, which switches to the default even when no shader was chosen.
	tav::gfx::Shader *shader = textured ? (both ? r.darken_both_shader : r.darken_textured_shader) : r.darken_shader;
	if (shader == nullptr) {
		return;
	}
	use_shader(shader);
	shader->set_float("brightness", pulse_brightness(tav::sprock::get_ticks(), amount, period));
}

void end_pulse_brighten()
{
	use_default_shader();
}

SDL_Color palette_colour(int index)
{
	return tav::sprock::palette[index & 255];
}

SDL_Color brighten(SDL_Color c, float amount)
{
	// Each colour channel grows by the factor 1 + amount and stops at 255, with alpha unchanged:
	// 200 brightened by 0.5 gives 255.
	auto channel = [amount](Uint8 v) { return static_cast<Uint8>(std::min(255, static_cast<int>(v * (1.0f + amount)))); };
	return {channel(c.r), channel(c.g), channel(c.b), c.a};
}

SDL_Color make_translucent(SDL_Color c, float factor)
{
	// Alpha is scaled along with the colours: black at 0.75 gets alpha 191.
	auto channel = [factor](Uint8 v) { return static_cast<Uint8>(v * factor); };
	return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

void draw_tinted_shadowed_image(SDL_Color tint, SDL_Color shadow, tav::gfx::Image *image, Point<float> pos,
	tav::gfx::Font::Shadow_Type type)
{
	if (image == nullptr) {
		return;
	}
	tav::gfx::Shader *solid = general_resources().solid_colour_shader;
	// The shadow is the image drawn in one solid colour, at 3 offsets (right, down, diagonal) for
	// a drop shadow or at all 8 neighbours for an outline. The default shader comes back before
	// the tinted image goes on top; without the solid-colour shader only the image is drawn.
	if (type != tav::gfx::Font::NO_SHADOW && solid != nullptr) {
		static const Point<float> drop[] = {{1, 0}, {0, 1}, {1, 1}};
		static const Point<float> outline[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
		const Point<float> *offsets = type == tav::gfx::Font::DROP_SHADOW ? drop : outline;
		int count = type == tav::gfx::Font::DROP_SHADOW ? 3 : 8;
		use_shader(solid);
		solid->set_colour("solid_colour", shadow);
		image->start_batch();
		for (int i = 0; i < count; i++) {
			image->draw({pos.x + offsets[i].x, pos.y + offsets[i].y}, 0);
		}
		image->end_batch();
		use_default_shader();
	}
	image->draw_tinted(tint, pos, 0);
}

void draw_shadowed_image(SDL_Color shadow, tav::gfx::Image *image, Point<float> pos, tav::gfx::Font::Shadow_Type type)
{
	draw_tinted_shadowed_image(tav::sprock::white, shadow, image, pos, type);
}

void show_notice(std::string text, bool flip)
{
	if (velk::globals == nullptr || !velk::globals->bold_font) {
		return;
	}
	tav::gfx::Font *font = velk::globals->bold_font.get();
	tav::gfx::Font::end_batches();
	const int W = tav::sprock::screen_size.w;
	const int H = tav::sprock::screen_size.h;
	tav::gfx::draw_filled_rectangle(make_translucent(tav::sprock::black, 0.75f), {0, 0}, Size<float>(W, H));

	const int line_height = font->get_height() + 1;
	bool full = false;
	int lines = 0, w = 0;
	// This first pass at the origin is used for its outputs: the line count and the width that
	// size the box.
	font->draw_wrapped(tav::sprock::white, text, {0, 0}, 80, line_height, -1, -1, 0, true, full, lines, w);
	const int th = line_height * lines;
	const int band_divisor = H / 16;
	// Bands work as in num_bands, but from the box's inner height th + 8.
	const int bands = band_divisor == 0 ? 4 : std::max(4, (th + 8) / band_divisor);
	const SDL_Color *palette = tav::sprock::palette;
	SDL_Color *colours = start_bander(bands, palette[24], palette[22], 1.0f);
	if (is_bander_enabled()) {
		general_resources().bander_shader->set_float("alpha", 1.0f);
	}
	// The box is centred, w + 12 by th + 12: two 1-pixel borders, with the banded fill inset by 2
	// and the text by 6.
	const float x = (W - (w + 12)) / 2;
	const float y = (H - (th + 12)) / 2;
	tav::gfx::draw_filled_rectangle(colours, {x + 2, y + 2}, Size<float>(w + 8, th + 8));
	end_bander();
	tav::gfx::draw_rectangle(palette[24], {x + 1, y + 1}, Size<float>(w + 10, th + 10), 1);
	tav::gfx::draw_rectangle(palette[27], {x, y}, Size<float>(w + 12, th + 12), 1);
	font->enable_shadow(palette[24], tav::gfx::Font::DROP_SHADOW);
	font->draw_wrapped(tav::sprock::white, text, {x + 6, y + 6}, 80, line_height, -1, -1, 0, false, full, lines, w);
	font->disable_shadow();
	if (flip) {
		tav::gfx::Font::end_batches();
		tav::gfx::flip();
	}
}

std::string translate_name(const std::string &english)
{
	if (velk::globals == nullptr || !velk::globals->english_translation || !velk::globals->translation) {
		return english;
	}
	// A name missing from the English table, or missing tables, comes back unchanged; otherwise
	// the result is the translation with the same id.
	int id = velk::globals->english_translation->get_id(english);
	if (id < 0) {
		return english;
	}
	return velk::globals->translation->translate(id);
}

std::string get_status_name(int hp, int status)
{
	// A dead member's name wins over any status; statuses other than 0 to 2 have an empty name.
	if (hp <= 0) {
		return velk::translate(1433);
	}
	switch (status) {
	case 0:
		return velk::translate(1434);
	case 1:
		return velk::translate(1435);
	case 2:
		return velk::translate(1641);
	default:
		return "";
	}
}

// hp minus 15% of max_hp, in 64-bit so that 100 × hp cannot overflow, and truncated towards zero:
// hp 16 of 100 gives 1, while hp 14 of 99 gives -85 / 100 = 0.
int hp_warning_value(int hp, int max_hp)
{
	// In whole hundredths: with 0.15f, 16 - 0.15f x 100 would fall just short of 1.
	return static_cast<int>((100LL * hp - 15LL * max_hp) / 100);
}

SDL_Color get_status_colour(int hp, int status)
{
	if (hp <= 0) {
		return tav::sprock::palette[9];
	}
	if (status == 1) {
		return tav::sprock::palette[29];
	}
	if (status == 2) {
		return tav::sprock::black;
	}
	return tav::sprock::palette[20];
}

std::string get_key_name(int key)
{
	return translate_name(tav::util::uppercase(SDL_GetKeyName(static_cast<SDL_Keycode>(key))));
}

std::string get_joystick_button_name(int button)
{
	return translate_name(tav::input::joystick_button_to_name(button));
}

bool is_mapped_key(int key)
{
	if (velk::globals == nullptr) {
		return false;
	}
	const velk::Globals &g = *velk::globals;
	// The ten bindings a key may clash with; the settings key is taken from general_resources.
	const int bound[] = {g.key_b1, g.key_b2, g.key_b3, g.key_switch, general_resources().key_settings,
		tav::sprock::fullscreen_key, g.key_l, g.key_r, g.key_u, g.key_d};
	return std::find(std::begin(bound), std::end(bound), key) != std::end(bound);
}

float ship_angle_at(velk::Ticks now)
{
	const float half_degree = 0.5f * pi / 180.0f;
	// An 8000 ms cycle of four 2000 ms legs, in radians: down to −0.5°, back to 0, up to +0.5°,
	// back to 0. At 1000 ms the angle is −0.25°, at 5000 ms +0.25°.
	const float a = static_cast<float>(now % 8000);
	if (a < 2000) {
		return -(a / 2000) * half_degree;
	}
	if (a < 4000) {
		return -(1 - (a - 2000) / 2000) * half_degree;
	}
	if (a < 6000) {
		return ((a - 4000) / 2000) * half_degree;
	}
	return (1 - (a - 6000) / 2000) * half_degree;
}

float get_ship_angle()
{
	return ship_angle_at(velk::Globals::get_ticks());
}

std::vector<velk::Task *> add_scene(velk::Game *game, int tasks)
{
	// The system joins the game only after its tasks. A null game gives an empty list and no
	// system, and zero tasks still add an empty system.
	std::vector<velk::Task *> made;
	if (game == nullptr)
		return made;
	auto *system = new velk::System(game);
	for (int i = 0; i < tasks; i++) {
		auto *task = new velk::Task(system);
		system->get_tasks().push_back(task);
		made.push_back(task);
	}
	game->get_systems().push_back(system);
	return made;
}

velk::Task *new_task_in(velk::Game *game)
{
	return add_scene(game, 1).front();
}

bool settings_active()
{
	std::vector<tav::gui::GUI *> screens = tav::sprock::guis;
	return std::any_of(screens.begin(), screens.end(),
		[](tav::gui::GUI *screen) { return dynamic_cast<Settings_Screen_Mark *>(screen) != nullptr; });
}

bool is_on_screen_stack(const tav::gui::GUI *screen)
{
	const std::vector<tav::gui::GUI *> &screens = tav::sprock::guis;
	return screen != nullptr && std::find(screens.begin(), screens.end(), screen) != screens.end();
}

bool inn_active()
{
	if (velk::globals == nullptr) {
		return false;
	}
	return !find_steps<Inn_Step_Mark>(velk::globals->area_game).empty();
}

bool can_show_settings(bool check_queue, bool ignore_movement, bool started_dialogues_only, bool allow_area_change)
{
	// A press still in SDL's queue refuses at once.
	if (check_queue && input_pending_in_sdl_queue()) {
		return false;
	}
	velk::Globals *g = velk::globals;
	if (g == nullptr || g->area_game == nullptr || settings_active() || inn_active()) {
		return false;
	}
	velk::Area_Game *area_game = g->area_game;
	// Outside a shop, an active area dialogue refuses.
	if (g->shop_game == nullptr && g->dialogue_active(area_game, started_dialogues_only)) {
		return false;
	}
	if (g->battle_game != nullptr) {
		// A battle pauses the leader's presses: only its own dialogues matter.
		if (g->dialogue_active(g->battle_game, false)) {
			return false;
		}
	}
	else if (velk::are_presses_paused() && !(allow_area_change && area_game->changing_areas())) {
		return false;
	}
	if (area_game->is_pausing()) {
		return false;
	}
	if (ignore_movement) {
		return true;
	}
	if (walking_along_path_or_moving(area_game->get_player(0))) {
		return false;
	}
	// The follower counts only while the party follows the player, and only for following a path,
	// not for plain moving.
	if (g->instance && g->instance->party_following_player) {
		velk::Map_Entity *follower = area_game->get_player(1);
		if (follower != nullptr && follower->get_input_step() != nullptr &&
			follower->get_input_step()->is_following_path()) {
			return false;
		}
	}
	return true;
}

void set_settings_maker(Settings_Maker maker)
{
	settings_maker = maker;
}

void show_settings()
{
	// Asks with the queue check on and every other allowance off; the button sound plays before
	// the maker runs.
	if (settings_maker == nullptr || !can_show_settings(true, false, false, false)) {
		return;
	}
	velk::play_sound(velk::globals->button_sound.get());
	settings_maker();
}
