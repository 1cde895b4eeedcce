// The small map-entity steps in the whole engine: a jump and a slide land on their tiles through the
// real loop and sprite clock, a splash leaves the map once its animation is over (or its step ends
// when the party walks away from it, sparing an entity then made at its address), and a hooked
// screen is drawn in the always-present game's pass, before or after its fade.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/entity_steps.h"
#include "engine_harness.h"
#include "harness_map.h"
#include "probe_step.h"
#include "reused_slots.h"
#include "sprock/primitives.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "velk/area.h"
#include "velk/area_hooks.h"
#include "velk/globals.h"
#include "velk/omnipresent.h"

namespace {

using tav::util::Point;

const test_support::RGBA floor_pixel = {40, 160, 40, 255};

// A square on the map with a sprite made in code (frames of the given times), not moved by input.
template <typename Square = test::Square_Entity>
Square *add_square(velk::Area *area, const std::string &name, Point<int> tile, SDL_Color colour,
	const std::vector<tav::gfx::Sprite::Animation_Timing> &animations)
{
	auto *entity = new Square(name, colour);
	entity->set_movement_type(velk::Map_Entity::MOVEMENT_NONE);
	entity->set_position(tile);
	entity->set_sprite(new tav::gfx::Sprite("test_" + name, animations, {12, 12}));
	area->add_entity(entity);
	entity->start(area);
	return entity;
}

// An 8 x 4 field without walls, the leader in its top-left corner.
test::Square_Area_Game *start_open_field()
{
	return test::start_square_game({"........", "........", "........", "........"},
		{{"Wren", {0, 0}, test::harness_leader}});
}

test_support::RGBA tile_centre(const test::Captured_Frame &frame, Point<float> camera, Point<int> tile)
{
	return frame.view_pixel(static_cast<int>(camera.x) + tile.x * 12 + 6, static_cast<int>(camera.y) + tile.y * 12 + 6);
}

struct Jump_Sample {
	velk::Ticks clock;
	Point<float> offset;
	Point<int> tile;
	bool solid;
};

} // namespace

