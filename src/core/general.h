// The game's look and guards: banded and pulsing boxes, shadowed images, the notice, status,
// key and button names, the ship's rocking, and whether settings, saving or walking are allowed.
//
// Screens, steps and battles share these. The shaders and images they draw with belong to the
// game's globals (general_resources()); every function here accepts one missing and then draws
// without that effect.
#pragma once

#include <SDL.h>

#include <list>
#include <string>
#include <vector>

#include "sprock/font.h"
#include "sprock/geometry.h"
#include "velk/clock.h"
#include "velk/game.h"
#include "velk/system.h"
#include "velk/task.h"

namespace tav::gui {
class GUI;
}

namespace tav::gfx {
class Image;
class Shader;
} // namespace tav::gfx

namespace velk {
class Step;
}

// What the shared drawing needs of the game's globals.
struct General_Resources {
	tav::gfx::Shader *bander_shader = nullptr;
	tav::gfx::Shader *darken_shader = nullptr;
	tav::gfx::Shader *darken_textured_shader = nullptr;
	tav::gfx::Shader *darken_both_shader = nullptr;
	tav::gfx::Shader *solid_colour_shader = nullptr;
	tav::gfx::Image *up_arrow = nullptr;   // "ui/up_arrow.tga": list scroll arrows
	tav::gfx::Image *down_arrow = nullptr; // "ui/down_arrow.tga"
	tav::gfx::Image *mini_wren = nullptr;  // "misc/mini_wren.tga": the first member's small portrait
	tav::gfx::Image *mini_brann = nullptr; // "misc/mini_brann.tga": the second member's
	// The game's settings key (a binding the engine does not hold); -1 for none.
	int key_settings = SDLK_F1;
};
// The resources in use: those of the game's globals, unless others were installed.
const General_Resources &general_resources();
// Installs resources in place of the game's globals' (for drawing without them); null restores.
void set_general_resources(const General_Resources *resources);

// The two marks the guards look for: every settings screen derives from Settings_Screen_Mark,
// the inn's step from Inn_Step_Mark (so the guards need not know those classes).
class Settings_Screen_Mark {
public:
	virtual ~Settings_Screen_Mark() = default;
};
class Inn_Step_Mark {
public:
	virtual ~Inn_Step_Mark() = default;
};

// ---- screen effects ----
// Makes the shader current and hands it the projection; nothing for a null shader.
void use_shader(tav::gfx::Shader *shader);
// Makes the platform's default shader current again.
void use_default_shader();
// Bands of a banded box h pixels high: one per sixteenth of the screen height, at least 4.
int num_bands(int h);
// The four corner colours (c1 at the top, c2 at the bottom) of a vertical gradient, and the
// banding shader made current when the colours differ in every channel; alpha its strength.
SDL_Color *start_bander(int bands, SDL_Color c1, SDL_Color c2, float alpha);
void end_bander();
bool is_bander_enabled();
// Where small banded boxes are shifted to: always (0, 0).
tav::util::Point<int> get_little_bander_offset();
// The brightness of a pulse at platform time ticks: up from 1 to 1 + amount and back, once a period.
float pulse_brightness(Uint32 ticks, float amount, int period);
// Makes a brightening shader current, pulsing with the platform clock.
void start_pulse_brighten(float amount, bool both, bool textured, int period);
void end_pulse_brighten();
// The platform palette's colour at the index, taken modulo 256.
SDL_Color palette_colour(int index);
SDL_Color brighten(SDL_Color c, float amount);
SDL_Color make_translucent(SDL_Color c, float factor);
// The image with a drop shadow (type 1) or an outline (type 2) in the shadow colour, tinted.
void draw_tinted_shadowed_image(SDL_Color tint, SDL_Color shadow, tav::gfx::Image *image,
	tav::util::Point<float> pos, tav::gfx::Font::Shadow_Type type);
void draw_shadowed_image(SDL_Color shadow, tav::gfx::Image *image, tav::util::Point<float> pos,
	tav::gfx::Font::Shadow_Type type);
// A boxed notice in the middle of a darkened screen, drawn at once; flip shows it.
void show_notice(std::string text, bool flip);

// ---- status and names ----
// The current language's text of the entry whose English text is `english`; the text itself when
// no entry holds it (so a name without a translation still shows).
std::string translate_name(const std::string &english);
std::string get_status_name(int hp, int status);
// What an HP value's colour is chosen by: HP less 15 % of max HP, truncated toward zero; at 0 or
// below the value shows in the fallen member's colour.
int hp_warning_value(int hp, int max_hp);
SDL_Color get_status_colour(int hp, int status);
// SDL's name of the key, upper case, in the current language when the texts hold it.
std::string get_key_name(int key);
std::string get_joystick_button_name(int button);
// True for a key bound to an action, the switch, the settings, the fullscreen toggle or a direction.
bool is_mapped_key(int key);
// The sail ship's rocking angle in radians now: a triangle wave of +-0.5 degree over 8 s.
float get_ship_angle();
float ship_angle_at(velk::Ticks now);

// ---- new work in a game ----
// A new System of the game with that many Tasks, which run side by side, each its steps in order;
// the tasks in order (none for a null game).
std::vector<velk::Task *> add_scene(velk::Game *game, int tasks);
// A new System of the game with one Task, which the caller fills; the game must not be null.
velk::Task *new_task_in(velk::Game *game);

// ---- guards ----
// Every step of the game (all tasks of all systems, not only front steps) that is a T.
template <class T> std::vector<T *> find_steps(velk::Game *game)
{
	std::vector<T *> found;
	if (game == nullptr) {
		return found;
	}
	std::list<velk::System *> systems = game->get_systems();
	for (velk::System *system : systems) {
		std::list<velk::Task *> tasks = system->get_tasks();
		for (velk::Task *task : tasks) {
			std::list<velk::Step *> steps = task->get_steps();
			for (velk::Step *step : steps) {
				if (T *t = dynamic_cast<T *>(step)) {
					found.push_back(t);
				}
			}
		}
	}
	return found;
}

bool settings_active();
bool inn_active();
// Whether the screen is on the platform's screen stack (not yet closed and deleted).
bool is_on_screen_stack(const tav::gui::GUI *screen);
// Whether the settings may open now (and, through the flags, saving and walking).
bool can_show_settings(bool check_queue, bool ignore_movement, bool started_dialogues_only, bool allow_area_change);
// The settings screen's maker, installed by the settings menu (which lives above this layer).
using Settings_Maker = void (*)();
void set_settings_maker(Settings_Maker maker);
// Opens the settings when allowed, with the button sound.
void show_settings();
