// Fishing from the ship: each cast takes one bait; the first four casts of a game land a prize
// that leaps from the water with splashes (three fish, then a special catch), later casts land
// nothing. The player's presses wait from the cast until the closing message has been read.
#pragma once

#include <string>
#include <vector>

#include "sprock/geometry.h"
#include "velk/step.h"

// Answers the question whether to cast (the step to signal of do_question; answer 0 casts).
class Fishing_Step : public velk::Step {
public:
	explicit Fishing_Step(velk::Task *task);
	~Fishing_Step() override;

	// True until the fishing is over; then tells its monitors and ends.
	bool run() override;
	void done_signal(velk::Step *step) override;

	// Items: the bait, the common catch and (a special) the fourth catch.
	static constexpr int bait_item = 10;
	static constexpr int fish_item = 13;
	static constexpr int special_catch = 5;
	// Casts that land a prize in one game.
	static constexpr int prizes = 4;

	// The prize's slide steps, ended when the prize is taken out of the water.
	void add_prize_slide(velk::Step *slide);
	// The leader's cast is over: the leader faces south, and the catch (or nothing) is given and
	// told; the fishing ends when that box closes.
	void land_catch();
	// The fishing is over: the player's presses come back.
	void finish();

private:
	void cast(int bait_index);
	void end_prize_slides();
	// A step that waits for the box it is handed to and then tells this step the fishing is
	// over; null when the area game cannot take it.
	velk::Step *wait_for_closing_box();

	bool done = false;
	bool landed = false;
	bool finished = false;
	std::vector<velk::Step_Handle<velk::Step>> prize_slides;
	// What the leader's sprite calls back with: reads null once this step is gone.
	velk::Step_Handle<Fishing_Step> self;
	// The steps whose done signals end the cast without the leader's animation, and the fishing.
	velk::Step_Handle<velk::Step> cast_end;
	velk::Step_Handle<velk::Step> closing_box;
};

// The prize's leap, timed by the frames of the leader's "fish" animation: a splash where the line
// falls (frame 9), then the prize leaping from the water onto the deck with a second splash
// (frame 12). Ends when frame 12 is over.
class Fishing_Prize_Step : public velk::Step {
public:
	// owner (may be null) is told of the prize's slides.
	explicit Fishing_Prize_Step(velk::Task *task, Fishing_Step *owner = nullptr);
	~Fishing_Prize_Step() override;

	bool run() override;

	// A splash at the tile that plays once and goes, with its sound.
	void spawn_splash(tav::util::Point<int> tile);

	int get_stage() const { return stage; }

private:
	void leap(tav::util::Point<int> leader_tile, int caught_before);

	int stage = 0;
	velk::Step_Handle<Fishing_Step> owner;
};
