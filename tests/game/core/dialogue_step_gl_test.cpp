// The dialogue box in the whole engine: paging by the action key, the done signal, the frozen
// party and the box's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/dialogue_step.h"
#include "engine_harness.h"
#include "harness_map.h"
#include "probe_step.h"
#include "sprock/font.h"
#include "sprock/sprock.h"
#include "velk/globals.h"
#include "velk/system.h"

namespace {

using tav::util::Point;

struct Snapshot {
	std::int64_t tick = 0;
	int offset = 0;
	int signals = 0;
	bool dismissed = false;
	Point<int> leader;
};

int count_pixels(const test::Captured_Frame &frame, test_support::RGBA colour, int top, int bottom)
{
	int n = 0;
	for (int y = top; y <= bottom; y++)
		for (int x = 0; x < 144; x++)
			if (frame.view_pixel(x, y) == colour)
				n++;
	return n;
}

// The box's colours, set for the test and put back after it.
class Palette_Entries {
public:
	Palette_Entries()
	{
		std::copy(std::begin(tav::sprock::palette), std::end(tav::sprock::palette), saved);
		for (const auto &[index, colour] : colours)
			tav::sprock::palette[index] = colour;
	}
	~Palette_Entries() { std::copy(std::begin(saved), std::end(saved), tav::sprock::palette); }

	static constexpr std::pair<int, SDL_Color> colours[] = {
		{17, {0, 0, 160, 255}},		// speech bands (top) and edge
		{19, {0, 0, 80, 255}},		// speech bands (bottom)
		{20, {255, 255, 255, 255}}, // text
		{22, {80, 0, 80, 255}},		// message bands (bottom)
		{24, {160, 0, 160, 255}},	// message bands (top) and edge
		{27, {255, 255, 0, 255}},	// the outer outline
	};

private:
	SDL_Color saved[256];
};

} // namespace

TEST(Dialogue_Step_GL, three_pages_take_three_confirms_and_the_party_stays_frozen_until_the_box_is_gone)
{
	const std::vector<std::string> rows = {
		"........",
		"........",
		"........",
		"........",
	};
	test::Engine_Harness harness;
	harness.one_tick_per_iteration = true;
	test::Square_Area_Game *game = nullptr;
	Palette_Entries palette;
	int font_height = -1;
	harness.at_tick(5, [&] {
		game = test::start_square_game(rows, {{"Wren", {1, 1}, test::harness_leader}});
		font_height = tav::sprock::font ? tav::sprock::font->get_height() : -1;
	});

	Dialogue_Step *box = nullptr;
	velk::Step_Handle<Dialogue_Step> box_handle;
	test::Done_Counter *counter = nullptr;
	std::vector<Snapshot> snapshots;
	std::int64_t before_box = -1, box_open = -1, walked = -1;
	std::int64_t frames_when_shown = -1;
	int stage = 0;
	std::int64_t next = 0;
	auto snapshot = [&](std::int64_t now) {
		Dialogue_Step *b = box_handle.get();
		snapshots.push_back({now, b ? b->get_offset() : -1, counter->signals, b == nullptr || b->is_dismissed(),
			game->get_player(0)->get_position()});
	};
	test::drive(harness, 6, [&]() -> bool {
		if (!game)
			return true;
		if (!tav::sprock::guis.empty())
			return false;
		std::int64_t frames = harness.get_globals()->last_frames_drawn;
		if (frames_when_shown < 0)
			frames_when_shown = frames;
		if (frames == frames_when_shown)
			return false;
		const std::int64_t now = harness.get_globals()->last_ticks_run;
		if (now < next)
			return false;
		next = now + 40; // well past the box's slide-in, a page turn and its fade-out
		switch (stage++) {
		case 0:
			before_box = now;
			harness.capture_after_tick(now);
			test::add_script(game, [&](velk::Task *task) -> std::vector<velk::Step *> {
				counter = new test::Done_Counter(task);
				return {counter};
			});
			test::add_script(game, [&](velk::Task *task) -> std::vector<velk::Step *> {
				box = new Dialogue_Step("Tam: ", "One^Two^Three", velk::DIALOGUE_MESSAGE, velk::DIALOGUE_AUTO, task,
					false);
				box->add_monitor(counter);
				box_handle = velk::Step::handle_of(box);
				return {box};
			});
			return false;
		case 1:
			box_open = now;
			harness.capture_after_tick(now);
			snapshot(now);
			test::push_key(SDLK_RIGHT); // the party must not walk while the box is open
			return false;
		case 2:
		case 4:
		case 6:
			test::push_key(SDLK_RETURN);
			return false;
		case 3:
		case 5:
		case 7:
			snapshot(now);
			if (stage == 8) {
				test::push_key(SDLK_RIGHT); // the box has faded out: the party walks again
			}
			return false;
		case 8:
			walked = now;
			harness.capture_after_tick(now);
			snapshot(now);
			return false;
		default:
			return true;
		}
	});
	RUN_HARNESS_OR_SKIP(harness, 3600);
	ASSERT_NE(game, nullptr) << "the start map did not start";
	ASSERT_EQ(snapshots.size(), 5u) << "the run stopped early";

	struct Expect {
		int offset;
		int signals;
		bool dismissed;
		Point<int> leader;
	};
	const std::vector<Expect> expected = {
		{0, 0, false, {1, 1}},	// open on the first page
		{4, 0, false, {1, 1}},	// "One^" paged past
		{8, 0, false, {1, 1}},	// "Two^" paged past
		{-1, 1, true, {1, 1}},	// the last confirm: one done signal, the box gone
		{-1, 1, true, {2, 1}},	// and the party walks again
	};
	for (size_t i = 0; i < expected.size(); i++) {
		SCOPED_TRACE("snapshot " + std::to_string(i));
		EXPECT_EQ(snapshots[i].offset, expected[i].offset);
		EXPECT_EQ(snapshots[i].signals, expected[i].signals);
		EXPECT_EQ(snapshots[i].dismissed, expected[i].dismissed);
		EXPECT_EQ(snapshots[i].leader, expected[i].leader);
	}

	// The font is 5 pixels high: a bottom box 23 pixels high from y 55, 4 pixels in from the sides.
	ASSERT_EQ(font_height, 5);
	const test_support::RGBA outline = {255, 255, 0, 255}, edge = {160, 0, 160, 255}, text = {255, 255, 255, 255};
	const test::Captured_Frame &before = harness.frame(before_box);
	const test::Captured_Frame &open = harness.frame(box_open);
	const test::Captured_Frame &after = harness.frame(walked);
	EXPECT_EQ(open.view_pixel(4, 55), outline);
	EXPECT_EQ(open.view_pixel(139, 77), outline);
	EXPECT_EQ(open.view_pixel(5, 56), edge);
	EXPECT_EQ(open.view_pixel(138, 76), edge);
	// The bands run from the message colours' top one down to their bottom one.
	const test_support::RGBA top_band = open.view_pixel(100, 57), bottom_band = open.view_pixel(100, 75);
	EXPECT_GE(top_band.r, 140);
	EXPECT_LE(bottom_band.r, 100);
	EXPECT_GT(bottom_band.r, 60);
	EXPECT_EQ(top_band.g, 0);
	EXPECT_GT(count_pixels(open, text, 55, 77), 10) << "no text in the box";
	for (const test::Captured_Frame *frame : {&before, &after}) {
		EXPECT_NE(frame->view_pixel(4, 55), outline);
		EXPECT_EQ(count_pixels(*frame, text, 55, 77), 0);
	}
}
