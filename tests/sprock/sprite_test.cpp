// Sprites without a window: the description files, the animation clock, end callbacks and
// the registry.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "call_counter.h"
#include "data_folder.h"
#include "error_text.h"
#include "sprock/error.h"
#include "sprock/image.h"
#include "sprock/sprite.h"
#include "sprock/sprock.h"
#include "test_files.h"

using tav::gfx::Sprite;
using tav::util::Point;
using tav::util::Size;
using test_support::error_of;
using test_support::Sprite_Animation_File;
using test_support::Sprite_Frame;

namespace {

// Each test starts from default settings at 60 logic ticks a second and calls
// Sprite::static_start. The settings are reset again afterwards, so changes do not leak into other
// tests.
class Sprite_Test : public ::testing::Test {
protected:
	void SetUp() override
	{
		tav::sprock::set_default_settings();
		tav::sprock::logic_rate = 60;
		Sprite::static_start();
	}
	void TearDown() override { tav::sprock::set_default_settings(); }

	// Each update_all call advances every running sprite by one tick, 16 ms at 60 Hz (1000/60
	// truncated), so tick(8) is 128 ms.
	void tick(int n)
	{
		for (int i = 0; i < n; i++) {
			Sprite::update_all();
		}
	}
};

// Frames of 100, 50 and 150 ms in one animation, 10 ms in another.
std::vector<Sprite::Animation_Timing> three_frames()
{
	// walk lasts 300 ms and stand 10 ms; walk is listed first, so a new sprite starts on it.
	return {{"walk", {100, 50, 150}}, {"stand", {10}}};
}

} // namespace

// ---- the clock ----

using Sprite_Clock = Sprite_Test;

TEST_F(Sprite_Clock, frame_lookup_wraps_and_walks_backwards_when_reversed)
{
	// Frame 0 covers 0–99 ms, frame 1 100–149 and frame 2 150–299. Elapsed wraps modulo 300, so
	// 420 → 120 → frame 1. Reversed, frames run 2, 1, 0: 0–149 gives 2, 150–199 gives 1, 200–299
	// gives 0, and 300 wraps back to 2.
	const std::vector<unsigned> delays{100, 50, 150};
	struct Case {
		unsigned elapsed;
		bool reverse;
		int frame;
	};
	const Case cases[] = {
		{0, false, 0}, {99, false, 0}, {100, false, 1}, {120, false, 1}, {149, false, 1}, {150, false, 2},
		{299, false, 2}, {300, false, 0}, {420, false, 1}, {0, true, 2}, {120, true, 2}, {150, true, 1},
		{200, true, 0}, {299, true, 0}, {300, true, 2},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(tav::gfx::internal::sprite_frame(delays, 300, c.elapsed, c.reverse), c.frame)
			<< c.elapsed << (c.reverse ? " reversed" : "");
	}
	// With a total length of 0, the lookup returns frame 0 whatever the elapsed time.
	EXPECT_EQ(tav::gfx::internal::sprite_frame({0, 0}, 0, 77, false), 0);
}

TEST_F(Sprite_Clock, a_sprite_starts_on_its_first_animation_and_ticks_sixteen_ms)
{
	Sprite sprite("hero", three_frames(), {12, 16});
	EXPECT_EQ(sprite.get_animation(), "walk");
	EXPECT_TRUE(sprite.is_started());
	EXPECT_EQ(sprite.get_length(), 300);
	EXPECT_EQ(sprite.get_num_frames(), 3);
	// 128 ms lies in frame 1 (100–149). Reversing keeps elapsed but maps 128 to frame 2.
	tick(8); // 128 ms
	EXPECT_EQ(sprite.get_elapsed(), 128u);
	EXPECT_EQ(sprite.get_current_frame(), 1);
	EXPECT_EQ(sprite.get_current_image(), sprite.get_image(1));
	sprite.set_reverse(true);
	EXPECT_EQ(sprite.get_current_frame(), 2);

	// stop freezes the clock; start resumes it, and one tick adds 16 to reach 144; reset zeroes
	// it.
	sprite.stop();
	tick(3);
	EXPECT_EQ(sprite.get_elapsed(), 128u);
	sprite.start();
	tick(1);
	EXPECT_EQ(sprite.get_elapsed(), 144u);
	sprite.reset();
	EXPECT_EQ(sprite.get_elapsed(), 0u);

	// Without a callback the clock keeps counting past the end; the frame lookup wraps.
	tick(20);
	// 20 ticks × 16 = 320 ms, past the 300 ms length, so is_finished is true while the frames keep
	// wrapping.
	EXPECT_EQ(sprite.get_elapsed(), 320u);
	EXPECT_TRUE(sprite.is_finished());
}

