// The engine globals: the one bag of shared engine state.
#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sprock/geometry.h"
#include "sprock/shader.h"
#include "sprock/translation.h"
#include "velk/clock.h"
#include "velk/general.h"
#include "velk/onscreen_controller.h"
#include "velk/stats.h"

namespace tav::audio {
class Sound;
class MML;
}
namespace tav::gfx {
class Image;
class Pixel_Font;
class Sprite;
}

namespace velk {

class Area_Game;
class Battle_Game;
class Game;
class Map_Entity;
class Object_Interface;
class Omnipresent_Game;
class Spell_Interface;
class Step;

// How a dialogue box looks: letter by letter in speech colours, or each page whole.
enum Dialogue_Type {
	DIALOGUE_SPEECH = 0,
	DIALOGUE_MESSAGE = 1,
};

// Where a dialogue box stands; automatic picks top or bottom when the box starts.
enum Dialogue_Position {
	DIALOGUE_AUTO = 0,
	DIALOGUE_TOP = 1,
	DIALOGUE_BOTTOM = 2,
};

// What a yes/no question hands its callback.
struct Yes_No_Result {
	bool yes = false;
	bool cancelled = false;
	void *callback_data = nullptr;
};

// The game derives its own globals from this class and stores the one object in
// velk::globals. The object's state works without a window; the shared shaders, sounds and
// images come with load_resources, and every user accepts them null.
class Globals {
public:
	// A row of the level table: the experience needed for the level and the numbers gained.
	struct Level {
		unsigned int experience = 0;
		Fixed_Stats stats;
	};

	// The game in progress (velk/instance.h).
	class Instance;

	Globals();
	virtual ~Globals();
	Globals(const Globals &) = delete;
	Globals &operator=(const Globals &) = delete;

	// ---- the game's hooks ----
	// Pushes the title screen and returns true, or returns false when the program is to end.
	virtual bool add_title_gui() = 0;
	// One dialogue box in a new System of the top game (menu, else battle, else area); when it
	// finishes it signals monitor (may be null) and every step of next_dialogue_monitors, which
	// it empties when the box is made.
	virtual void do_dialogue(std::string tag, std::string text, Dialogue_Type type, Dialogue_Position position,
		Step *monitor) = 0;
	// True while a dialogue box runs in game (with only_started, only one already started counts).
	virtual bool dialogue_active(Game *game, bool only_started) = 0;
	// Pushes a yes/no question; its answer reaches callback as a Yes_No_Result with data.
	virtual void add_yes_no_gui(std::string text, bool back_cancels, bool yes_selected, void (*callback)(void *),
		void *data) = 0;
	// Top-left corner of an on-screen button or d-pad cell in virtual-screen pixels.
	virtual tav::util::Point<float> get_onscreen_button_position(Onscreen_Button button);
	// The mark of a status other than none and poison over a party member.
	virtual void draw_custom_status(Map_Entity *entity, int status, tav::util::Point<float> pos);
	// Whether the player may walk now (the on-screen controller shows only then).
	virtual bool can_walk() = 0;
	// Whether the title screen is the top screen (right clicks are then left alone).
	virtual bool title_gui_is_top() = 0;
	// Once at the start of every main-loop iteration.
	virtual void loop();

	// ---- resources ----
	// Loads the sprites, shaders, bold font and sounds and makes the work and noise images.
	// Once; a sprite, or the poison or level-up sound, that cannot be loaded stays null, any
	// other failure throws tav::util::Error.
	void load_resources();
	bool resources_loaded() const { return loaded; }
	// A render target of the window size with a depth buffer.
	void create_work_image();
	// 256 x 256 random pixels, the same in every run.
	void create_noise();
	// The noise's pixels; the first call leaves the random generator seeded from the time.
	const std::vector<unsigned char> &get_noise_bytes();
	// The second font ("hbold" with the high-resolution font setting, else "bold"), batching in
	// vertex cache 2. Throws tav::util::Error when it cannot be loaded.
	void make_bold_font();
	// Makes the main and the bold font again, after the font setting changed.
	void reload_fonts();

	// ---- text ----
	// Loads "text/<language>.utf8" and "text/English.utf8". When either cannot be read the old
	// texts stay and the error is logged; false then.
	bool load_translation();
	// Speaker names are followed by this: " : " in French, else ": ".
	std::string tag_end() const;
	// step is signalled when the next dialogue box finishes (only that one).
	void add_next_dialogue_monitor(Step *step);

	// ---- the game clock and the mini-pause (the quit question) ----
	// The game clock in ms: the platform clock less the time spent in the quit question
	// (the mini-pause), standing still while it is open.
	static Ticks get_ticks();
	// A new instance starts with the quit question closed and no paused time.
	static void reset_mini_pause();
	// Opens the quit question: needs an instance, and 100 ms since the last one closed.
	void mini_pause();
	bool is_mini_paused() const;
	// Closes the quit question; yes also ends the games and closes every screen.
	void quit(bool yes);

