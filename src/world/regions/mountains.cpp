// The mountain pass and the caves of the summit.
#include "world/regions/mountains.h"

#include <algorithm>

#include "battle/boss_encounters.h"
#include "battle/transitions.h"
#include "core/dialogue_step.h"
#include "core/globals.h"
#include "core/instance.h"
#include "core/items.h"
#include "core/maths.h"
#include "core/optional_resource.h"
#include "core/story/area_script.h"
#include "core/story/revive_spot.h"
#include "sprock/error.h"
#include "sprock/gfx.h"
#include "sprock/image.h"
#include "sprock/mt19937ar.h"
#include "sprock/mml.h"
#include "sprock/primitives.h"
#include "sprock/sample.h"
#include "sprock/shader.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "sprock/tilemap.h"
#include "sprock/util.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/check_positions_step.h"
#include "velk/delay_step.h"
#include "velk/game.h"
#include "velk/general.h"
#include "velk/generic_immediate_callback_step.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/inventory.h"
#include "velk/map_entity.h"
#include "velk/omnipresent.h"
#include "velk/pause_presses_step.h"
#include "velk/play_animation_step.h"
#include "velk/play_sound_step.h"
#include "velk/save.h"
#include "velk/set_direction_step.h"
#include "velk/set_solid_step.h"
#include "velk/system.h"
#include "velk/task.h"
#include "velk/wait_step.h"
#include "world/scene_walk_step.h"
#include "world/script_kit.h"

using tav::util::Point;
using tav::util::Size;

namespace {

using script_kit::speech;
using script_kit::make_object;
using script_kit::add_chest;
using script_kit::move_direction;

// Texts.
constexpr int text_gayan_scene[] = {1657, 1658, 1659, 1660, 1661, 1662};
// The altar scene's three spoken lines, in the order Brann, Wren, Brann (see play_altar_scene).
constexpr int text_altar[] = {1702, 1703, 1704};
// The two notices shown one after the other once the pendants have appeared and the level-up sound
// has played.
constexpr int text_vfire_notices[] = {1705, 1706};
// Brann's line after the notices, before the follower rejoins the leader.
constexpr int text_altar_after = 1707;

// Chests: (type, id, quantity).
constexpr int jade_armour = 6;
// Weapon id for the caves' first chest. jade_armour above is used by a chest in both areas.
constexpr int flame_sword = 11;

// The sky's vertical parallax runs over this many tiles of the map.
constexpr int sky_parallax_rows = 23;
// The pause before the altar's pendants appear and the one while the members part.
constexpr int pendants_pause_ms = 2500;
// Besides pausing the leader, the parting delay is the step the follower's Wait_Step is
// monitoring, so the follower's walk to its pendant starts when this pause ends.
constexpr int parting_pause_ms = 1000;
// The caves' darkness: its two images' seeds and its palette colour (the window boxes' ink).
constexpr int caves_seeds[2] = {1, 2};
// Index into tav::sprock::palette for the colour passed to make_darkness.
constexpr int caves_ink = 24;

// Returns the party member at index (0 is the leader, 1 the follower), or null when there are no
// globals or no area game. Every caller here checks the result.
velk::Map_Entity *player(int index)
{
	velk::Area_Game *game = velk::globals ? velk::globals->area_game : nullptr;
	return game ? game->get_player(index) : nullptr;
}

// compare clamps the count to the text's length, so a text shorter than the prefix compares
// unequal instead of reading past its end; "upper_closed2" matches "upper_closed".
bool starts_with(const std::string &text, const std::string &prefix)
{
	return text.compare(0, prefix.size(), prefix) == 0;
}

// Scales every channel of black, alpha included, by a quarter; for an opaque black of alpha 255
// the shadow tint has alpha 63 (63.75 truncated), so shadows darken what lies under them without
// hiding it.
SDL_Color shadow_colour()
{
	const SDL_Color b = tav::sprock::black;
	return SDL_Color{static_cast<Uint8>(b.r * 0.25f), static_cast<Uint8>(b.g * 0.25f),
		static_cast<Uint8>(b.b * 0.25f), static_cast<Uint8>(b.a * 0.25f)};
}

// Whether a rectangle of half size (hw, hh) around (cx, cy) shows on the screen at all.
bool on_screen(float cx, float cy, float hw, float hh, Size<int> screen)
{
	// Bounds are inclusive: on a 320-pixel-wide screen with hw 20, a centre x from -20 to 340
	// counts as showing, so a picture touching an edge is still drawn.
	return !(cx < -hw || cx > screen.w + hw || cy < -hh || cy > screen.h + hh);
}

} // namespace