TEST(Entity_Steps_GL, a_jump_and_a_slide_land_exactly_on_their_tiles_through_the_loop)
{
	const SDL_Color jumper_colour = {0, 0, 255, 255}, slider_colour = {255, 255, 0, 255};
	test::Engine_Harness harness;
	harness.one_tick_per_iteration = true;
	test::Square_Area_Game *game = nullptr;
	test::Square_Entity *jumper = nullptr, *slider = nullptr;
	test::Done_Counter *counter = nullptr;
	velk::Step_Handle<Jump_Step> jump;
	velk::Step_Handle<Custom_Slide_Entity_Step> slide;
	std::vector<Jump_Sample> samples;
	std::int64_t before = -1, after = -1;
	// As the run left them (the engine deletes them when it ends).
	struct Landing {
		int signals = 0;
		Point<int> jumper_tile, slider_tile;
		Point<float> jumper_offset, slider_offset;
		velk::Direction facing = velk::DIRECTION_NONE;
		bool solid = false;
		Point<float> camera;
	} end;
	harness.at_tick(5, [&] {
		game = start_open_field();
		if (!game)
			return;
		velk::Area *area = game->get_current_area();
		// The crouch is the jump's first two frames: the flight starts with the third.
		jumper = add_square(area, "jumper", {1, 2}, jumper_colour,
			{{"stand_e", {1000}}, {"walk_e", {160, 160}}, {"jump_e", {100, 100, 300}}, {"stand_w", {1000}}});
		slider = add_square(area, "slider", {1, 3}, slider_colour, {{"stand_s", {1000}}});
	});
	int stage = 0;
	test::drive(harness, 6, [&]() -> bool {
		if (!game)
			return true;
		if (!tav::sprock::guis.empty())
			return false;
		const std::int64_t now = harness.get_globals()->last_ticks_run;
		switch (stage) {
		case 0:
			before = now;
			harness.capture_after_tick(now);
			stage = 1;
			return false;
		case 1:
			// A busy machine may run several ticks before it draws: the steps start only once the
			// frame of the start positions is taken.
			if (!harness.has_frame(before))
				return false;
			test::add_script(game, [&](velk::Task *task) -> std::vector<velk::Step *> {
				counter = new test::Done_Counter(task);
				return {counter};
			});
			test::add_script(game, [&](velk::Task *task) -> std::vector<velk::Step *> {
				auto *step = new Jump_Step(jumper, {0.5f, 0}, 12, {5, 2}, task);
				step->add_monitor(counter);
				jump = velk::Step::handle_of(step);
				return {step};
			});
			test::add_script(game, [&](velk::Task *task) -> std::vector<velk::Step *> {
				// 5 tiles at 1.3 pixels a tick: the last step falls short of a whole one.
				auto *step = new Custom_Slide_Entity_Step(slider, {6, 3}, 1.3f, 1, task);
				step->add_monitor(counter);
				slide = velk::Step::handle_of(step);
				return {step};
			});
			stage = 2;
			return false;
		case 2:
			samples.push_back({velk::Globals::get_ticks(), jumper->get_offset(), jumper->get_position(),
				jumper->is_solid()});
			if (jump || slide || now < before + 10)
				return now > before + 600; // a jump that never lands ends the run
			after = now + 2;
			harness.capture_after_tick(after);
			end = {counter->signals, jumper->get_position(), slider->get_position(), jumper->get_offset(),
				slider->get_offset(), jumper->get_direction(), jumper->is_solid(), game->camera};
			stage = 3;
			return false;
		default:
			return now > after + 4;
		}
	});
	RUN_HARNESS_OR_SKIP(harness, 3600);
	ASSERT_NE(game, nullptr) << "the start map did not start";
	ASSERT_GE(after, 0) << "the jump or the slide did not end";

	EXPECT_EQ(end.signals, 2);
	EXPECT_EQ(end.jumper_tile, Point<int>(5, 2));
	EXPECT_EQ(end.jumper_offset, Point<float>(0, 0));
	EXPECT_EQ(end.facing, velk::DIRECTION_EAST);
	EXPECT_TRUE(end.solid);
	EXPECT_EQ(end.slider_tile, Point<int>(6, 3));
	EXPECT_EQ(end.slider_offset, Point<float>(0, 0));

	// Flying: from the first sample off the take-off point's row to the landing.
	auto flight = std::find_if(samples.begin(), samples.end(), [](const Jump_Sample &s) { return s.offset.y < 0; });
	auto takeoff = std::find_if(samples.begin(), samples.end(), [](const Jump_Sample &s) { return s.offset.x == 0.5f; });
	auto landed = std::find_if(samples.begin(), samples.end(), [](const Jump_Sample &s) { return s.tile.x == 5; });
	ASSERT_NE(flight, samples.end());
	ASSERT_NE(takeoff, samples.end());
	ASSERT_NE(landed, samples.end());
	// The crouch (200 ms of the sprite's clock) is waited out at the take-off point.
	ASSERT_NE(flight, samples.begin());
	EXPECT_GE(flight->clock - takeoff->clock, 130);
	// 12 pixels up and 12 down: 24 pixels at 24 ms each (the flight's clock may start a tick or two
	// before the last sample at the take-off point, when the loop catches up on late ticks).
	EXPECT_GE(landed->clock - (flight - 1)->clock, 576 - 50);
	EXPECT_LE(landed->clock - flight->clock, 576 + 300);
	float highest = 0;
	for (auto s = samples.begin(); s != landed; ++s) {
		highest = std::min(highest, s->offset.y);
		EXPECT_EQ(s->tile, Point<int>(1, 2)) << "the jumper moves by its offset only, until it lands";
		EXPECT_FALSE(s->solid) << "solid while jumping";
	}
	// The top of the arc is 12 pixels up; the samples come once a loop iteration, so the one
	// nearest the top may lie a little below it.
	EXPECT_GE(highest, -1.01f) << "higher than the top of the arc";
	EXPECT_LT(highest, -0.5f) << "never near the top of the arc";

	const Point<float> camera = end.camera;
	const test::Captured_Frame &first = harness.frame(before), &last = harness.frame(after);
	EXPECT_EQ(tile_centre(first, camera, {1, 2}), test_support::RGBA({0, 0, 255, 255}));
	EXPECT_EQ(tile_centre(first, camera, {1, 3}), test_support::RGBA({255, 255, 0, 255}));
	EXPECT_EQ(tile_centre(last, camera, {1, 2}), floor_pixel);
	EXPECT_EQ(tile_centre(last, camera, {5, 2}), test_support::RGBA({0, 0, 255, 255}));
	EXPECT_EQ(tile_centre(last, camera, {1, 3}), floor_pixel);
	EXPECT_EQ(tile_centre(last, camera, {6, 3}), test_support::RGBA({255, 255, 0, 255}));
}