TEST_F(Sprite_Clock, an_end_callback_runs_once_when_the_clock_reaches_the_length)
{
	// 60 + 40 = 100 ms. After 6 ticks elapsed is 96; the 7th makes it 112, so the callback runs
	// and elapsed keeps the 12 ms overrun (112 − 100). Later wraps do not call it again.
	Sprite sprite("hero", {{"hit", {60, 40}}}, {4, 4});
	int calls = 0;
	ASSERT_TRUE(sprite.set_animation("hit", count_call, &calls));
	tick(6); // 96 ms
	EXPECT_EQ(calls, 0);
	tick(1); // 112 ms: the 7th tick
	EXPECT_EQ(calls, 1);
	EXPECT_EQ(sprite.get_elapsed(), 12u);
	tick(20);
	EXPECT_EQ(calls, 1);
}

namespace {

// Gives the callback, through its void* data, the sprite to re-arm and a call count.
struct Restarter {
	Sprite *sprite = nullptr;
	int calls = 0;
};

void restart_from_callback(void *data)
{
	auto *r = static_cast<Restarter *>(data);
	r->calls++;
	// Re-arms from inside the callback: set_animation restarts elapsed at 0 and installs the
	// callback again for the next end.
	r->sprite->set_animation("hit", restart_from_callback, data);
}

} // namespace

TEST_F(Sprite_Clock, a_callback_may_set_its_animation_again)
{
	// One 32 ms frame: the second tick reaches 32 and fires the callback, which resets elapsed to
	// 0; two more ticks fire it again.
	Sprite sprite("hero", {{"hit", {32}}}, {4, 4});
	Restarter r{&sprite};
	sprite.set_animation("hit", restart_from_callback, &r);
	tick(2);
	EXPECT_EQ(r.calls, 1);
	EXPECT_EQ(sprite.get_elapsed(), 0u); // restarted by the callback
	tick(2);
	EXPECT_EQ(r.calls, 2);
}

namespace {

struct Deleter {
	Sprite *victim = nullptr;
	int calls = 0;
};

void delete_other(void *data)
{
	auto *d = static_cast<Deleter *>(data);
	d->calls++;
	// Deletes another sprite from inside update_all; victim is nulled so it is deleted only once.
	delete d->victim;
	d->victim = nullptr;
}

} // namespace

TEST_F(Sprite_Clock, a_callback_may_destroy_sprites_the_tick_has_not_reached_yet)
{
	// Registered under "a" and "b": the tick reaches "a" first.
	Sprite first("a", {{"x", {16}}}, {2, 2});
	// The victim is heap-allocated and deleted by the callback during the first tick. The second
	// tick must then run with it gone from loaded_sprites.
	Deleter d{new Sprite("b", {{"x", {16}}}, {2, 2})};
	first.set_animation("x", delete_other, &d);
	tick(1);
	EXPECT_EQ(d.calls, 1);
	EXPECT_EQ(Sprite::loaded_sprites.count("b"), 0u);
	tick(1);
}