namespace mountains {

// Each axis gets a fraction from 0 to 1 of how far the leader has moved, and the sky shifts by
// that share of its surplus. For example, with a 320x180 screen, a 640x360 sky, 16-pixel tiles and
// a 1216-pixel map, across is 880; a leader at x 600 gives (600-160)/880 = 0.5 and a sky x of
// -160. Down is 23*16+90 = 458; a leader at y 319 gives 0.5 and a sky y of -135.
Point<float> sky_position(Point<float> leader_pixels, int map_width, int tile_size, Size<int> screen, Size<int> sky)
{
	// A map no wider than a screen plus a tile gives zero or less, and the sky then stays at its
	// left edge instead of dividing by zero.
	const float across = static_cast<float>(map_width - tile_size - screen.w);
	const float down = static_cast<float>(sky_parallax_rows * tile_size) + screen.h / 2.0f;
	const float fx = across > 0 ? std::clamp((leader_pixels.x - screen.w / 2.0f) / across, 0.0f, 1.0f) : 0.0f;
	const float fy = down > 0 ? std::clamp((leader_pixels.y - screen.h / 2.0f) / down, 0.0f, 1.0f) : 0.0f;
	// At the far end (fy 1) the sky's bottom edge sits at the screen's middle, since its top is at
	// -(sky.h - screen.h/2).
	return {(screen.w - sky.w) * fx, -(sky.h - screen.h / 2.0f) * fy};
}

} // namespace mountains

// ---- the pass ----

Area_Hooks_Mountains1::Area_Hooks_Mountains1(velk::Area *area) : Area_Hooks_Ferrowyn(area)
{
	watch(&gayan);
	// Each shape gets a height drawn from 8 to 16 and a width from 1.5 to 2 times that height; a
	// height of 10 gives a width from 15 to 20.
	for (int i = 0; i < mountains::num_cloud_shapes; i++) {
		const int height = tav::util::rand(8, 16);
		const int width = tav::util::rand(static_cast<int>(height * 1.5f), static_cast<int>(height * 2.0f));
		cloud_sizes.push_back({width, height});
	}
	// The clouds must come after the shapes, because make_cloud reads cloud_sizes for the shape it
	// picks.
	for (int i = 0; i < mountains::num_clouds; i++) {
		mountains::Cloud cloud;
		make_cloud(i, cloud);
		clouds.push_back(cloud);
	}
}

Area_Hooks_Mountains1::~Area_Hooks_Mountains1() = default;

// The first num_clouds/5 clouds (25 of 125) live in the sky picture's pixels; the rest live in the
// map's. In both cases x runs from 1.5 half-widths past the left edge to 1.5 past the right, which
// is the triple-size shadow's half width, so a cloud can begin just off either side.
void Area_Hooks_Mountains1::make_cloud(int index, mountains::Cloud &cloud)
{
	cloud.image = tav::util::rand(0, mountains::num_cloud_shapes - 1);
	const Size<int> base = cloud_sizes[static_cast<size_t>(cloud.image)];
	// The double-size picture's half is the shape's base size.
	cloud.half_width = static_cast<float>(base.w);
	cloud.half_height = static_cast<float>(base.h);
	if (index < mountains::num_clouds / 5) {
		// The sky's size is known once its picture is loaded; until then a screen's worth.
		const Size<int> sky_size = sky ? sky->size : Size<int>{tav::sprock::screen_size.w * 2, tav::sprock::screen_size.h * 2};
		// Example: a 640-pixel sky and a half width of 15 give rand(0, 685) - 22.5, so x ranges
		// from -22.5 to 662.5.
		cloud.x = tav::util::rand(0, sky_size.w + static_cast<int>(3 * cloud.half_width)) - 1.5f * cloud.half_width;
		// Sky clouds keep to the sky's top third, and their shadows fall half the sky's height
		// below them.
		cloud.y = static_cast<float>(tav::util::rand(0, sky_size.h / 3));
		cloud.ground_offset = sky_size.h / 2;
	}
	else {
		tav::gfx::Tilemap *map = area ? area->get_tilemap() : nullptr;
		// With no tilemap, a map of 38 by 54 tiles is assumed for placing clouds.
		const Size<int> tiles = map ? map->get_size() : Size<int>{38, 54};
		const int w = tav::sprock::tile_size * tiles.w;
		const int h = tav::sprock::tile_size * tiles.h;
		cloud.x = tav::util::rand(0, static_cast<int>(w + 3 * cloud.half_width)) - 1.5f * cloud.half_width;
		// Map clouds keep to the map's top two thirds. They are drawn only as shadows
		// (draw_cloud_shadows), so their shadow sits at the cloud itself.
		cloud.y = static_cast<float>(tav::util::rand(0, 2 * h / 3));
		cloud.ground_offset = 0;
	}
	cloud.speed = 0.1f + 0.1f * unit_draw();
}