	int min_battle_steps = 0;
	int max_battle_steps = 0;
	int max_gold = 9999;
	int gameover_delay = 10000;
	int gameover_fade_time = 2500;
	std::vector<tav::util::Point<int>> player_start_positions;
	std::vector<Direction> player_start_directions;
	std::vector<Level> levels; // row i: level i + 2

	// Use sound of each item, by object id; entries may be null.
	std::vector<std::unique_ptr<tav::audio::Sound>> item_sounds;
	std::map<std::string, std::unique_ptr<tav::audio::Sound>> spell_sounds;
	std::unique_ptr<Spell_Interface> spell_interface;
	std::unique_ptr<Object_Interface> object_interface;

	SDL_Color red_triangle_colour = {0, 0, 0, 0};
	SDL_Color gameover_fade_colour = {0, 0, 0, 0};

	std::unique_ptr<Instance> instance;

	std::string retry_boss_save;
	int retry_boss_direction = DIRECTION_NONE;
	bool retry_boss_answer = false;
	bool retrying_boss = false;
	bool quit_requested = false;

	// The on-screen controller's images; null when "dpad" cannot be loaded.
	std::unique_ptr<tav::gfx::Sprite> dpad_sprite;
	// The shared vertex stage of the two die shaders (and of the game's effect shaders), owned
	// by enemy_die_shader. The shaders exist only with OpenGL.
	tav::gfx::Shader::OpenGL_Shader *die_vertex_shader = nullptr;
	std::unique_ptr<tav::gfx::Shader> enemy_die_shader;
	std::unique_ptr<tav::gfx::Shader> boss_die_shader;
	// Drawn over poisoned party members on the map; null when "poison" cannot be loaded.
	std::unique_ptr<tav::gfx::Sprite> poison_sprite;
	std::unique_ptr<tav::gfx::Image> work_image;
	std::unique_ptr<tav::gfx::Image> noise_image;
	std::unique_ptr<tav::gfx::Pixel_Font> bold_font;
	std::unique_ptr<tav::audio::MML> chest_sound;
	std::unique_ptr<tav::audio::MML> battle_start_sound;
	std::unique_ptr<tav::audio::MML> hit_sound;
	std::unique_ptr<tav::audio::MML> enemy_die_sound;
	std::unique_ptr<tav::audio::MML> boss_die_sound;
	std::unique_ptr<tav::audio::MML> enemy_attack_sound;
	std::unique_ptr<tav::audio::MML> poison_sound;
	std::unique_ptr<tav::audio::MML> levelup_sound;
	std::unique_ptr<tav::audio::MML> button_sound;
	std::unique_ptr<tav::audio::MML> gameover_music;

	// The game slots. The engine deletes the games (main loop, quit, end); the globals never do.
	Area_Game *area_game = nullptr;
	Battle_Game *battle_game = nullptr;
	Omnipresent_Game *omnipresent_game = nullptr;
	Game *menu_game = nullptr;
	Game *shop_game = nullptr;

	// Keyboard buttons: 1 action, 2 back, 3 for the game; the switch key (the next party
	// member); directions. The game keeps further keys of its own under other names.
	int key_b1 = SDLK_RETURN;
	int key_b2 = SDLK_ESCAPE;
	int key_b3 = SDLK_e;
	int key_switch = SDLK_COMMA;
	int key_l = SDLK_LEFT;
	int key_r = SDLK_RIGHT;
	int key_u = SDLK_UP;
	int key_d = SDLK_DOWN;
	int joy_b1 = 0;
	int joy_b2 = 1;
	int joy_b3 = 2;
	int joy_b4 = 3;
	int joy_switch = 5;

	float onscreen_controller_alpha = 0.333f;
	bool rumble_enabled = true;

	std::unique_ptr<tav::util::Translation> translation;		 // current language
	std::unique_ptr<tav::util::Translation> english_translation; // English
	std::string language = "English";
	bool use_onscreen_controller = false;
	// Steps told when the next dialogue finishes. Not owned; a step leaves the list when deleted.
	std::vector<Step *> next_dialogue_monitors;

private:
	void load_sprites();
	void load_shaders();

	bool loaded = false;
	std::vector<unsigned char> noise_bytes;
};

// The one globals object (the game's subclass); null until the game makes it.
extern Globals *globals;

// The game being played (party, gold, flags); null without globals or before a game starts.
Globals::Instance *current_instance();

// The text of translation id in the current language; "" without globals or translations.
std::string translate(int id);
// The current language's text for an English text (names of members, objects, speakers);
// the English text itself when the translations are not loaded.
std::string translate_english(const std::string &english);

namespace internal {
// The platform's main font draws through vertex cache 1, batching (after every font load).
void start_main_font();
} // namespace internal

} // namespace velk
