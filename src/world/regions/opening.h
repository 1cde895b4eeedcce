// The opening of the story: the forest clearing where every new game begins ("start") and the
// Fiddler's glade north of it ("fiddler"), where the first boss waits.
//
// A new game opens with Brann speaking and walking off north, then a hint on the controls of the
// device in use; the clearing's south exit stays barred until the Fiddler is beaten. In the
// glade Brann calls out, warns the party once, and the boss scene ends in the Fiddler's battle;
// when the Fiddler leaves the map the glade goes dark for five seconds, the two talk and the
// game autosaves. The places come from each area's table (assets/world/<area>.area).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/darkness_overlay.h"
#include "sprock/geometry.h"
#include "velk/globals.h"
#include "velk/step.h"
#include "world/area_hooks.h"
#include "world/area_scenes.h"

namespace tav::audio {
class MML;
}
namespace tav::gfx {
class Image;
}

namespace opening {

// Story milestones of the opening.
constexpr int milestone_fiddler_beaten = 6; // the boss scene began; set again once he is gone
constexpr int milestone_warned = 8;			// Brann's warning in the glade
constexpr int milestone_glade_entered = 22; // Brann's call on the first entry to the glade

// The device a hint is worded for: the first that applies.
enum class Input_Device { pad, touch, keyboard };

// The device the player uses now: a connected game pad, else the on-screen controller when it
// is switched on, else the keyboard.
Input_Device current_input_device();

// The control hint shown after Brann's opening line. The keyboard's hint starts with the
// movement line only while the four direction keys are the arrow keys; confirm_name names the
// pad's or the keyboard's confirm button.
std::string control_hint(Input_Device device, bool arrow_keys, const std::string &confirm_name);
// The notification that names the confirm button.
std::string confirm_notification(const std::string &confirm_name);
// The confirm button's name for the device: the pad's button with a pad connected, else the
// confirm key (also while the on-screen controller is in use).
std::string confirm_button_name(Input_Device device);
// Whether the direction keys are bound to the arrow keys.
bool arrow_keys_bound();

// How far the darkness after the Fiddler has run (core/darkness_overlay.h).
using ::Darkness_Phase;
using ::darkness_phase;

} // namespace opening

// The clearing where a new game begins.
class Area_Hooks_Start : public Area_Hooks_Ferrowyn {
public:
	explicit Area_Hooks_Start(velk::Area *area);

	// The music every time; on a new game only, Brann and the chest, the opening scene and the
	// notification naming the confirm button.
	bool start(bool new_game, bool was_loaded, std::string saved) override;
	// Bars the south exit until the Fiddler is beaten: the leader stops and Brann says so.
	bool try_tile(velk::Map_Entity *entity, tav::util::Point<int> tile) override;
	// The party leaving while Brann still walks off ends the opening scene with the area (its
	// steps hold the area's entities), and Brann is gone from the clearing all the same.
	void end() override;

private:
	// Brann's line, her walk off the north edge, and the control hint 2000 ms after her line.
	void play_opening_scene(const std::string &hint);

	velk::Map_Entity *bran = nullptr;
	Area_Scenes scenes;
};

// The Fiddler's glade.
class Area_Hooks_Fiddler : public Area_Hooks_Ferrowyn {
public:
	explicit Area_Hooks_Fiddler(velk::Area *area);
	~Area_Hooks_Fiddler() override;

	bool start(bool new_game, bool was_loaded, std::string saved) override;
	// Brann's call on the first entry ever, then the autosave rule.
	void started() override;
	// The exits, then: the boss scene on a step onto row 10 or above, the warning once on rows
	// 11 to 15, nothing once the Fiddler is beaten.
	bool on_tile(velk::Map_Entity *entity) override;
	// Keeps the save a lost Fiddler battle is retried from, taken just before the leader steps
	// onto the rows that start the boss scene.
	bool try_tile(velk::Map_Entity *entity, tav::util::Point<int> tile) override;
	// The kneeling Brann answers while she is here.
	bool activate(velk::Map_Entity *activator, velk::Map_Entity *activated) override;
	// The Fiddler leaving the map (his battle is over) starts the darkness and the aftermath.
	void remove_entity(velk::Map_Entity *entity) override;
	void post_draw(int layer, tav::util::Point<float> offset) override;
	std::vector<int> get_post_draw_layers() override;
	void lost_device() override;

private:
	void play_boss_scene(velk::Map_Entity *leader);
	void play_aftermath();
	void draw_darkness(unsigned elapsed);

	velk::Map_Entity *bran = nullptr;
	velk::Map_Entity *fiddler = nullptr;
	std::unique_ptr<tav::audio::MML> growl;
	std::unique_ptr<tav::audio::MML> darkness_sound;
	Darkness_Overlay darkness_overlay;
	unsigned effect_start = 0;
	bool effect_allowed = false;
	bool effect_started = false;
};