// Each picture is loaded only while it is still null, so calling this on every start retries just
// the missing ones. load_optional can leave any of them null, and every use checks before drawing.
void Area_Hooks_Mountains1::load_pictures()
{
	if (!sky) {
		sky = load_optional<tav::gfx::Image>("picture", "misc/mountains_bg.tga");
		if (sky) {
			// The sky clouds were placed before the sky's size was known.
			for (int i = 0; i < mountains::num_clouds / 5; i++) {
				make_cloud(i, clouds[static_cast<size_t>(i)]);
			}
		}
	}
	if (!logo) {
		logo = load_optional<tav::gfx::Image>("picture", "misc/tavrosk_logo.tga");
	}
	if (!side_gradient) {
		side_gradient = load_optional<tav::gfx::Image>("picture", "misc/credits_gradient.tga");
	}
	if (!top_bottom_gradient) {
		top_bottom_gradient =
			load_optional<tav::gfx::Image>("picture", "misc/credits_gradient_top_bottom.tga");
	}
}

// For each shape this draws a white filled ellipse filling a double-size and a triple-size image,
// kept in slots k and num_cloud_shapes + k. A shape of 15x10 gives a 30x20 image in slot 3 and a
// 45x30 one in slot 13.
void Area_Hooks_Mountains1::create_cloud_images()
{
	for (int k = 0; k < mountains::num_cloud_shapes; k++) {
		const Size<int> base = cloud_sizes[static_cast<size_t>(k)];
		for (int times : {2, 3}) {
			auto image = std::make_unique<tav::gfx::Image>(Size<int>{base.w * times, base.h * times});
			tav::gfx::set_target_image(image.get());
			tav::gfx::clear(tav::sprock::transparent);
			const Size<int> s = image->size;
			tav::gfx::draw_filled_ellipse(tav::sprock::white, Point<float>(s.w / 2.0f, s.h / 2.0f), s.w / 2.0f,
				s.h / 2.0f);
			const int slot = times == 2 ? k : mountains::num_cloud_shapes + k;
			cloud_images[static_cast<size_t>(slot)] = std::move(image);
		}
	}
	// Without restoring the backbuffer, later drawing would go into the last cloud image made.
	tav::gfx::set_target_backbuffer();
}

// The base start runs first. retrying is read once here and holds for the whole visit, which keeps
// random battles off during a boss retry.
bool Area_Hooks_Mountains1::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Ferrowyn::start(new_game, was_loaded, saved);
	retrying = velk::globals && velk::globals->retrying_boss;
	load_pictures();
	credits_lines = credits::credits_lines();
	// A restored area already holds its chests, so only Gayan is looked up by name and added again
	// if he is not there.
	if (was_loaded) {
		gayan = area->find_entity("gayan");
		if (gayan == nullptr) {
			add_gayan();
		}
		return true;
	}
	// Chests are added only to a fresh area, so a restored game cannot refill them.
	add_chest(area, "chest1", place("chest1"), make_object(velk::OBJECT_ARMOUR, jade_armour, 1));
	add_chest(area, "chest2", place("chest2"), make_object(velk::OBJECT_ITEM, potion_omega_item, 5));
	add_chest(area, "chest3", place("chest3"), make_object(velk::OBJECT_ITEM, elixir_item, 3));
	add_gayan();
	return true;
}

void Area_Hooks_Mountains1::add_gayan()
{
	// Gayan is shown seated. His sprite's cry and sit animations are what play_gayan_scene plays.
	gayan = script_kit::add_character(area, "gayan", "gayan", place("gayan"));
	if (tav::gfx::Sprite *sprite = gayan->get_sprite()) {
		sprite->set_animation("sit");
	}
}

// The leader's starting tile decides the level. A missing leader is treated as standing at (-1,
// -1), and only a real shelf layer or a place match moves the party up.
void Area_Hooks_Mountains1::started()
{
	velk::Map_Entity *leader = player(0);
	const Point<int> at = leader ? leader->get_position() : Point<int>{-1, -1};
	const bool out_of_the_cave = at == place("cave_upper");
	// A retry's reload reads the map afresh: a party that starts on the stair or up on the shelf
	// must be up there again, or its walk to Gayan would find the shelf cut off.
	const bool on_the_shelf = at == place("stair_west") || at == place("stair_east") ||
							  (leader && leader->get_layer() == mountains::upper_layer);
	// go_to_upper_level must run before the base started(), so the party is already on the shelf's
	// layer and the stair's foot is closed when the base's own work runs.
	if (out_of_the_cave || on_the_shelf) {
		go_to_upper_level();
	}
	// Only a party that came out of the cave's upper mouth has random battles turned off;
	// battles_allowed_now also turns them off during a retry.
	battles_switched_on = !out_of_the_cave;
	Area_Hooks_Ferrowyn::started();
}

