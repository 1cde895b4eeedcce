// The mountain pass north of the castle ("mountains1") and the caves of the summit
// ("mountains2").
//
// The pass is drawn before a parallax sky whose clouds drift left and cast their shadows on the
// map (never on the sky). Its raised shelf is the upper level: the party climbs its stair from
// the pass, or comes out of the caves' upper mouth onto it, and is then drawn on the shelf's
// layer with the stair's foot closed behind it. On the shelf Gayan waits: the leader's step from
// the stair onto the row before him starts his scene and the final battle (a lost one is fought
// again from that step). When he is beaten the party's ending plays (world/gayan_aftermath.h) and
// the pass's script rolls the credits (world/regions/credits.h) and quits to the title.
//
// In the caves, saving is allowed in the altar hall, where the revive spots stand; at the altar
// the party gives up the two vampire pendants and learns "vFire". The places come from each
// area's table (assets/world/<area>.area).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "sprock/geometry.h"
#include "velk/clock.h"
#include "world/area_hooks.h"
#include "world/regions/credits.h"

namespace tav::gfx {
class Image;
class Shader;
} // namespace tav::gfx

namespace mountains {

constexpr int milestone_altar = 33;		   // the pendants given up at the altar, vFire learned
constexpr int milestone_gayan = 37;		   // the leader reached Gayan's row: his scene began
constexpr int milestone_gayan_follower = 39; // the second member was sent to its place in it
// Gayan's cry in his scenes on the map: its volume over the effects volume.
constexpr float gayan_cry_volume = 2.0f;
// The special objects the altar takes: the two "Vampire Pendant"s.
constexpr int pendant_first = 3;
constexpr int pendant_second = 4;
// The layer the party is drawn on while on the shelf.
constexpr int upper_layer = 2;

// One cloud: its centre in pixels of the sky picture (the first fifth of the list) or of the
// map (the rest), half the size of its picture, how far below the cloud its shadow falls, its
// speed leftwards in pixels a tick, and its shape.
struct Cloud {
	float x = 0;
	float y = 0;
	float half_width = 0;
	float half_height = 0;
	int ground_offset = 0;
	float speed = 0;
	int image = 0;
};

constexpr int num_cloud_shapes = 10;
constexpr int num_clouds = 125;

// The parallax position of the sky picture for the leader's pixel position (px, py) on a map
// map_width pixels wide with tiles tile_size pixels, on a screen of the given size: the sky's
// top-left corner in screen pixels.
tav::util::Point<float> sky_position(tav::util::Point<float> leader_pixels, int map_width, int tile_size,
	tav::util::Size<int> screen, tav::util::Size<int> sky);

} // namespace mountains

class Area_Hooks_Mountains1 : public Area_Hooks_Ferrowyn {
public:
	// The exits come from the table; the cloud shapes and the 125 clouds are made here.
	explicit Area_Hooks_Mountains1(velk::Area *area);
	~Area_Hooks_Mountains1() override;

	// The music, the pictures and the credits' lines; on a fresh area the chests and Gayan (on a
	// restored one Gayan again if he is missing).
	bool start(bool new_game, bool was_loaded, std::string saved) override;
	// Coming onto the shelf (out of the caves' upper mouth, or a lost battle's retry that starts
	// on the stair or up on the shelf) puts the party on the upper level; random battles only for
	// a party that did not come out onto the shelf. Then the autosave rule.
	void started() override;
	// The exits, then: the leader onto the stair climbs to the upper level; onto Gayan's row it
	// starts his scene (once, or again in a retry of the lost battle).
	bool on_tile(velk::Map_Entity *entity) override;
	// Keeps the save a lost battle with Gayan is retried from, with the way of the step.
	bool try_tile(velk::Map_Entity *entity, tav::util::Point<int> tile) override;
	void pre_draw(int layer, tav::util::Point<float> offset) override;
	void post_draw(int layer, tav::util::Point<float> offset) override;
	std::vector<int> get_pre_draw_layers() override;
	std::vector<int> get_post_draw_layers() override;
	void lost_device() override;
	void found_device() override;
	// Clouds drift; the credits move on.
	void run() override;
	bool battles_allowed_now() override;

	// The credits' fade to black begins now (game clock).
	void begin_credits(velk::Ticks now);
	const Credits_Roll &get_credits() const { return credits; }

	bool is_upper_level() const { return upper_level; }
	bool are_battles_switched_on() const { return battles_switched_on; }
	const std::vector<mountains::Cloud> &get_clouds() const { return clouds; }
	velk::Map_Entity *get_gayan() const { return gayan; }

private:
	void make_cloud(int index, mountains::Cloud &cloud);
	void create_cloud_images();
	void load_pictures();
	void add_gayan();
	// The stair's foot closes (and what the table opens opens); the party goes to the shelf's layer.
	void go_to_upper_level();
	void play_gayan_scene();
	void draw_sky(tav::util::Point<float> offset);
	void draw_cloud_shadows(tav::util::Point<float> offset);

	std::unique_ptr<tav::gfx::Image> sky;
	std::unique_ptr<tav::gfx::Image> logo;
	std::unique_ptr<tav::gfx::Image> side_gradient;
	std::unique_ptr<tav::gfx::Image> top_bottom_gradient;
	// Shapes 0-9 at double size, then the same shapes at triple size for the shadows.
	std::array<std::unique_ptr<tav::gfx::Image>, 2 * mountains::num_cloud_shapes> cloud_images;
	std::vector<tav::util::Size<int>> cloud_sizes;
	std::vector<mountains::Cloud> clouds;
	tav::gfx::Shader *saved_shader = nullptr;
	bool depth_pass = false; // the map is being drawn through the alpha test since pre_draw

	Credits_Roll credits;
	std::vector<std::string> credits_lines;
	float credits_music_volume = 1.0f;

	bool battles_switched_on = true;
	bool retrying = false; // the area began as a lost boss battle's retry
	bool upper_level = false;
	velk::Map_Entity *gayan = nullptr;
};

class Area_Hooks_Mountains2 : public Area_Hooks_Ferrowyn {
public:
	explicit Area_Hooks_Mountains2(velk::Area *area);

	// The music and the darkness (in the ink of the window boxes); on a fresh area the six
	// revive spots and the two chests.
	bool start(bool new_game, bool was_loaded, std::string saved) override;
	// The exits, then the altar: the leader's first step onto its step.
	bool on_tile(velk::Map_Entity *entity) override;
	// The darkness drifts.
	void run() override;
	// The darkness over the map.
	void post_draw(int layer, tav::util::Point<float> offset) override;
	std::vector<int> get_post_draw_layers() override;
	// Only in the altar hall.
	bool can_save() override;

private:
	void play_altar_scene(velk::Map_Entity *leader, velk::Map_Entity *follower);
};

// The altar scene's callback: the two pendants appear over their places.
void add_pendants(void *data);
