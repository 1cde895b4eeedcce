// The vampire ability vBolt: six cloud puffs burst from where the storm god will stand, the god (the game's
// animated zeus model) fades in among a bank of turning clouds and plays his throw, and as the bolt leaves
// his hand the lightning of the spell Bolt strikes every target, the thunder rolling just before. 6000 ms in
// all.
//
// The spell table makes one vBolt_Step per target, each a Bolt_Step with its own bolt. Of the casts' steps
// alive together the first one built sets up the figure's animation and plays the two sounds; the last one
// built (when they start) owns the puffs, the clouds and the figure and draws them. The cloud picture is
// shared by every live step and goes with the last of them.
#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "battle/effects/lightning_effect.h"

namespace tav::gfx {
class Image;
class Model;
} // namespace tav::gfx

class vBolt_Step : public Bolt_Step {
public:
	// One puff of cloud bursting out where the figure stands, in virtual-screen pixels.
	struct Poof {
		tav::util::Point<float> position;
		tav::util::Point<float> velocity; // pixels per tick
		float scale = 0;
		float growth = 0; // scale added per tick
		float angle = 0;
		float spin = 0; // radians per tick
		int flags = 0;  // 1 horizontal, 2 vertical flip
		float brightness = 0;
	};

	// One cloud of the bank around the figure, in the figure's model units.
	struct Cloud {
		float x = 0;
		float y = 0;
		float z = 0;
		float scale = 0;
		float angle = 0;
		float spin = 0; // radians per tick
		float phase = 0;
		int flags = 0;
	};

	// Width and height of the cloud bank.
	static constexpr float CLOUD_W = 4.0f;
	static constexpr float CLOUD_H = 1.5f;
	static constexpr int duration = 6000;
	// From the step's start: the figure starts to fade in, starts moving, starts to fade out (ms).
	static constexpr int figure_from = 2000;
	static constexpr int animation_from = 3000;
	static constexpr int fade_out_from = 5000;
	// Keys of the figure's animation: the thunder, and the bolt leaving his hand.
	static constexpr int thunder_frame = 60;
	static constexpr int bolt_frame = 75;
	static constexpr const char *cloud_image_name = "battle/cloud.tga";

	vBolt_Step(Point start, Point end, int segments, bool mirror, SDL_Color c0, SDL_Color c1, SDL_Color c2,
	           SDL_Color c3, velk::Task *task);
	~vBolt_Step() override;

	bool run() override;
	void draw_fore() override;
	void start() override;

	// The figure's animation has ended: its clock stops and goes back to the first key.
	static void zeus_callback(void *model);

	// Once at program start: no step alive.
	static void static_start();
	static int get_live_count();

	// The figure's brightness at e ms after the step's start (0 before it shows).
	static float figure_brightness(int e);
	// The screen box the figure is copied through, for its spot (x0, y0) = spot - (40, 50): 70 x 80 pixels,
	// widened by what lies off the top or left edge and starting at the edge.
	static tav::util::Rectangle<int> figure_box(int x0, int y0);
	// The shift of the figure's model when the on-screen controller sits below the picture; 0 when there is
	// no room to shift through.
	static float dpad_shift(float real_height, float picture_height, float offset_y);

	bool is_first() const;
	bool is_owner() const;
	bool has_bolt_started() const { return bolt_started; }
	bool has_model_started() const { return model_started; }
	bool has_thunder_played() const { return thunder_played; }
	const std::vector<Poof> &get_poofs() const { return poofs; }
	const std::vector<Cloud> &get_clouds() const { return clouds; }
	// Where the figure stands in the virtual screen as the step draws.
	tav::util::Point<float> figure_spot() const;

private:
	void get_zeus_mvp(glm::mat4 &model_view, glm::mat4 &projection) const;
	// The figure's model origin in window pixels (y up).
	glm::vec3 project_origin() const;
	void make_poofs();
	void make_clouds();
	void draw_zeus();
	void draw_figure(int e);
	void draw_poofs(int e);

	velk::Ticks step_start_time = 0;
	bool bolt_started = false;
	bool model_started = false;
	std::vector<Poof> poofs;
	std::vector<Cloud> clouds;
	bool thunder_played = false;
	// The roles, fixed as the cast begins: they stay with their steps while the others end.
	bool first = false;
	bool owner = false;
	std::shared_ptr<tav::gfx::Image> cloud;

	static std::vector<vBolt_Step *> live_steps;
	static std::weak_ptr<tav::gfx::Image> shared_cloud;
};