// Each table place whose name begins "upper_closed" is made solid and each beginning "upper_open"
// is made passable, across the whole rectangle the place covers. Calling this again sets the same
// tiles and layers, so the stair's repeated on_tile calls change nothing further.
void Area_Hooks_Mountains1::go_to_upper_level()
{
	tav::gfx::Tilemap *map = area ? area->get_tilemap() : nullptr;
	if (map) {
		for (const world::Area_Place &p : get_table().places) {
			if (starts_with(p.name, "upper_closed")) {
				map->set_solid(-1, p.position, p.size, true);
			}
			else if (starts_with(p.name, "upper_open")) {
				map->set_solid(-1, p.position, p.size, false);
			}
		}
	}
	// Only the leader and the follower are moved to the shelf's layer.
	for (int i = 0; i < 2; i++) {
		if (velk::Map_Entity *member = player(i)) {
			member->set_layer(mountains::upper_layer);
		}
	}
	upper_level = true;
}

bool Area_Hooks_Mountains1::battles_allowed_now()
{
	return battles_switched_on && !retrying;
}

// Called with the tile the entity is about to enter; it returns false in every case, so the step
// itself is never blocked. The retry save is kept only for the leader's first approach, before the
// milestone is set, and never during a retry, so a retry cannot overwrite it.
bool Area_Hooks_Mountains1::try_tile(velk::Map_Entity *entity, Point<int> tile)
{
	const bool onto_trigger = tile == place("trigger_west") || tile == place("trigger_east");
	if (entity == nullptr || entity != player(0) || !onto_trigger || milestone(mountains::milestone_gayan) ||
		velk::globals->retrying_boss) {
		return false;
	}
	// The lost battle is fought again from here: the game before this step, and its way.
	script_kit::keep_boss_retry_save(entity->get_position(), tile);
	return false;
}

// The base's exits take priority. Climbing the stair returns false, so the step is not treated as
// handled.
bool Area_Hooks_Mountains1::on_tile(velk::Map_Entity *entity)
{
	if (Area_Hooks_Ferrowyn::on_tile(entity)) {
		return true;
	}
	if (entity == nullptr || entity != player(0)) {
		return false;
	}
	const Point<int> at = entity->get_position();
	if (at == place("stair_west") || at == place("stair_east")) {
		go_to_upper_level();
		return false;
	}
	const bool on_trigger = at == place("trigger_west") || at == place("trigger_east");
	// Once begun, the scene comes again only when the lost battle is retried.
	if (on_trigger && (!milestone(mountains::milestone_gayan) || velk::globals->retrying_boss)) {
		play_gayan_scene();
		return true;
	}
	return false;
}

// Both milestones are set before the steps are queued, so a second step onto the trigger does not
// start the scene again. Following is stopped and presses are paused so that the scene's walks
// control both members.
void Area_Hooks_Mountains1::play_gayan_scene()
{
	set_milestone(mountains::milestone_gayan);
	set_milestone(mountains::milestone_gayan_follower);
	set_following(nullptr);
	velk::pause_presses(true, false);
	velk::Map_Entity *leader = player(0);
	velk::Map_Entity *follower = player(1);
	const std::vector<velk::Task *> tasks = add_area_scene(1);
	if (tasks.empty()) {
		return;
	}
	velk::Task *task = tasks[0];
	auto &steps = task->get_steps();

	// The second member walks to its place on its own: it may still be finishing a step, or
	// stand still, when the leader arrives.
	std::vector<velk::Map_Entity *> walkers{leader};
	// walkers and places are paired by index for Check_Positions_Step: the leader with
	// wren_before_gayan, the follower with brann_before_gayan.
	std::vector<Point<int>> places{place("wren_before_gayan")};
	if (follower) {
		// The follower's task starts with a 500 ms delay, then walks it to its place alongside the
		// leader's walk.
		velk::Task *second = add_scene_task(task);
		second->get_steps().push_back(new velk::Delay_Step(500, second));
		second->get_steps().push_back(new Scene_Walk_Step(follower, place("brann_before_gayan"), second));
		walkers.push_back(follower);
		places.push_back(place("brann_before_gayan"));
	}
	steps.push_back(new Scene_Walk_Step(leader, place("wren_before_gayan"), task));
	steps.push_back(new velk::Check_Positions_Step(walkers, places, true, task));

	Ferrowyn_Globals *g = game_globals();
	tav::gfx::Sprite *sprite = gayan ? gayan->get_sprite() : nullptr;
	// The lambda captures by reference and is used only while this function runs. It queues the
	// cry sound when that sample is loaded, then the cry and sit animations when Gayan has a
	// sprite.
	auto cry = [&] {
		if (g && g->sample_cry) {
			steps.push_back(new velk::Play_Sound_Step(g->sample_cry.get(), false, false,
				mountains::gayan_cry_volume, task));
		}
		if (sprite) {
			steps.push_back(new velk::Play_Animation_Step(sprite, "cry", task));
			steps.push_back(new velk::Play_Animation_Step(sprite, "sit", task));
		}
	};
	cry();
	steps.push_back(speech(text_wren, text_gayan_scene[0], velk::DIALOGUE_BOTTOM, task));
	cry();
	steps.push_back(speech(text_gayan, text_gayan_scene[1], velk::DIALOGUE_BOTTOM, task));
	steps.push_back(speech(text_brann, text_gayan_scene[2], velk::DIALOGUE_BOTTOM, task));
	cry();
	steps.push_back(speech(text_gayan, text_gayan_scene[3], velk::DIALOGUE_BOTTOM, task));
	steps.push_back(speech(text_wren, text_gayan_scene[4], velk::DIALOGUE_BOTTOM, task));
	cry();
	steps.push_back(speech(text_gayan, text_gayan_scene[5], velk::DIALOGUE_BOTTOM, task));
	// The battle is the scene's last step, after Gayan's final line.
	steps.push_back(new Start_Battle_Step(new Battle_Gayan(), task));
}