TEST_F(Sprite_Clock, an_unknown_animation_keeps_the_state_but_replaces_the_callback)
{
	Sprite sprite("hero", three_frames(), {4, 4});
	int calls = 0;
	sprite.set_animation("walk", count_call, &calls);
	// 3 ticks is 48 ms. The unknown name returns false and keeps walk at 48 ms, but its null
	// callback replaces count_call, so walk passes its 300 ms end with no call.
	tick(3);
	EXPECT_FALSE(sprite.set_animation("fly", nullptr, nullptr));
	EXPECT_EQ(sprite.get_animation(), "walk");
	EXPECT_EQ(sprite.get_elapsed(), 48u);
	tick(30);
	EXPECT_EQ(calls, 0); // the callback was replaced by none

	// Switching records the old name as previous and restarts the clock. Setting the same name
	// again also restarts and records that name as previous.
	EXPECT_TRUE(sprite.set_animation("stand"));
	EXPECT_EQ(sprite.get_previous_animation(), "walk");
	EXPECT_EQ(sprite.get_elapsed(), 0u);
	EXPECT_EQ(sprite.get_frame_times(), (std::vector<unsigned>{10}));
	EXPECT_TRUE(sprite.set_animation("stand")); // again: restarts
	EXPECT_EQ(sprite.get_previous_animation(), "stand");
}

TEST_F(Sprite_Clock, sync_copies_the_clock_and_only_asked_for_the_animation)
{
	Sprite a("hero", three_frames(), {4, 4});
	Sprite b("hero", three_frames(), {4, 4});
	a.set_animation("stand");
	tick(2);
	a.stop();
	// a stops on stand at 32 ms. With false, b takes the elapsed time and stopped state but stays
	// on walk; with true it also takes stand. previous_animation stays empty either way.
	b.sync_with(&a, false);
	EXPECT_EQ(b.get_elapsed(), 32u);
	EXPECT_FALSE(b.is_started());
	EXPECT_EQ(b.get_animation(), "walk");
	EXPECT_EQ(b.get_previous_animation(), "");
	b.sync_with(&a, true);
	EXPECT_EQ(b.get_animation(), "stand");
	EXPECT_EQ(b.get_previous_animation(), "");
}

TEST_F(Sprite_Clock, the_registry_lists_live_sprites_by_folder)
{
	{
		// Sprites made from timings register under their first argument. Each live instance is
		// listed there, and the entry disappears when the last one is destroyed.
		Sprite a("hero", three_frames(), {4, 4});
		{
			Sprite b("hero", three_frames(), {4, 4});
			ASSERT_EQ(Sprite::loaded_sprites.count("hero"), 1u);
			EXPECT_EQ(Sprite::loaded_sprites["hero"].instances.size(), 2u);
		}
		EXPECT_EQ(Sprite::loaded_sprites["hero"].instances.size(), 1u);
	}
	EXPECT_EQ(Sprite::loaded_sprites.count("hero"), 0u);
}

TEST_F(Sprite_Clock, out_of_range_frames_give_no_image)
{
	// walk has three frames, so 2 is the last valid index; 3 and −1 give nullptr.
	Sprite sprite("hero", three_frames(), {4, 4});
	EXPECT_NE(sprite.get_image(2), nullptr);
	EXPECT_EQ(sprite.get_image(3), nullptr);
	EXPECT_EQ(sprite.get_image(-1), nullptr);
}

// ---- the description files ----

class Sprite_Load : public Sprite_Test {
protected:
	// Made after the settings are reset, which would clear its use_cwd.
	void SetUp() override
	{
		Sprite_Test::SetUp();
		folder.emplace();
	}
	void TearDown() override
	{
		// The folder is destroyed before the base TearDown resets the settings, the reverse of
		// SetUp.
		folder.reset();
		Sprite_Test::TearDown();
	}

	// Held in an optional so it can be built in SetUp rather than with the fixture.
	std::optional<test_support::Data_Folder> folder;
	const test_support::Data_Folder &data() { return *folder; }
};

