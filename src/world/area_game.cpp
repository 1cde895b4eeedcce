// The area mode: scripts and entities for the engine, the drawing of a whole area frame, the
// desert dust and winds, the settings key and the test-battle key.
#include "world/area_game.h"

#include <algorithm>
#include <cmath>

#include "core/game_hooks.h"
#include "core/general.h"
#include "core/globals.h"
#include "core/maths.h"
#include "core/question_step.h"
#include "core/story/ship.h"
#include "core/story/story_entities.h"
#include "menus/menu/menu_game.h"
#include "menus/save_slot_gui.h"
#include "menus/shop.h"
#include "sprock/error.h"
#include "sprock/gfx.h"
#include "sprock/gui.h"
#include "sprock/image.h"
#include "sprock/mt19937ar.h"
#include "sprock/primitives.h"
#include "sprock/sample.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/area.h"
#include "velk/chest.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/map_entity.h"
#include "world/aftermath.h"
#include "world/area_factory.h"
#include "world/area_hooks.h"
#include "wulx3/event.h"

using tav::util::Point;
using tav::util::Size;

namespace {

constexpr int map_dust_count = 120;
// The dust lives in a square of 20 tiles a side, measured in pixels. For example, a tile_size of
// 16 makes it 320 pixels.
constexpr int dust_field_tiles = 20;
// The battle step range is restored to these values whenever the party leaves the desert.
constexpr int default_min_battle_steps = 25;
constexpr int default_max_battle_steps = 50;
constexpr int chests_for_achievement = 49; // the achievement comes above this many
constexpr int chests_achievement = 6;
constexpr int pause_band_top = 17;
constexpr int pause_band_bottom = 19;

int dust_field()
{
	return tav::sprock::tile_size * dust_field_tiles;
}

void stop_winds()
{
	// Without game globals there are no winds to stop. Each missing sample is skipped on its own.
	Ferrowyn_Globals *game = game_globals();
	if (!game) {
		return;
	}
	for (auto *wind : {game->sample_wind1.get(), game->sample_wind2.get(), game->sample_wind3.get()}) {
		if (wind) {
			wind->stop();
		}
	}
}

void fill_screen(SDL_Color colour)
{
	const Size<int> screen = tav::sprock::screen_size;
	// Covers the whole virtual screen from its origin. Both fades draw through this.
	tav::gfx::draw_filled_rectangle(colour, {0.0f, 0.0f}, Size<float>(screen));
}

} // namespace

bool is_desert_area_name(const std::string &name)
{
	// True for "desert" followed by anything, such as "desert1" to "desert8". Shorter names
	// compare unequal and give false.
	return name.compare(0, 6, "desert") == 0;
}

Ferrowyn_Area_Game::Ferrowyn_Area_Game() : next_fadeout_colour(tav::sprock::black)
{
	const int field = dust_field();
	dust.reserve(map_dust_count);
	for (int i = 0; i < map_dust_count; i++) {
		Dust_Particle mote;
		mote.x = static_cast<float>(tav::util::rand(0, field - 1));
		mote.y = static_cast<float>(tav::util::rand(0, field - 1));
		// A wave divisor of 2 or 3 sets how many bobs a mote makes across the field. The speed is
		// spread over 1.5 to 2.0 pixels per run; for example, r 500 gives 1.75.
		mote.wave_divisor = tav::util::rand(2, 3);
		const int r = tav::util::rand(0, 1000);
		mote.speed = 1.5f + 0.5f * r / 1000.0f;
		dust.push_back(mote);
	}
	try {
		// A failed load leaves dust_image null. Every dust routine checks for that, so only the
		// dust disappears.
		dust_image = std::make_unique<tav::gfx::Image>("misc/dust.tga");
	} catch (const tav::util::Error &e) {
		// Without the picture the desert simply shows no dust.
		tav::util::errormsg("The desert dust cannot be shown: %s\n", e.error_message.c_str());
	}
	if (velk::Globals::Instance *saved = saved_game()) {
		// Starting from the saved count means the achievement check in run reacts only to chests
		// opened from now on, not to the loaded total.
		last_chests_opened = saved->chests_opened;
	}
}