// ---- the sky, the clouds and their shadows ----

std::vector<int> Area_Hooks_Mountains1::get_pre_draw_layers()
{
	// Only layer 0 gets pre_draw, so the sky is drawn behind the whole map.
	return {0};
}

std::vector<int> Area_Hooks_Mountains1::get_post_draw_layers()
{
	// Layer 3 is where post_draw draws the cloud shadows, the fade and the credits.
	return {3};
}

// Each tick every cloud moves left by its speed. Once its centre passes 1.5 half-widths left of
// the edge, it reappears the same distance beyond the right edge of the sky (first fifth) or the
// map. For example, on 38 tiles of 16 pixels it reappears at 608 + 1.5 half-widths.
void Area_Hooks_Mountains1::run()
{
	tav::gfx::Tilemap *map = area ? area->get_tilemap() : nullptr;
	const Size<int> tiles = map ? map->get_size() : Size<int>{0, 0};
	const float map_w = static_cast<float>(tav::sprock::tile_size * tiles.w);
	const float sky_w = sky ? static_cast<float>(sky->size.w) : 0.0f;
	for (size_t i = 0; i < clouds.size(); i++) {
		mountains::Cloud &c = clouds[i];
		c.x -= c.speed;
		if (c.x < -1.5f * c.half_width) {
			c.x = (i < clouds.size() / 5 ? sky_w : map_w) + 1.5f * c.half_width;
		}
	}
	if (!credits.is_running()) {
		return;
	}
	// The callbacks are installed once, on the first tick the credits run.
	if (!credits.on_shown) {
		credits.on_shown = [this] {
			try {
				tav::audio::play_music("music/credits.mml");
			}
			catch (const tav::util::Error &e) {
				tav::util::errormsg("The credits music cannot be played: %s\n", e.error_message.c_str());
			}
			// The volume at the moment the credits show is the base the fade-out scales from.
			credits_music_volume = tav::sprock::music ? tav::sprock::music->get_master_volume() : 1.0f;
		};
		// When the credits end, the music stops, the achievement is reported and the omnipresent
		// game is told to quit.
		credits.on_end = [] {
			tav::audio::stop_music();
			report_achievement(credits::achievement_credits_ended);
			if (velk::globals->omnipresent_game) {
				velk::globals->omnipresent_game->set_hide_red_triangle(false);
				velk::globals->omnipresent_game->set_quit_game(true);
			}
		};
	}
	const velk::Ticks now = velk::Globals::get_ticks();
	credits.tick(now, tav::sprock::screen_size.h, credits_line_height());
	const Credits_Roll::Phase phase = credits.get_phase();
	// While fading out, the music's volume is the credits' share times the volume kept at the
	// start; a share of 0.5 with a kept volume of 0.8 gives 0.4.
	if ((phase == Credits_Roll::Phase::fading_out) && tav::sprock::music) {
		tav::sprock::music->set_master_volume(credits.get_music_share(now) * credits_music_volume);
	}
}

void Area_Hooks_Mountains1::begin_credits(velk::Ticks now)
{
	credits.begin(now);
}

