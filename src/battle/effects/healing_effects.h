// The healing spells' effects drawn over a target's rectangle.
//
// Heal_Step ("Heal", "Heal Plus", "Heal Omega"): for one second a curtain of vertical gradient strips sweeps over
// the rectangle from the left and withdraws to the right, pulsing faster the stronger the spell.
// Cure_Step ("Cure"): sparkles appear from right to left along the top edge, fall to the bottom, spin and rise
// again, each with a blurred glow behind it. All Cure_Steps alive at once share the sparkle picture, two work
// images and two batches: the first live step prepares the glow and opens the batches, the last closes them.
#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

#include "sprock/geometry.h"
#include "sprock/image.h"
#include "velk/clock.h"
#include "velk/step.h"

class Heal_Step : public velk::Step {
public:
	static constexpr int duration = 1000;

	// Over the rectangle at position of the given size; the brightness pulses once every pulse_time ms.
	Heal_Step(tav::util::Point<int> position, tav::util::Size<int> size, int pulse_time, velk::Task *task);
	~Heal_Step() override;

	bool run() override;
	void draw_fore() override;
	void start() override;

	// ---- the rules of the curtain, pure (d: ms since the start, now: the game clock) ----
	// How far the curtain reaches (0..1) d ms after the start.
	static float extent(velk::Ticks d);
	// The glow strength, 0.25 .. 0.75, once a second on the game clock.
	static float glow(velk::Ticks now);
	// The number of columns drawn at extent s over a rectangle w wide with taper length edge_width.
	static int columns(int w, int edge_width, float s);

	int get_edge_width() const { return edge_width; }
	int get_edge_height() const { return edge_height; }

private:
	velk::Ticks start_time = 0;
	tav::util::Point<int> position;
	tav::util::Size<int> size;
	int pulse_time;
	int edge_width;
	int edge_height;
};

class Cure_Step : public velk::Step {
public:
	static constexpr const char *image_name = "battle/cure.tga";

	// Over the rectangle at position of the given size.
	Cure_Step(tav::util::Point<int> position, tav::util::Size<int> size, velk::Task *task);
	~Cure_Step() override;

	bool run() override;
	void draw_fore() override;
	// Loads the sparkle picture when no other cure holds it; throws tav::util::Error when it cannot be loaded.
	void start() override;
	void lost_device() override;
	void found_device() override;

	// Once at program start: no cure is alive and nothing is loaded.
	static void static_start();

	const std::vector<tav::util::Point<float>> &get_points() const { return points; }
	int get_sparkle_count() const { return sparkle_count; }
	int get_phase_time() const { return phase_time; }
	int get_total_time() const { return total_time; }
	// The sparkle picture; a LoadError naming the file when it cannot be loaded.
	static std::unique_ptr<tav::gfx::Image> load_image();

	// The number of started cures alive.
	static int get_count();
	// Whether the shared picture and work images are loaded.
	static bool has_image();
	static bool has_work_images();

	// ---- the rules, pure ----
	// The number of sparkles over a rectangle w wide with a sparkle picture image_w wide.
	static int sparkles_for(int w, int image_w);
	// How many sparkles should be showing d ms after the start, with a in all.
	static int sparkles_showing(velk::Ticks d, int a);
	// The brightness of sparkle i of a, d ms after the start of a cure lasting total ms.
	static float sparkle_brightness(velk::Ticks d, int total, int a, int i);

private:
	bool visible(const tav::util::Point<float> &p, velk::Ticks d) const;
	void add_sparkles(velk::Ticks d);
	// Drawn by the first live cure for all of them: the blurred glow, then the crisp sparkles.
	static void prepare_glow();
	static void draw_glow(velk::Ticks now);
	static void draw_sparkles(velk::Ticks now);
	// image at every showing sparkle of every live cure (its point times scale), in colour brightened
	// by the sparkle, spun with it; in vertex batch `batch`, so the glow's and the sparkles' stay apart.
	static void draw_at_sparkles(tav::gfx::Image *image, unsigned batch, SDL_Color colour, float scale,
		velk::Ticks now);

	velk::Ticks start_time = 0;
	std::vector<tav::util::Point<float>> points;
	tav::util::Point<int> position;
	tav::util::Size<int> size;
	int sparkle_count = 1;
	int phase_time = 300;
	int total_time = 600;
	bool started = false;

	static std::vector<Cure_Step *> live;
};
