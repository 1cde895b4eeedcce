// The game's area mode: the one Game that runs while the party walks about a map.
//
// It fills the engine's velk::Area_Game with the game's answers: the script of each area (the
// factory, world/area_factory.h), the game's own kinds of map entity, the party's entities,
// the menu and shop games, and how the whole area mode is drawn (the map, the desert's blowing
// dust, the pause bands, the game-over darkening and the fade between areas). It also owns the
// settings key in play.
//
// The title screen makes it for a new game, a loaded game and the retry of a lost boss battle
// and puts it in the engine's area slot; the engine runs, draws and feeds it like any Game and
// deletes it when its run answers false (game over, quitting to the title).
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "sprock/geometry.h"
#include "velk/area_game.h"

namespace tav::gfx {
class Image;
}

// One mote of the desert dust, in pixels of a 20 by 20 tile field.
struct Dust_Particle {
	float x = 0;
	float y = 0;
	int wave_divisor = 2; // the mote bobs and spins once every (20 tiles / wave_divisor) pixels
	float speed = 1.5f;   // pixels a tick, to the right
};

// Motes move only in areas whose name begins with "desert".
bool is_desert_area_name(const std::string &name);

class Ferrowyn_Area_Game : public velk::Area_Game {
public:
	// The dust (120 motes at random places) and its picture "misc/dust.tga".
	Ferrowyn_Area_Game();
	// Stops the desert winds: they keep sounding through pauses, so nothing else would. Ends
	// the scenes still running before the engine deletes the areas they act in.
	~Ferrowyn_Area_Game() override;

	// The settings key opens the settings; nothing reaches the area while a settings screen,
	// a save-slot screen or an inn's or a question's screen is up; then the hooks hear of it.
	void handle_event(WULX_Event *event) override;
	// The dust, the engine's tick, the winds stopping on a fade out of the desert, and the
	// achievement for the fiftieth chest.
	bool run() override;
	void draw() override;
	void draw_fore() override;

	velk::Area_Hooks *get_area_hooks(const std::string &name, velk::Area *area) override;
	velk::Game *create_menu() override;
	velk::Game *create_shop(velk::Object_Type type, std::vector<velk::Object> objects) override;
	velk::Map_Entity *create_entity(const std::string &type, tav::util::JSON::Node *node) override;
	velk::Map_Entity *create_player(const std::string &name) override;
	velk::Area *create_area(const std::string &name) override;
	velk::Area *create_area(tav::util::JSON::Node *node) override;
	// The engine tells the area and its script, then the game adds what follows a won battle
	// (world/aftermath.h).
	void battle_ended(velk::Battle_Game *battle) override;

	// Areas made so far: 1 for the first area after a new game, a load or a retry.
	int get_num_areas_created() const { return num_areas_created; }
	// The colour the screen fades through between areas (black unless a scene says otherwise).
	void set_next_fadeout_colour(SDL_Color colour) { next_fadeout_colour = colour; }
	SDL_Color get_next_fadeout_colour() const { return next_fadeout_colour; }
	// Draws the map at camera (map pixels) instead of following the leader.
	void set_use_camera(bool use) { use_camera = use; }
	void set_camera(tav::util::Point<float> offset) { camera = offset; }
	bool is_using_camera() const { return use_camera; }

	const std::vector<Dust_Particle> &get_dust() const { return dust; }

private:
	// The dust at a map offset, in one batch of its picture.
	void draw_dust(tav::util::Point<float> offset);
	void draw_scrolling();
	void draw_playing();
	void draw_pause_bands();
	void draw_gameover_fade();
	void draw_area_fade();
	void move_dust();
	// Deletes every System but the areas' own movement systems.
	void end_scenes();
	// Whether a screen or step that holds the input is up (the engine then gets nothing).
	bool input_held_elsewhere() const;
	// The leader's tile with its size taken into account, and the sub-tile offset.
	void leader_centre(tav::util::Point<int> &tile, tav::util::Point<float> &offset, bool with_step) const;

	bool use_camera = false;
	tav::util::Point<float> camera;
	SDL_Color next_fadeout_colour;
	std::vector<Dust_Particle> dust;
	std::unique_ptr<tav::gfx::Image> dust_image;
	int last_chests_opened = 0;
	int num_areas_created = 0;
};