// The offset is unused: the sky follows the leader's pixel position instead. The leader's tile
// plus its offset is scaled by the tile size to get that position.
void Area_Hooks_Mountains1::draw_sky(Point<float>)
{
	const Size<int> screen = tav::sprock::screen_size;
	velk::Map_Entity *leader = player(0);
	tav::gfx::Tilemap *map = area ? area->get_tilemap() : nullptr;
	if (!sky || !leader || !map) {
		return;
	}
	const int ts = tav::sprock::tile_size;
	const Point<float> leader_pixels((leader->get_position().x + leader->get_offset().x) * ts,
		(leader->get_position().y + leader->get_offset().y) * ts);
	const Point<float> at =
		mountains::sky_position(leader_pixels, map->get_size().w * ts, ts, screen, sky->size);
	sky->draw(at);
	const SDL_Color shadow = shadow_colour();
	const size_t sky_clouds = clouds.size() / 5;
	// All shadows are drawn before any cloud, so no cloud is covered by another cloud's shadow.
	for (size_t i = 0; i < sky_clouds; i++) {
		const mountains::Cloud &c = clouds[i];
		// Shadows use the triple-size image of the cloud's shape; the clouds themselves use the
		// double-size one.
		const size_t slot = static_cast<size_t>(mountains::num_cloud_shapes + c.image);
		tav::gfx::Image *image = cloud_images[slot].get();
		const float cx = at.x + c.x;
		const float cy = at.y + c.y + c.ground_offset;
		if (image && on_screen(cx, cy, 1.5f * c.half_width, 1.5f * c.half_height, screen)) {
			image->draw_tinted(shadow, Point<float>(cx - 1.5f * c.half_width, cy - 1.5f * c.half_height));
		}
	}
	for (size_t i = 0; i < sky_clouds; i++) {
		const mountains::Cloud &c = clouds[i];
		tav::gfx::Image *image = cloud_images[static_cast<size_t>(c.image)].get();
		const float cx = at.x + c.x;
		const float cy = at.y + c.y;
		if (image && on_screen(cx, cy, c.half_width, c.half_height, screen)) {
			image->draw(Point<float>(cx - c.half_width, cy - c.half_height));
		}
	}
}

// Cloud images are made here, on the first draw and again after lost_device, because slot 0 is
// empty whenever the set is missing.
void Area_Hooks_Mountains1::pre_draw(int layer, Point<float> offset)
{
	if (layer != 0 || credits.is_shown()) {
		return;
	}
	if (!cloud_images[0]) {
		create_cloud_images();
	}
	draw_sky(offset);
	// The map's layers leave their depth where they draw (transparent pixels are discarded by
	// the alpha test); the sky keeps the cleared depth, so shadows can fall on the map only.
	Ferrowyn_Globals *g = game_globals();
	// Without the alpha test shader, depth_pass stays false and post_draw draws no map shadows at
	// all.
	depth_pass = g != nullptr && g->alpha_test_shader != nullptr;
	if (!depth_pass) {
		return;
	}
	// pre_draw leaves this shader and its depth state set for the map's layers; post_draw restores
	// the saved shader and turns the depth state back off.
	saved_shader = tav::sprock::current_shader;
	tav::sprock::current_shader = g->alpha_test_shader.get();
	g->alpha_test_shader->use();
	tav::gfx::set_default_projection(tav::sprock::real_screen_size, tav::sprock::screen_offset, tav::sprock::scale);
	tav::gfx::update_projection();
	tav::gfx::enable_depth_write(true);
	tav::gfx::enable_depth_test(true);
	tav::gfx::clear_depth_buffer(1.0f);
	tav::gfx::set_depth_mode(tav::gfx::COMPARE_ALWAYS);
}

// Only map clouds (from index clouds.size()/5 on) are drawn here, tinted at the shadow colour, at
// their map position moved by the map's offset.
void Area_Hooks_Mountains1::draw_cloud_shadows(Point<float> offset)
{
	const Size<int> screen = tav::sprock::screen_size;
	const SDL_Color shadow = shadow_colour();
	for (size_t i = clouds.size() / 5; i < clouds.size(); i++) {
		const mountains::Cloud &c = clouds[i];
		const size_t slot = static_cast<size_t>(mountains::num_cloud_shapes + c.image);
		tav::gfx::Image *image = cloud_images[slot].get();
		const float cx = c.x + offset.x;
		const float cy = c.y + offset.y;
		if (image && on_screen(cx, cy, 1.5f * c.half_width, 1.5f * c.half_height, screen)) {
			image->draw_tinted(shadow, Point<float>(cx - 1.5f * c.half_width, cy - 1.5f * c.half_height));
		}
	}
}

// While the credits show, pre_draw set up no depth pass, so the credits are drawn on their own and
// the rest is skipped.
void Area_Hooks_Mountains1::post_draw(int layer, Point<float> offset)
{
	if (layer != 3) {
		return;
	}
	const velk::Ticks now = velk::Globals::get_ticks();
	if (credits.is_shown()) {
		draw_credits(credits, credits_lines, now, logo.get(), side_gradient.get(), top_bottom_gradient.get());
		return;
	}
	// With depth writes off and the compare set to equal, each shadow pixel lands only where its
	// depth matches what the map left. The compare goes back to less-or-equal and the flag is
	// cleared, so this restore runs once per frame.
	if (depth_pass) {
		tav::gfx::enable_depth_write(false);
		tav::gfx::set_depth_mode(tav::gfx::COMPARE_EQUAL);
		tav::sprock::current_shader = saved_shader ? saved_shader : tav::sprock::default_shader;
		if (tav::sprock::current_shader) {
			tav::sprock::current_shader->use();
		}
		tav::gfx::set_default_projection(tav::sprock::real_screen_size, tav::sprock::screen_offset,
			tav::sprock::scale);
		tav::gfx::update_projection();
		draw_cloud_shadows(offset);
		tav::gfx::enable_depth_test(false);
		tav::gfx::set_depth_mode(tav::gfx::COMPARE_LESSEQUAL);
		depth_pass = false;
	}
	// get_black scales every channel of black, alpha included; a value of 0.5 over opaque black
	// gives alpha 127.
	const float black = credits.get_black(now);
	if (credits.is_running() && black > 0.0f) {
		const SDL_Color b = tav::sprock::black;
		const SDL_Color fade{static_cast<Uint8>(b.r * black), static_cast<Uint8>(b.g * black),
			static_cast<Uint8>(b.b * black), static_cast<Uint8>(b.a * black)};
		const Size<int> screen = tav::sprock::screen_size;
		tav::gfx::draw_filled_rectangle(fade, Point<float>(0, 0),
			Size<float>(static_cast<float>(screen.w), static_cast<float>(screen.h)));
	}
}