Ferrowyn_Area_Game::~Ferrowyn_Area_Game()
{
	// The winds would otherwise keep playing after area mode ends. The scenes are ended here,
	// before the engine deletes the areas.
	stop_winds();
	end_scenes();
	// Steps still running when area mode ends (an open dialogue box gives the leader back its
	// input) reach the area game through the globals; by the time the engine deletes them the
	// party is gone, so this game must no longer be found there.
	if (velk::globals != nullptr && velk::globals->area_game == this)
		velk::globals->area_game = nullptr;
}

void Ferrowyn_Area_Game::end_scenes()
{
	// The engine deletes the areas (and their characters and sprites) before this game's
	// Systems, and a scene's steps hold those characters and sprites: quitting in the middle of
	// a scene would have its steps reach them after they are gone. The scenes go first; the
	// areas' own movement systems stay for their areas to remove.
	std::vector<velk::System *> scenes;
	for (velk::System *system : get_systems()) {
		// The movement systems of both the current area and, during a scroll, the next area are
		// kept.
		const bool moves_entities = (area && system == area->get_entity_movement_system()) ||
		                            (next_area && system == next_area->get_entity_movement_system());
		if (!moves_entities) {
			scenes.push_back(system);
		}
	}
	for (velk::System *scene : scenes) {
		remove_system(scene);
		// This game deletes each scene itself once it is removed.
		delete scene;
	}
}

// ---- what the game supplies ----

velk::Area_Hooks *Ferrowyn_Area_Game::get_area_hooks(const std::string &name, velk::Area *area)
{
	// Returns null for a name missing from the factory's table, and the area then runs without a
	// script.
	return make_area_hooks(name, area);
}

velk::Game *Ferrowyn_Area_Game::create_menu()
{
	return new Menu_Game();
}

velk::Game *Ferrowyn_Area_Game::create_shop(velk::Object_Type type, std::vector<velk::Object> objects)
{
	return new Shop_Game(type, std::move(objects));
}

velk::Map_Entity *Ferrowyn_Area_Game::create_entity(const std::string &type, tav::util::JSON::Node *node)
{
	// Revive spots, the ship and sailors come back as themselves; the engine builds the rest.
	if (velk::Map_Entity *entity = create_story_entity(type, node))
		return entity;
	// Any type the story entities do not recognise falls back to the engine's own entities.
	return velk::Area_Game::create_entity(type, node);
}

velk::Map_Entity *Ferrowyn_Area_Game::create_player(const std::string &name)
{
	// A sailor, so that on the deck the party turns with the ship like the crew.
	auto *entity = new Sailor(name);
	// Only the exact name "Brann" gets the brann sprite. Every other name is drawn as wren.
	entity->set_sprite(velk::new_named_sprite(name == "Brann" ? "brann" : "wren"));
	return entity;
}

velk::Area *Ferrowyn_Area_Game::create_area(const std::string &name)
{
	// Both creation paths count, so restored areas are included in the total.
	num_areas_created++;
	return velk::Area_Game::create_area(name);
}

velk::Area *Ferrowyn_Area_Game::create_area(tav::util::JSON::Node *node)
{
	num_areas_created++;
	return velk::Area_Game::create_area(node);
}

void Ferrowyn_Area_Game::battle_ended(velk::Battle_Game *battle)
{
	velk::Area_Game::battle_ended(battle);
	// The engine handles the battle's end first, and the aftermath runs only afterwards, once the
	// area and its script have been told.
	aftermath::battle_won(battle);
}

// ---- events ----

bool Ferrowyn_Area_Game::input_held_elsewhere() const
{
	std::vector<tav::gui::GUI *> &screens = tav::sprock::guis;
	// A save-slot screen on top holds input even when nothing else does.
	if (!screens.empty() && dynamic_cast<Save_Slot_GUI *>(screens.back())) {
		return true;
	}
	// An inn or an open question counts only while at least one screen is open.
	if (screens.empty()) {
		return false;
	}
	if (inn_active()) {
		return true;
	}
	return !find_steps<Question_Step>(velk::globals ? velk::globals->area_game : nullptr).empty();
}