TEST(Entity_Steps_GL, a_splash_leaves_the_map_in_the_tick_its_animation_ends)
{
	const SDL_Color splash_colour = {255, 255, 255, 255};
	test::Engine_Harness harness;
	harness.one_tick_per_iteration = true;
	test::Square_Area_Game *game = nullptr;
	tav::gfx::Sprite *sprite = nullptr;
	test::Done_Counter *counter = nullptr;
	std::vector<unsigned> elapsed_while_there;
	bool gone = false;
	int signals = -1;
	Point<float> camera;
	std::int64_t before = -1, after = -1;
	harness.at_tick(5, [&] {
		game = start_open_field();
		if (!game)
			return;
		test::Square_Entity *splash =
			add_square(game->get_current_area(), "splash", {4, 2}, splash_colour, {{"only", {100, 100, 100}}});
		sprite = splash->get_sprite();
	});
	int stage = 0;
	test::drive(harness, 6, [&]() -> bool {
		if (!game)
			return true;
		if (!tav::sprock::guis.empty())
			return false;
		const std::int64_t now = harness.get_globals()->last_ticks_run;
		velk::Map_Entity *splash = game->get_current_area()->find_entity("splash");
		switch (stage) {
		case 0:
			before = now;
			harness.capture_after_tick(now);
			test::add_script(game, [&](velk::Task *task) -> std::vector<velk::Step *> {
				counter = new test::Done_Counter(task);
				return {counter};
			});
			test::add_script(game, [&](velk::Task *task) -> std::vector<velk::Step *> {
				auto *step = new Play_Animation_And_Delete_Step(splash, "only", task);
				step->add_monitor(counter);
				return {step};
			});
			stage = 1;
			return false;
		case 1:
			if (splash != nullptr) {
				elapsed_while_there.push_back(sprite->get_elapsed());
				return now > before + 600;
			}
			gone = true;
			signals = counter->signals;
			camera = game->camera;
			after = now + 2;
			harness.capture_after_tick(after);
			stage = 2;
			return false;
		default:
			return now > after + 4;
		}
	});
	RUN_HARNESS_OR_SKIP(harness, 3600);
	ASSERT_NE(game, nullptr) << "the start map did not start";
	ASSERT_TRUE(gone) << "the splash stayed on the map";
	EXPECT_EQ(signals, 1);
	ASSERT_FALSE(elapsed_while_there.empty());
	// The animation's 300 ms are never seen complete: the entity goes in the tick they end.
	for (unsigned elapsed : elapsed_while_there)
		EXPECT_LT(elapsed, 300u);
	EXPECT_GE(elapsed_while_there.back(), 200u) << "the splash went before its animation was over";
	EXPECT_EQ(tile_centre(harness.frame(before), camera, {4, 2}), test_support::RGBA({255, 255, 255, 255}));
	EXPECT_EQ(tile_centre(harness.frame(after), camera, {4, 2}), floor_pixel);
}