// The images are dropped with the device. found_device rebuilds them, as does pre_draw when slot 0
// is empty.
void Area_Hooks_Mountains1::lost_device()
{
	Area_Hooks_Ferrowyn::lost_device();
	for (auto &image : cloud_images) {
		image.reset();
	}
}

void Area_Hooks_Mountains1::found_device()
{
	create_cloud_images();
}

// ---- the caves of the summit ----

Area_Hooks_Mountains2::Area_Hooks_Mountains2(velk::Area *area) : Area_Hooks_Ferrowyn(area) {}

// The darkness is made on every start, restored or fresh. The revive spots and chests are added
// only to a fresh area.
bool Area_Hooks_Mountains2::start(bool new_game, bool was_loaded, std::string saved)
{
	Area_Hooks_Ferrowyn::start(new_game, was_loaded, saved);
	make_darkness(caves_seeds[0], caves_seeds[1], tav::sprock::palette[caves_ink]);
	if (was_loaded) {
		return true;
	}
	// Revive spots go at the places named "revive1" to "revive6".
	for (int i = 1; i <= 6; i++) {
		script_kit::add_revive(area, place("revive" + std::to_string(i)));
	}
	add_chest(area, "chest1", place("chest1"), make_object(velk::OBJECT_WEAPON, flame_sword, 1));
	add_chest(area, "chest2", place("chest2"), make_object(velk::OBJECT_ARMOUR, jade_armour, 1));
	return true;
}

void Area_Hooks_Mountains2::run()
{
	Area_Hooks_Ferrowyn::run();
	drift_darkness();
}

std::vector<int> Area_Hooks_Mountains2::get_post_draw_layers()
{
	std::vector<int> layers = Area_Hooks_Ferrowyn::get_post_draw_layers();
	layers.push_back(3);
	return layers;
}

// The base draws its layers first; the darkness then goes over layer 3 at strength 1.0.
void Area_Hooks_Mountains2::post_draw(int layer, Point<float> offset)
{
	Area_Hooks_Ferrowyn::post_draw(layer, offset);
	if (layer == 3) {
		draw_darkness(offset, 1.0f);
	}
}

// Without a leader, saving is refused.
bool Area_Hooks_Mountains2::can_save()
{
	velk::Map_Entity *leader = player(0);
	return leader != nullptr && in_place("hall", leader->get_position());
}

// The base's exits come first. The milestone is set before anything else, so the altar scene plays
// only once.
bool Area_Hooks_Mountains2::on_tile(velk::Map_Entity *entity)
{
	if (Area_Hooks_Ferrowyn::on_tile(entity)) {
		return true;
	}
	velk::Map_Entity *leader = player(0);
	if (entity == nullptr || entity != leader || entity->get_position() != place("altar_step") ||
		milestone(mountains::milestone_altar)) {
		return false;
	}
	set_milestone(mountains::milestone_altar);
	// With no saved game the pendants stay held; each pendant is removed only if find returns a
	// slot.
	if (velk::Globals::Instance *saved = saved_game()) {
		// Only a pendant that is held is taken.
		for (int pendant : {mountains::pendant_first, mountains::pendant_second}) {
			const int slot = saved->inventory.find(make_object(velk::OBJECT_SPECIAL, pendant, 1));
			if (slot >= 0) {
				saved->inventory.remove(slot, 1);
			}
		}
	}
	velk::Map_Entity *follower = player(1);
	// Both members stop being solid so the scene's walks can pass through each other;
	// Set_Solid_Step restores them at the scene's end.
	for (velk::Map_Entity *member : {leader, follower}) {
		if (member) {
			member->set_solid(false);
		}
	}
	set_following(nullptr);
	if (Ferrowyn_Globals *g = game_globals()) {
		if (Ferrowyn_Globals::Instance *game = g->game_instance()) {
			// vFire is added when the step is taken, before any step of the scene runs.
			game->add_vampire("vFire", false);
		}
	}
	play_altar_scene(leader, follower);
	return true;
}

