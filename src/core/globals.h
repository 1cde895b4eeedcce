// The game's globals: the engine's one globals object with the game's shared sounds, images,
// shaders and models, the engine tables the game fills, and the hooks the engine calls.
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

#include "sprock/geometry.h"
#include "velk/globals.h"

namespace tav::audio {
class MML;
class Sample;
} // namespace tav::audio
namespace tav::gfx {
class Image;
class Model;
class Shader;
class Sprite;
} // namespace tav::gfx

// Exactly one exists, made by main after velk::start and deleted by velk::end. Every resource
// below is loaded by the constructor; a file that cannot be loaded throws tav::util::Error naming
// it, so the program stops with a message rather than running with a hole.
class Ferrowyn_Globals : public velk::Globals {
public:
	// The saved game in progress (core/instance.h).
	class Instance;

	Ferrowyn_Globals();
	~Ferrowyn_Globals() override;

	// ---- the engine's hooks ----
	bool add_title_gui() override;
	void do_dialogue(std::string tag, std::string text, velk::Dialogue_Type type, velk::Dialogue_Position position,
		velk::Step *monitor) override;
	bool dialogue_active(velk::Game *game, bool started_only) override;
	void add_yes_no_gui(std::string text, bool back_cancels, bool yes_selected, void (*callback)(void *),
		void *data) override;
	tav::util::Point<float> get_onscreen_button_position(velk::Onscreen_Button part) override;
	// The blind mark (status 2) centred over the entity; other statuses draw nothing here.
	void draw_custom_status(velk::Map_Entity *entity, int status, tav::util::Point<float> pos) override;
	bool can_walk() override;
	bool title_gui_is_top() override;
	// Once a loop iteration: tells the player of an autosave that failed.
	void loop() override;

	void set_darken_screen_on_next_dialogue(bool darken) { darken_screen_on_next_dialogue = darken; }

	// The game's saved instance, or null when no game runs.
	Instance *game_instance() const;

	// ---- sounds (audio/mml/) ----
	std::unique_ptr<tav::audio::MML> sfx_melee;
	std::unique_ptr<tav::audio::MML> sfx_run;
	std::unique_ptr<tav::audio::MML> sfx_sleep;
	std::unique_ptr<tav::audio::MML> sfx_buysell;
	std::unique_ptr<tav::audio::MML> sfx_fire;
	std::unique_ptr<tav::audio::MML> sfx_jump;
	std::unique_ptr<tav::audio::MML> sfx_second_chance;
	std::unique_ptr<tav::audio::MML> sfx_cast_line;
	std::unique_ptr<tav::audio::MML> sfx_splash;
	std::unique_ptr<tav::audio::MML> sfx_blind;
	std::unique_ptr<tav::audio::MML> sfx_pendants;
	std::unique_ptr<tav::audio::MML> sfx_grow;

	// ---- samples (audio/samples/) ----
	std::unique_ptr<tav::audio::Sample> sample_vbolt;
	std::unique_ptr<tav::audio::Sample> sample_wind1;
	std::unique_ptr<tav::audio::Sample> sample_wind2;
	std::unique_ptr<tav::audio::Sample> sample_wind3;
	std::unique_ptr<tav::audio::Sample> sample_vice;
	std::unique_ptr<tav::audio::Sample> sample_cry;

	// ---- images (gfx/images/) ----
	std::unique_ptr<tav::gfx::Image> up_arrow;
	std::unique_ptr<tav::gfx::Image> down_arrow;
	std::unique_ptr<tav::gfx::Image> selection_arrow;
	std::unique_ptr<tav::gfx::Image> nomore;
	std::unique_ptr<tav::gfx::Image> mini_wren;
	std::unique_ptr<tav::gfx::Image> mini_brann;
	std::unique_ptr<tav::gfx::Image> wren_profile;
	std::unique_ptr<tav::gfx::Image> brann_profile;
	std::unique_ptr<tav::gfx::Image> play_pause;
	std::unique_ptr<tav::gfx::Image> bottom_shadow;

	// The mark drawn over a blinded party member.
	std::unique_ptr<tav::gfx::Sprite> blind_sprite;

	// ---- shaders (made only when the graphics run on OpenGL) ----
	std::unique_ptr<tav::gfx::Shader> alpha_shader;
	std::unique_ptr<tav::gfx::Shader> bander_shader;
	std::unique_ptr<tav::gfx::Shader> darken_shader;
	std::unique_ptr<tav::gfx::Shader> darken_textured_shader;
	std::unique_ptr<tav::gfx::Shader> darken_both_shader;
	std::unique_ptr<tav::gfx::Shader> darkness_shader;
	std::unique_ptr<tav::gfx::Shader> solid_colour_shader;
	std::unique_ptr<tav::gfx::Shader> blur_shader;
	std::unique_ptr<tav::gfx::Shader> heat_wave_shader;
	std::unique_ptr<tav::gfx::Shader> lit_3d_shader;
	std::unique_ptr<tav::gfx::Shader> alpha_test_shader;

	// ---- 3D models (gfx/models/) ----
	std::unique_ptr<tav::gfx::Model> zeus_model;
	// Its triangles sorted back to front by the z of their centres, for the ice effects.
	std::unique_ptr<tav::gfx::Model> icicle_model;
	std::unique_ptr<tav::gfx::Model> dragon_model;

	// The current manual save slot 0..4; -1 until the title screen picks one.
	int save_slot = -1;
	// The settings key (F1 unless config.ini says otherwise).
	int key_b4 = SDLK_F1;
	bool tv_safe_mode = false;
	bool hide_onscreen_settings_button = false;
	// The next dialogue box darkens the whole screen; do_dialogue clears it.
	bool darken_screen_on_next_dialogue = false;
	// The game in progress came from a save file rather than a new game.
	bool game_loaded = false;

private:
	void fill_engine_tables();
	void load_sounds();
	void load_samples();
	void load_images();
	void load_shaders();
	void load_models();
};

// Sorts the triangles of the model's node "Model" by the z of their centres, smallest first, and
// gives the drawn vertex array the same order (the ice effects draw them back to front). Throws
// tav::util::Error when the model has no such node.
void sort_icicle_triangles(tav::gfx::Model &model);

// The game's globals, or null when the engine's globals are not the game's (tests, before start).
Ferrowyn_Globals *game_globals();

// The game being played (the engine's saved instance), or null outside one.
velk::Globals::Instance *saved_game();
// Whether the follower walks behind the leader in the game being played (nothing outside one).
void set_party_following(bool following);
// How many members the party of the game being played has (0 outside one).
int party_size();
// Whether the story's milestone is complete in the game being played (false outside one).
bool milestone(int n);
// Sets or clears the milestone of the game being played (nothing outside one).
void set_milestone(int n, bool complete = true);

// Reports the achievement to the platform's hook; a listener set for tests hears it too.
void report_achievement(int id);
// The listener (an empty function removes it).
void set_achievement_listener(std::function<void(int)> listener);

namespace velk {
class Step;
}
// Opens the save-slot screen to save the game in progress, the current slot selected (the first
// without one). The chosen slot becomes current and is saved, and a notice tells whether that
// worked; step (may be null) gets its done signal once the notice is closed or the player backs out.
void show_save_screen(velk::Step *step);
// The save-slot screen's answer (a Save_Slot_Result whose callback_data is the step): saves and
// shows the notice, or signals the step when the player backed out.
void save_callback(void *record);
// The notice's answer (a Notification_Result whose callback_data is the step): signals the step.
void save_callback2(void *record);