void Ferrowyn_Area_Game::handle_event(WULX_Event *event)
{
	Ferrowyn_Globals *game = game_globals();
	// Without globals, the settings binding falls back to F1 and pad button 3.
	const int settings_key = game ? game->key_b4 : SDLK_F1;
	const int settings_button = velk::globals ? velk::globals->joy_b4 : 3;
	// The settings press is used up here and reaches neither the engine nor the game hooks.
	if ((event->type == WULX_KEY_DOWN && event->keyboard.code == settings_key) ||
	    (event->type == WULX_JOY_DOWN && event->joystick.button == settings_button)) {
		show_settings();
		return;
	}
	if (!settings_active() && !input_held_elsewhere()) {
		// The engine gets input only while settings are closed and nothing else holds it. The game
		// hooks below see every other event regardless.
		velk::Area_Game::handle_event(event);
	}
	game_hooks().area_event(*this, event);
}

// ---- logic ----

void Ferrowyn_Area_Game::move_dust()
{
	// Motes drift right by their speed. Once a mote passes the field's width plus the image width,
	// it restarts one image width left of 0 at a new random height. For example, with a field of
	// 320 and an 8-pixel image, x above 328 becomes −8. Without an image the width counts as 0.
	const float field = static_cast<float>(dust_field());
	const float width = dust_image ? static_cast<float>(dust_image->size.w) : 0.0f;
	for (Dust_Particle &mote : dust) {
		mote.x += mote.speed;
		if (mote.x > width + field) {
			mote.x = -width;
			mote.y = static_cast<float>(tav::util::rand(0, dust_field() - 1));
		}
	}
}

bool Ferrowyn_Area_Game::run()
{
	// Dust moves only in desert areas, and before the engine's run.
	if (area && is_desert_area_name(area->get_name())) {
		move_dust();
	}
	// The name and fade state are taken before the run, so a change of area during this run can be
	// detected. The winds stop and the step range resets only when a fade was under way and the
	// party went from a desert area to one that is not.
	const std::string name_before = area ? area->get_name() : "";
	const bool was_fading = fading;
	const bool result = velk::Area_Game::run();
	if (was_fading && is_desert_area_name(name_before) && !(area && is_desert_area_name(area->get_name()))) {
		stop_winds();
		velk::globals->min_battle_steps = default_min_battle_steps;
		velk::globals->max_battle_steps = default_max_battle_steps;
	}
	if (velk::Globals::Instance *saved = saved_game()) {
		// The count is checked only when it changes. From the 50th chest on, each further chest
		// reports the achievement again.
		if (saved->chests_opened != last_chests_opened) {
			last_chests_opened = saved->chests_opened;
			if (last_chests_opened > chests_for_achievement) {
				report_achievement(chests_achievement);
			}
		}
	}
	return result;
}

// ---- drawing ----

void Ferrowyn_Area_Game::leader_centre(Point<int> &tile, Point<float> &offset, bool with_step) const
{
	velk::Map_Entity *leader = get_player(0);
	// With no leader, the centre is the map origin.
	if (!leader) {
		tile = {0, 0};
		offset = {0, 0};
		return;
	}
	tile = leader->get_position();
	offset = with_step ? leader->get_offset() : Point<float>{0, 0};
	const Size<int> size = leader->get_size();
	// This adds half the leader's width and 1 − half its height. For example, a 1×1 leader gives
	// (+0.5, +0.5) and a 1×2 leader gives (+0.5, 0).
	velk::add_tiles(tile, offset, {size.w / 2.0f, 1.0f - size.h / 2.0f});
}

void Ferrowyn_Area_Game::draw()
{
	tav::gfx::clear(tav::sprock::black);
	// The scroll is drawn only while both areas exist. A paused game shows only the black clear,
	// and an area fade is drawn over either case.
	if (scrolling && area && next_area) {
		draw_scrolling();
	} else if (!paused && area) {
		draw_playing();
	}
	if (fading) {
		draw_area_fade();
	}
}