// The first task walks the leader apart, runs the lines, waits for the parting, and then walks the
// leader to its pendant. It then queues the sound, the pendants, the notices and the restoring of
// following, solidity and presses.
void Area_Hooks_Mountains2::play_altar_scene(velk::Map_Entity *leader, velk::Map_Entity *follower)
{
	velk::Area_Game *game = velk::globals ? velk::globals->area_game : nullptr;
	if (game == nullptr) {
		return;
	}
	const std::vector<velk::Task *> tasks = add_area_scene(1);
	velk::Task *first = tasks[0];
	auto &steps = first->get_steps();
	auto line = [&](int who, int text) {
		steps.push_back(speech(who, text, velk::DIALOGUE_BOTTOM, first));
	};
	auto pendant_notice = [&](int text) {
		steps.push_back(
			script_kit::notice(text, velk::DIALOGUE_BOTTOM, first));
	};
	// Presses are paused as the first step and unpaused as the last.
	steps.push_back(new velk::Pause_Presses_Step(true, false, first));
	steps.push_back(new Scene_Walk_Step(leader, place("wren_apart"), first));
	steps.push_back(new velk::Set_Direction_Step(leader, velk::DIRECTION_NORTH, true, false, first));
	std::vector<velk::Map_Entity *> members{leader};
	std::vector<Point<int>> places{place("wren_apart")};
	if (follower) {
		members.push_back(follower);
		places.push_back(place("brann_apart"));
	}
	steps.push_back(new velk::Check_Positions_Step(members, places, true, first));
	line(text_brann, text_altar[0]);
	line(text_wren, text_altar[1]);
	line(text_brann, text_altar[2]);
	steps.push_back(new velk::Set_Direction_Step(leader, velk::DIRECTION_EAST, true, false, first));
	if (follower) {
		steps.push_back(new velk::Set_Direction_Step(follower, velk::DIRECTION_WEST, true, false, first));
	}
	// The parting delay is kept so the follower's Wait_Step can be attached to it as a monitor.
	auto *parting = new velk::Delay_Step(parting_pause_ms, first);
	steps.push_back(parting);
	steps.push_back(new Scene_Walk_Step(leader, place("wren_at_pendant"), first));
	Ferrowyn_Globals *g = game_globals();
	if (g && g->sfx_pendants) {
		steps.push_back(new velk::Play_Sound_Step(g->sfx_pendants.get(), false, false, 1.0f, first));
	}
	steps.push_back(new velk::Generic_Immediate_Callback_Step(add_pendants, nullptr, first));
	steps.push_back(new velk::Delay_Step(pendants_pause_ms, first));
	if (velk::globals->levelup_sound) {
		steps.push_back(new velk::Play_Sound_Step(velk::globals->levelup_sound.get(), false, false, 1.0f, first));
	}
	pendant_notice(text_vfire_notices[0]);
	pendant_notice(text_vfire_notices[1]);
	line(text_brann, text_altar_after);
	if (follower) {
		steps.push_back(new Scene_Walk_Step(follower, place("brann_beside_wren"), first));
	}
	// Any non-null data: the second member follows again.
	steps.push_back(new velk::Generic_Immediate_Callback_Step(set_following, this, first));
	steps.push_back(new velk::Set_Solid_Step(leader, true, first));
	if (follower) {
		steps.push_back(new velk::Set_Solid_Step(follower, true, first));
	}
	steps.push_back(new velk::Pause_Presses_Step(false, false, first));

	// The follower's task walks it apart to face north and then waits on the parting delay. It
	// then walks to its pendant while the leader walks to its own.
	if (follower) {
		velk::Task *second = add_scene_task(first);
		auto &more = second->get_steps();
		more.push_back(new Scene_Walk_Step(follower, place("brann_apart"), second));
		more.push_back(new velk::Set_Direction_Step(follower, velk::DIRECTION_NORTH, true, false, second));
		auto *wait = new velk::Wait_Step(second);
		parting->add_monitor(wait);
		more.push_back(wait);
		more.push_back(new Scene_Walk_Step(follower, place("brann_at_pendant"), second));
	}
}

// The pendants are added through whatever hooks the current area has, cast to Area_Hooks_Ferrowyn
// for place(). Without an area game, an area or such hooks, nothing is added.
void add_pendants(void *)
{
	velk::Area_Game *game = velk::globals ? velk::globals->area_game : nullptr;
	velk::Area *area = game ? game->get_current_area() : nullptr;
	auto *caves = area ? dynamic_cast<Area_Hooks_Ferrowyn *>(area->get_hooks()) : nullptr;
	if (caves == nullptr) {
		return;
	}
	const struct {
		const char *name;
		const char *place;
	} pendants[] = {{"pendant1", "pendant_west"}, {"pendant2", "pendant_east"}};
	for (const auto &p : pendants) {
		script_kit::add_character(area, p.name, "pendant", caves->place(p.place), velk::DIRECTION_NONE, 3);
	}
}