TEST_F(Sprite_Load, reads_animations_frames_and_boxes)
{
	// Each frame is x, y, w, h and duration, so stand_s lasts 100 + 50 = 150 ms. The bounds are
	// the inclusive corners of the first 4×6 frame, (0,0) to (3,5).
	test_support::write_sprite(data(), "goo",
		{{"stand_s", {{0, 0, 4, 6, 100}, {4, 0, 4, 6, 50}}}, {"walk_s", {{0, 2, 3, 3, 70}}, {8, 8}}});
	Sprite sprite("goo");
	EXPECT_EQ(sprite.get_animation(), "stand_s");
	EXPECT_EQ(sprite.get_length(), 150);
	EXPECT_EQ(sprite.get_frame_times(), (std::vector<unsigned>{100, 50}));
	ASSERT_NE(sprite.get_image(1), nullptr);
	EXPECT_EQ(sprite.get_image(1)->size, (Size<int>{4, 6}));
	Point<int> tl, br;
	sprite.get_bounds(tl, br);
	EXPECT_EQ(tl, (Point<int>{0, 0}));
	EXPECT_EQ(br, (Point<int>{3, 5}));
	// A bare name is read from gfx/sprites/<name>/sprite.json, and the registry key is that
	// folder.
	std::string json, folder;
	sprite.get_filenames(json, folder);
	EXPECT_EQ(json, "gfx/sprites/goo/sprite.json");
	EXPECT_EQ(folder, "gfx/sprites/goo");
	EXPECT_EQ(Sprite::loaded_sprites.count("gfx/sprites/goo"), 1u);

	ASSERT_TRUE(sprite.set_animation("walk_s"));
	EXPECT_EQ(sprite.get_length(), 70);
	EXPECT_EQ(sprite.get_image(0)->size, (Size<int>{3, 3}));
	// keep_data is off again once loading ends.
	EXPECT_FALSE(tav::gfx::Image_Base::keep_data);
}

TEST_F(Sprite_Load, the_absolute_form_skips_the_prefix)
{
	test_support::write_sprite(data(), "goo", {{"a", {{0, 0, 2, 2, 10}}}});
	// With true as the third argument, the paths are taken as given, with no gfx/sprites/ prefix
	// added.
	Sprite sprite("whatever.json", "gfx/sprites/goo", true);
	std::string json, folder;
	sprite.get_filenames(json, folder);
	EXPECT_EQ(json, "whatever.json");
	EXPECT_EQ(sprite.get_animation(), "a");
}