namespace {

// The splash and the square made after it share one slot: the square is given the address of the
// splash that went, in every build.
using Slot_Square = test_support::In_Reused_Slots<test::Square_Entity>;

// The second field's script: once the party has arrived it makes a square of its own, in the slot of
// the splash the first field took with it.
class Square_On_Arrival : public velk::Area_Hooks {
public:
	Square_On_Arrival(velk::Area *area, bool make_square) : velk::Area_Hooks(area), make_square(make_square) {}
	void started() override
	{
		velk::Area_Hooks::started();
		if (make_square)
			add_square<Slot_Square>(area, "post", {5, 2}, {0, 0, 255, 255}, {{"stand", {1000}}, {"only", {100}}});
	}

private:
	bool make_square;
};

} // namespace

TEST(Entity_Steps_GL, a_splash_left_behind_in_an_area_the_party_walks_out_of_ends_its_step)
{
	struct Case {
		const char *name;
		bool square_on_arrival; // the second field makes an entity as the party arrives
	};
	const Case cases[] = {
		{"nothing made where the party arrives", false},
		// Made just after the splash went, the square is given its address.
		{"a square made where the party arrives", true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		test::Engine_Harness harness;
		harness.one_tick_per_iteration = true;
		test::Square_Area_Game *game = nullptr;
		test::Done_Counter *counter = nullptr;
		velk::Step_Handle<velk::Step> splash_step;
		int signals_before_leaving = -1, signals_after = -1;
		std::string area_after;
		bool step_running_after = true;
		std::string post_animation = "gone";
		const void *splash_address = nullptr, *post_address = nullptr;
		// A door on the tile east of the leader leads to a second field.
		auto door = [&c](velk::Area *area) {
			auto *hooks = new Square_On_Arrival(area, c.square_on_arrival && area->get_name() == "east");
			hooks->get_fade_zone_list().push_back({{1, 0}, {1, 1}, "east", {{3, 2}}, {velk::DIRECTION_EAST}});
			return hooks;
		};
		harness.at_tick(5, [&] {
			game = test::start_square_game({"........", "........", "........", "........"},
				{{"Wren", {0, 0}, test::harness_leader}}, door);
			std::ifstream start("data/misc/maps/start.map", std::ios::binary);
			test::write_data_file("misc/maps/east.map", std::string(std::istreambuf_iterator<char>(start), {}));
		});
		int stage = 0;
		std::int64_t walked = -1;
		test::drive(harness, 6, [&]() -> bool {
			if (!game)
				return true;
			if (!tav::sprock::guis.empty())
				return false;
			const std::int64_t now = harness.get_globals()->last_ticks_run;
			switch (stage) {
			case 0: {
				// A splash whose animation lasts three seconds, far longer than the walk out.
				Slot_Square *splash = add_square<Slot_Square>(game->get_current_area(), "splash", {5, 2},
					{255, 255, 255, 255}, {{"only", {1000, 1000, 1000}}});
				splash_address = splash;
				test::add_script(game, [&](velk::Task *task) -> std::vector<velk::Step *> {
					counter = new test::Done_Counter(task);
					return {counter};
				});
				test::add_script(game, [&, splash](velk::Task *task) -> std::vector<velk::Step *> {
					auto *step = new Play_Animation_And_Delete_Step(splash, "only", task);
					step->add_monitor(counter);
					splash_step = velk::Step::handle_of(static_cast<velk::Step *>(step));
					return {step};
				});
				stage = 1;
				return false;
			}
			case 1:
				signals_before_leaving = counter->signals;
				test::push_key(SDLK_RIGHT);
				walked = now;
				stage = 2;
				return false;
			default: {
				// Well inside the splash's three seconds, the party stands in the second field.
				if (now <= walked + 120)
					return false;
				velk::Area *area = game->get_current_area();
				area_after = area ? area->get_name() : "";
				signals_after = counter->signals;
				step_running_after = static_cast<bool>(splash_step);
				velk::Map_Entity *post = area ? area->find_entity("post") : nullptr;
				post_address = post;
				if (post != nullptr)
					post_animation = post->get_sprite()->get_animation();
				return true;
			}
			}
		});
		RUN_HARNESS_OR_SKIP(harness, 3600);
		ASSERT_NE(game, nullptr) << "the start map did not start";
		EXPECT_EQ(area_after, "east") << "the party did not leave through the door";
		EXPECT_EQ(signals_before_leaving, 0) << "the splash ended before the party left";
		EXPECT_EQ(signals_after, 1) << "the splash's step waits for an animation whose entity is gone";
		EXPECT_FALSE(step_running_after) << "the splash's step is still running";
		// What the second field made is its own: the splash's step neither plays on it nor deletes it.
		if (c.square_on_arrival) {
			EXPECT_EQ(post_address, splash_address) << "the square was not made where the splash was";
			EXPECT_EQ(post_animation, "stand");
		}
	}
}

namespace {

// A screen drawn only through its drawing hook: its own pass registers the hook, the hook's call
// draws a magenta square.
class Hooked_Screen : public tav::gui::GUI {
public:
	explicit Hooked_Screen(bool draw_last) : step(this, draw_last) { set_transition(false); }
	void draw_fore() override
	{
		if (!from_hook) {
			from_hook = true;
			step.hook();
			return;
		}
		from_hook = false;
		tav::gfx::draw_filled_rectangle({255, 0, 255, 255}, {60, 30}, {24, 20});
	}

private:
	GUI_Drawing_Hook_Step step;
	bool from_hook = false;
};

} // namespace

TEST(Entity_Steps_GL, a_hooked_screen_is_drawn_over_the_fade_only_when_it_asks_to_be_drawn_last)
{
	struct Case {
		bool draw_last;
		bool fade;
		test_support::RGBA square;
	};
	const test_support::RGBA fade = {0, 0, 255, 255}, black = {0, 0, 0, 255};
	const Case cases[] = {
		{true, true, {255, 0, 255, 255}}, // after the fade: on top of it
		{false, true, fade},              // before the fade: covered by it
		{false, false, {255, 0, 255, 255}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.draw_last ? "last" : "fore") + (c.fade ? ", fading" : ""));
		test::Engine_Harness harness;
		harness.one_tick_per_iteration = true;
		harness.at_tick(5, [&] {
			velk::globals->omnipresent_game->set_hide_red_triangle(true);
			if (c.fade)
				velk::globals->omnipresent_game->start_fade({0, 0, 255, 255}, 0, 1);
			tav::sprock::guis.push_back(new Hooked_Screen(c.draw_last));
		});
		// The frame after two more have been drawn with the screen and the fade in place.
		std::int64_t frames_at_start = -1, shot = -1;
		test::drive(harness, 6, [&]() -> bool {
			const std::int64_t frames = harness.get_globals()->last_frames_drawn;
			const std::int64_t now = harness.get_globals()->last_ticks_run;
			if (frames_at_start < 0)
				frames_at_start = frames;
			if (shot < 0 && frames >= frames_at_start + 2) {
				shot = now;
				harness.capture_after_tick(shot);
			}
			return shot >= 0 && now > shot + 5;
		});
		RUN_HARNESS_OR_SKIP(harness, 3600);
		ASSERT_GE(shot, 0);
		EXPECT_EQ(harness.frame(shot).view_pixel(72, 40), c.square);
		EXPECT_EQ(harness.frame(shot).view_pixel(10, 10), c.fade ? fade : black) << "the fade covers the title";
	}
}