void Ferrowyn_Area_Game::draw_scrolling()
{
	const int ts = tav::sprock::tile_size;
	const Size<int> screen = tav::sprock::screen_size;
	const Size<int> map = area->get_tilemap() ? area->get_tilemap()->get_size() : Size<int>{0, 0};
	const float map_w = static_cast<float>(ts * map.w);
	const float map_h = static_cast<float>(ts * map.h);
	// A map smaller than the screen limits the view to the map's size.
	const float view_w = std::min(static_cast<float>(screen.w), map_w);
	const float view_h = std::min(static_cast<float>(screen.h), map_h);
	// shift is scroll_offset scaled by the view size, in pixels.
	const Point<float> shift{view_w * scroll_offset.x, view_h * scroll_offset.y};

	Point<int> tile;
	Point<float> sub;
	leader_centre(tile, sub, false);
	const Point<float> old_offset = area->get_centred_offset(tile, sub, true) - shift;

	velk::Map_Entity *leader = get_player(0);
	// The next area is placed from its first entry position, centred on the leader the same way as
	// in the old area.
	Point<int> next_tile = next_positions.empty() ? Point<int>{0, 0} : next_positions.front();
	Point<float> next_sub{0, 0};
	if (leader) {
		const Size<int> size = leader->get_size();
		velk::add_tiles(next_tile, next_sub, {size.w / 2.0f, 1.0f - size.h / 2.0f});
	}
	const Point<float> centred_next = next_area->get_centred_offset(next_tile, next_sub, true);
	Point<float> new_offset;
	// With a non-negative step, the new map follows one view width or height beyond the old one,
	// less the part already scrolled. Otherwise the old offset is first corrected for a small
	// map's centring, and the new map is placed before the old one.
	if (scroll_step.x >= 0 && scroll_step.y >= 0) {
		const Point<float> d =
		    scroll_step.x != 0 ? Point<float>{view_w - shift.x, 0} : Point<float>{0, view_h - shift.y};
		new_offset = centred_next + d;
	} else {
		Point<float> c = old_offset;
		if (screen.w > map_w) {
			c.x -= (screen.w - map_w) / 2;
		}
		if (screen.h > map_h) {
			c.y -= (screen.h - map_h) / 2;
		}
		const Point<float> d =
		    scroll_step.x != 0 ? Point<float>{view_w - c.x, 0} : Point<float>{0, view_h - c.y};
		new_offset = centred_next - d;
	}

	// The lower layers of both maps come first, then the party, then the upper layers, so the
	// party walks between them.
	for (velk::Area::Layer_Spec spec : {velk::Area::LAYERS_LOWER, velk::Area::LAYERS_UPPER}) {
		area->draw(old_offset, spec);
		next_area->draw(new_offset, spec);
		if (spec == velk::Area::LAYERS_LOWER) {
			// The party walks one tile further while the maps slide, between their layers.
			std::vector<velk::Map_Entity *> party;
			for (velk::Map_Entity *member : players) {
				if (member) {
					party.push_back(member);
				}
			}
			// Sorting by y draws the lower party member last, on top.
			std::sort(party.begin(), party.end(), velk::entity_y_compare);
			const Point<float> slide{scroll_offset.x * ts, scroll_offset.y * ts};
			for (velk::Map_Entity *member : party) {
				member->draw(old_offset + slide);
			}
		}
	}
	if (dust_image) {
		// The dust of both maps goes out in one batch. draw_dust itself draws nothing unless the
		// current area is a desert.
		dust_image->start_batch();
		draw_dust(old_offset);
		draw_dust(new_offset);
		dust_image->end_batch();
	}
}

void Ferrowyn_Area_Game::draw_playing()
{
	if (use_camera) {
		area->draw(camera, velk::Area::LAYERS_ALL);
	} else {
		area->draw(velk::Area::LAYERS_ALL);
	}
	if (dust_image) {
		Point<int> tile;
		Point<float> sub;
		// The leader's step offset is included here, so the dust follows the map smoothly while
		// walking.
		leader_centre(tile, sub, true);
		dust_image->start_batch();
		draw_dust(area->get_centred_offset(tile, sub, true));
		dust_image->end_batch();
	}
	// The engine's own drawing comes after the area. The pause bands and the game-over fade go
	// last, over everything.
	velk::Game::draw();
	draw_pause_bands();
	draw_gameover_fade();
}

void Ferrowyn_Area_Game::draw_pause_bands()
{
	const velk::Ticks now = velk::Globals::get_ticks();
	const float delay = static_cast<float>(pause_delay);
	float t = -1.0f;
	if (pausing) {
		// t rises from 0 to 1 over pause_delay after a pause starts, and falls from 1 to 0 over
		// the same time after it ends. Squaring it eases the gradient in; for example, 250 ms into
		// a 500 ms delay gives 0.5, squared to 0.25.
		t = std::min(static_cast<float>(now - pause_start), delay) / delay;
	} else if (pause_end > 0 && now >= pause_end && now - pause_end <= pause_delay) {
		t = 1.0f - (now - pause_end) / delay;
	}
	if (t < 0.0f) {
		return;
	}
	const Size<int> screen = tav::sprock::screen_size;
	SDL_Color *corners = start_bander(num_bands(screen.h), tav::sprock::palette[pause_band_top],
	                                  tav::sprock::palette[pause_band_bottom], t * t);
	tav::gfx::draw_filled_rectangle(corners, {0.0f, 0.0f}, Size<float>(screen));
	end_bander();
}