TEST_F(Sprite_Load, errors_name_what_is_wrong_and_leave_keep_data_off)
{
	struct Case {
		const char *what;
		std::string list, animation_json, message;
	};
	// A valid 2×2 frame of 10 ms, reused where only the list file is wrong.
	const std::string frame = "{\"frame\": {\"x\": 0, \"y\": 0, \"w\": 2, \"h\": 2}, \"duration\": 10}";
	// Each frame is checked against the 2×2 sheet: x=1 with w=2 overruns by one column, and x=1
	// with w=2147483647 must also be refused. Animation names may hold only letters, digits, '_'
	// and '-', which rules out "../a" and a quoted name.
	const Case cases[] = {
		{"no frames", "[a]", "{\"franes\": []}", "Invalid sprite JSON::Node, no frames hash"},
		{"no frame hash", "[a]", "{\"frames\": [{\"duration\": 10}]}",
			"JSON::Node parsing error, frame missing frame hash"},
		{"no x", "[a]", "{\"frames\": [{\"frame\": {\"y\": 0, \"w\": 2, \"h\": 2}, \"duration\": 10}]}",
			"JSON::Node parsing error, frame missing x"},
		{"no h", "[a]", "{\"frames\": [{\"frame\": {\"x\": 0, \"y\": 0, \"w\": 2}, \"duration\": 10}]}",
			"JSON::Node parsing error, frame missing h"},
		{"no duration", "[a]", "{\"frames\": [{\"frame\": {\"x\": 0, \"y\": 0, \"w\": 2, \"h\": 2}}]}",
			"JSON::Node parsing error, frame missing duration"},
		{"duplicate", "[a, a]", "{\"frames\": [" + frame + "]}", "Duplicate animation!"},
		{"no animations", "[]", "{\"frames\": [" + frame + "]}",
			"Load error: gfx/sprites/bad/sprite.json lists no animations"},
		{"no frames in the list", "[a]", "{\"frames\": []}",
			"Load error: gfx/sprites/bad/a.json: an animation needs at least one frame"},
		{"frame off the sheet", "[a]",
			"{\"frames\": [{\"frame\": {\"x\": 1, \"y\": 0, \"w\": 2, \"h\": 2}, \"duration\": 10}]}",
			"Load error: gfx/sprites/bad/a.json: frame 1,0 2x2 lies outside the 2x2 sheet"},
		{"negative position", "[a]",
			"{\"frames\": [{\"frame\": {\"x\": -1, \"y\": 0, \"w\": 1, \"h\": 1}, \"duration\": 10}]}",
			"Load error: gfx/sprites/bad/a.json: frame -1,0 1x1 lies outside the 2x2 sheet"},
		{"empty frame", "[a]",
			"{\"frames\": [{\"frame\": {\"x\": 0, \"y\": 0, \"w\": 0, \"h\": 1}, \"duration\": 10}]}",
			"Load error: gfx/sprites/bad/a.json: frame 0,0 0x1 lies outside the 2x2 sheet"},
		{"huge width", "[a]",
			"{\"frames\": [{\"frame\": {\"x\": 1, \"y\": 0, \"w\": 2147483647, \"h\": 1}, \"duration\": 10}]}",
			"Load error: gfx/sprites/bad/a.json: frame 1,0 2147483647x1 lies outside the 2x2 sheet"},
		{"negative duration", "[a]",
			"{\"frames\": [{\"frame\": {\"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1}, \"duration\": -5}]}",
			"Load error: gfx/sprites/bad/a.json: frame duration -5 is negative or makes the animation longer "
			"than a day"},
		{"unsafe name", "[../a]", "{\"frames\": [" + frame + "]}",
			"Load error: gfx/sprites/bad/sprite.json: animation name \"../a\" may hold only letters, digits, '_' "
			"and '-'"},
		{"quoted name", "[\"a\"]", "{\"frames\": [" + frame + "]}",
			"Load error: gfx/sprites/bad/sprite.json: animation name \"\"a\"\" may hold only letters, digits, "
			"'_' and '-'"},
	};
	// A 2×2 32-bit TGA sheet in one grey colour.
	const std::string sheet = test_support::tga_32({2, 2}, [](int, int) { return test_support::RGBA{9, 9, 9, 255}; });
	for (const Case &c : cases) {
		data().write("gfx/sprites/bad/sprite.json", c.list);
		data().write("gfx/sprites/bad/a.json", c.animation_json);
		data().write("gfx/sprites/bad/a.tga", sheet);
		// After every failure, keep_data must be off again and no sprite left registered.
		EXPECT_EQ(error_of([] { Sprite sprite("bad"); }), c.message) << c.what;
		EXPECT_FALSE(tav::gfx::Image_Base::keep_data) << c.what;
		EXPECT_TRUE(Sprite::loaded_sprites.empty()) << c.what;
	}
}

TEST_F(Sprite_Load, missing_files_are_file_not_found)
{
	// Both a missing folder and a list naming an animation with no files give a message beginning
	// "File not found: ".
	EXPECT_EQ(error_of([] { Sprite sprite("nobody"); }).rfind("File not found: ", 0), 0u);
	data().write("gfx/sprites/half/sprite.json", "[a]");
	EXPECT_EQ(error_of([] { Sprite sprite("half"); }).rfind("File not found: ", 0), 0u);
	EXPECT_TRUE(Sprite::loaded_sprites.empty());
}

TEST_F(Sprite_Load, loading_again_replaces_the_animations_and_moves_the_registration)
{
	test_support::write_sprite(data(), "one", {{"a", {{0, 0, 2, 2, 10}}}});
	test_support::write_sprite(data(), "two", {{"b", {{0, 0, 2, 2, 20}}}});
	Sprite sprite("one");
	// With false, the prefix is added, and the registry entry moves from the one folder to the two
	// folder.
	sprite.load("two/sprite.json", "two", false);
	EXPECT_EQ(sprite.get_animation(), "b");
	EXPECT_EQ(Sprite::loaded_sprites.count("gfx/sprites/one"), 0u);
	EXPECT_EQ(Sprite::loaded_sprites.count("gfx/sprites/two"), 1u);
	// A failed load leaves the sprite as it was.
	EXPECT_NE(error_of([&] { sprite.load("none/sprite.json", "none", false); }), "<no error>");
	EXPECT_EQ(sprite.get_animation(), "b");
	EXPECT_EQ(Sprite::loaded_sprites.count("gfx/sprites/two"), 1u);
}