void Ferrowyn_Area_Game::draw_gameover_fade()
{
	if (!gameover || !velk::globals) {
		return;
	}
	const velk::Globals &g = *velk::globals;
	const velk::Ticks now = velk::Globals::get_ticks();
	const velk::Ticks end = gameover_time + g.gameover_delay;
	const float remaining = now >= end ? 0.0f : static_cast<float>(end - now);
	const float fade = static_cast<float>(g.gameover_fade_time);
	// The fade plays only in the last gameover_fade_time ticks before gameover_time +
	// gameover_delay. A zero fade time skips it, which avoids dividing by zero.
	if (fade <= 0.0f || remaining > fade) {
		return;
	}
	const float f = 1.0f - remaining / fade;
	// For example, a 1000-tick fade with 500 left gives f 0.5 and t 0.25, so every channel, alpha
	// included, is scaled to a quarter.
	const float t = f * f;
	SDL_Color c = g.gameover_fade_colour;
	c.r = static_cast<Uint8>(c.r * t);
	c.g = static_cast<Uint8>(c.g * t);
	c.b = static_cast<Uint8>(c.b * t);
	c.a = static_cast<Uint8>(c.a * t);
	fill_screen(c);
}

void Ferrowyn_Area_Game::draw_area_fade()
{
	const velk::Ticks now = velk::Globals::get_ticks();
	const int total = fade_time;
	const int half = total / 2;
	// A fade shorter than 2 ticks has no half to divide by and is not drawn.
	if (half <= 0) {
		return;
	}
	// Elapsed time is capped at the total, so f ends at 0 once the fade is over.
	const float elapsed = static_cast<float>(std::min<velk::Ticks>(now - fade_start, total));
	// f rises from 0 to 1 over the first half and falls back over the second. For example, with a
	// total of 1000, both 250 and 750 give 0.5, and 500 gives the full colour.
	float f = elapsed < half ? elapsed / (total / 2.0f) : 1.0f - (elapsed - half) / (total / 2.0f);
	f = std::clamp(f, 0.0f, 1.0f);
	SDL_Color c = next_fadeout_colour;
	c.r = static_cast<Uint8>(c.r * f);
	c.g = static_cast<Uint8>(c.g * f);
	c.b = static_cast<Uint8>(c.b * f);
	// At the peak the alpha is exactly 255, so the screen is fully covered at the switch.
	c.a = f >= 1.0f ? 255 : static_cast<Uint8>(f * 255);
	fill_screen(c);
}

void Ferrowyn_Area_Game::draw_fore()
{
	// The foreground layer is hidden both while pausing and while paused.
	if (pausing || paused) {
		return;
	}
	velk::Area_Game::draw_fore();
}

void Ferrowyn_Area_Game::draw_dust(Point<float> offset)
{
	if (paused || !area || !dust_image || !is_desert_area_name(area->get_name())) {
		return;
	}
	const Size<int> screen = tav::sprock::screen_size;
	const float w = static_cast<float>(dust_image->size.w);
	const float h = static_cast<float>(dust_image->size.h);
	for (const Dust_Particle &mote : dust) {
		const float px = mote.x + offset.x;
		// Each mote bobs ±10 pixels over a period of field / divisor, set by its x, and the same
		// angle turns the sprite. For example, with a field of 320, a divisor of 2 and x 40, the
		// period is 160 and a is π/2, so the mote is 10 pixels lower and turned a quarter turn.
		const int period = dust_field() / mote.wave_divisor;
		const float a = 2.0f * pi * (static_cast<int>(mote.x) % period) / period;
		const float py = mote.y + 10.0f * std::sin(a) + offset.y;
		// Motes are skipped once their centre is more than half the image outside the screen.
		if (px < -w / 2 || py < -h / 2 || px > screen.w + w / 2 || py > screen.h + h / 2) {
			continue;
		}
		// The sprite is rotated about its own centre.
		dust_image->draw_rotated({w / 2, h / 2}, {px, py}, a, 0);
	}
}
