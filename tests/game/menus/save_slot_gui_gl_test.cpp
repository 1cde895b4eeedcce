// The save-slot screen on the real engine and data, driven like a player drives it: keys and
// clicks through SDL's queue, logic ticks, the game clock and the platform clock moved by hand,
// frames read back. Loading from the title, saving with the overwrite question, erasing a damaged
// save, switching to the autosaves with the hint's arrow pointing the way, and the panel's slide
// in and out.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "area_play.h"
#include "arrow_ink.h"
#include "core/globals.h"
#include "core/saves.h"
#include "fake_clock.h"
#include "harness_map.h"
#include "gl_window.h"
#include "menus/dialogs.h"
#include "menus/save_slot_gui.h"
#include "menus/title_gui.h"
#include "menus/widgets/button.h"
#include "menus/widgets/row_lists.h"
#include "menus/widgets/widget.h"
#include "platform_clock.h"
#include "probe_step.h"
#include "sprock/font.h"
#include "sprock/gfx.h"
#include "sprock/image.h"
#include "sprock/pixel_font.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "temp_dir.h"
#include "velk/area.h"
#include "velk/area_game.h"
#include "velk/instance.h"
#include "velk/main.h"
#include "velk/main_loop.h"
#include "velk/save.h"
#include "velk/step.h"

namespace {

namespace fs = std::filesystem;

// The window is twice the 144 x 81 view.
constexpr int scale = 2;

// What the screen answered.
struct Answers {
	std::vector<Save_Slot_Result> results;
	static void record(void *data)
	{
		auto *r = static_cast<Save_Slot_Result *>(data);
		static_cast<Answers *>(r->callback_data)->results.push_back(*r);
	}
};

// The game's window; its log is kept, for a damaged save is reported there.
class Save_Slot_GL : public game_test::Play_Window {
protected:
	Save_Slot_GL() : Play_Window({"+logging"}) {}

	void SetUp() override
	{
		Play_Window::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
	}

	// Starts a new game with gold and saves it to manual slot `slot`; the game stays in progress
	// when keep.
	void write_save(int slot, int gold, bool keep = false)
	{
		Title_GUI maker;
		ASSERT_TRUE(maker.go(-1, false, false));
		velk::globals->instance->gold = gold;
		ASSERT_TRUE(velk::save(save_filename(slot, "save")));
		if (!keep)
			end_game();
	}
	void end_game()
	{
		delete velk::globals->area_game;
		velk::globals->area_game = nullptr;
		velk::globals->instance.reset();
	}

	void pump()
	{
		SDL_Event event;
		while (SDL_PollEvent(&event))
			velk::handle_event(tav::sprock::handle_event(&event));
	}
	void key(SDL_Keycode code, bool down)
	{
		test::push_key_event(code, down);
		pump();
	}
	void tap(SDL_Keycode code)
	{
		key(code, true);
		key(code, false);
	}
	void taps(const std::vector<SDL_Keycode> &codes)
	{
		for (SDL_Keycode code : codes)
			tap(code);
	}
	// A left click at a point of the view.
	void click(int x, int y)
	{
		for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
			SDL_Event e{};
			e.type = type;
			e.button.button = SDL_BUTTON_LEFT;
			e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
			e.button.x = x * scale + scale / 2;
			e.button.y = y * scale + scale / 2;
			SDL_PushEvent(&e);
			pump();
		}
	}
	// One logic tick as the main loop runs it: the timer event, then the screens' update.
	void tick()
	{
		SDL_Event e{};
		e.type = static_cast<Uint32>(tav::sprock::timer_event_id);
		SDL_PushEvent(&e);
		pump();
		tav::sprock::update();
	}
	// Lets a screen's own fade in run out (the questions and the title have one).
	void settle(tav::gui::GUI *screen)
	{
		screen->pre_draw();
		platform_clock.advance(250);
		screen->draw_back();
	}
	// Lets the top slot screen's slide in end.
	Save_Slot_GUI *opened_slot_screen()
	{
		auto *screen = top<Save_Slot_GUI>();
		if (screen == nullptr)
			return nullptr;
		clock.advance(250);
		tick();
		return screen->is_sliding() ? nullptr : screen;
	}
	template <class T> T *top() const
	{
		return tav::sprock::guis.empty() ? nullptr : dynamic_cast<T *>(tav::sprock::guis.back());
	}
	int corrupt_log_lines() const
	{
		std::optional<std::string> log = test_support::read_file(tav::util::get_appdata_dir() + "/log.txt");
		int n = 0;
		for (size_t at = 0; log && (at = log->find("Corrupt save, error=", at)) != std::string::npos; at++)
			n++;
		return n;
	}
	// Draws one frame of the screens, bottom up, over the colour, and reads a pixel of the window.
	void draw_frame(SDL_Color background)
	{
		tav::gfx::clear(background);
		for (tav::gui::GUI *screen : tav::sprock::guis) {
			screen->pre_draw();
			screen->draw_back();
			screen->draw();
			screen->draw_fore();
		}
		tav::gfx::Font::end_batches();
		tav::gfx::internal::flush_font_batches();
	}

	test::Fake_Clock clock{10000};
	test::Fake_Platform_Clock platform_clock{10000};
};

TEST_F(Save_Slot_GL, ADamagedSaveIsListedLoggedOnceAndErasedWhenThePlayerSaysYes)
{
	struct Case {
		const char *name;
		std::vector<SDL_Keycode> answer; // on the erase question
		bool erased;
	};
	// The question starts on "no": the action key alone keeps the file.
	const Case cases[] = {
		{"the action key at once answers no", {SDLK_RETURN}, false},
		{"left to yes, then the action key", {SDLK_LEFT, SDLK_RETURN}, true},
	};
	write_save(0, 10);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		test_support::write_file(save_filename(1, "save"), std::string("\x10\x00\x00\x00garbage", 11));
		const int logged = corrupt_log_lines();
		Answers answers;
		tav::sprock::guis.push_back(new Save_Slot_GUI(false, 0, Answers::record, &answers, false));
		EXPECT_EQ(corrupt_log_lines(), logged + 1);
		Save_Slot_GUI *screen = opened_slot_screen();
		ASSERT_NE(screen, nullptr);
		EXPECT_EQ(screen->get_save_list()->get_items(), (std::vector<std::string>{"0m", "", "", "", ""}));
		const bool exists[] = {true, false, false, false, false};
		const bool corrupt[] = {false, true, false, false, false};
		for (int i = 0; i < 5; i++) {
			EXPECT_EQ(screen->slot_exists(i), exists[i]) << i;
			EXPECT_EQ(screen->slot_corrupt(i), corrupt[i]) << i;
		}

		taps({SDLK_DOWN, SDLK_RETURN});
		tick();
		auto *question = top<Yes_No_GUI>();
		ASSERT_NE(question, nullptr);
		settle(question);
		taps(c.answer);
		tick();
		EXPECT_EQ(fs::exists(save_filename(1, "save")), !c.erased);
		EXPECT_EQ(screen->slot_corrupt(1), !c.erased);
		EXPECT_EQ(screen->get_save_list()->get_selected(), c.erased ? 0 : 1);
		EXPECT_TRUE(answers.results.empty()) << "erasing answers nothing";
		EXPECT_EQ(fs::exists(save_filename(0, "save")), true);

		// Backing out answers -1 and slides the panel up and away.
		platform_clock.advance(250);
		tick();
		ASSERT_EQ(top<Save_Slot_GUI>(), screen);
		tap(SDLK_ESCAPE);
		ASSERT_EQ(answers.results.size(), 1u);
		EXPECT_EQ(answers.results[0].slot, -1);
		EXPECT_TRUE(screen->is_sliding_out());
		clock.advance(249);
		tick();
		EXPECT_EQ(top<Save_Slot_GUI>(), screen);
		clock.advance(1);
		tick();
		EXPECT_TRUE(tav::sprock::guis.empty());
	}
}

TEST_F(Save_Slot_GL, LoadOnTheTitleBringsASavedGameBack)
{
	write_save(2, 777);
	auto *title = new Title_GUI();
	tav::sprock::guis.push_back(title);
	settle(title);
	auto *load = dynamic_cast<Widget_Text_Button *>(title->get_load_button());
	ASSERT_NE(load, nullptr);
	ASSERT_TRUE(load->is_enabled());
	tap(SDLK_RIGHT); // from New game to Load
	tap(SDLK_RETURN);
	tick();
	Save_Slot_GUI *screen = opened_slot_screen();
	ASSERT_NE(screen, nullptr);
	EXPECT_FALSE(screen->is_saving());
	EXPECT_FALSE(screen->is_auto_screen());
	EXPECT_EQ(screen->get_save_list()->get_items(), (std::vector<std::string>{"", "", "0m", "", ""}));

	taps({SDLK_DOWN, SDLK_DOWN, SDLK_RETURN});
	tick();
	auto *question = top<Yes_No_GUI>();
	ASSERT_NE(question, nullptr);
	settle(question);
	tap(SDLK_RETURN); // yes, load it
	tick();

	ASSERT_NE(velk::globals->area_game, nullptr);
	ASSERT_NE(velk::globals->instance, nullptr);
	EXPECT_EQ(velk::globals->instance->gold, 777);
	EXPECT_EQ(game->save_slot, 2);
	EXPECT_TRUE(game->game_loaded);
	// The title is gone at once; the slot screen fades out over the game.
	for (tav::gui::GUI *left : tav::sprock::guis)
		EXPECT_EQ(dynamic_cast<Title_GUI *>(left), nullptr);
	ASSERT_FALSE(tav::sprock::guis.empty());
	EXPECT_EQ(tav::sprock::guis[0], screen);
	EXPECT_TRUE(screen->is_transitioning_out());
	platform_clock.advance(250);
	tick();
	EXPECT_TRUE(tav::sprock::guis.empty());
}

TEST_F(Save_Slot_GL, SavingAsksBeforeOverwritingButNotForAnEmptySlot)
{
	struct Case {
		const char *name;
		std::vector<SDL_Keycode> choose; // on the save screen
		std::vector<SDL_Keycode> answer; // on the overwrite question; empty: none is expected
		int slot;						 // the slot the keys choose
		bool saved;
	};
	const Case cases[] = {
		{"an empty slot saves at once", {SDLK_DOWN, SDLK_RETURN}, {}, 1, true},
		{"an occupied slot, yes", {SDLK_RETURN}, {SDLK_RETURN}, 0, true},
		{"an occupied slot, no", {SDLK_RETURN}, {SDLK_RIGHT, SDLK_RETURN}, 0, false},
		{"an occupied slot, back", {SDLK_RETURN}, {SDLK_ESCAPE}, 0, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		fs::remove(save_filename(1, "save"));
		write_save(0, 10, true);
		velk::globals->instance->gold = 4321;
		game->save_slot = -1;
		show_save_screen(nullptr);
		Save_Slot_GUI *screen = opened_slot_screen();
		ASSERT_NE(screen, nullptr);
		EXPECT_TRUE(screen->is_saving());
		EXPECT_EQ(screen->get_save_list()->get_selected(), 0) << "without a slot the first row";
		// Saving never switches to the autosaves.
		tap(SDLK_RIGHT);
		EXPECT_FALSE(screen->is_switching());

		taps(c.choose);
		tick();
		if (!c.answer.empty()) {
			auto *question = top<Yes_No_GUI>();
			ASSERT_NE(question, nullptr) << "the overwrite question";
			settle(question);
			taps(c.answer);
			tick();
		}
		std::unique_ptr<tav::util::JSON> save;
		ASSERT_NO_THROW(save = load_savegame(c.slot, "save"));
		const int gold = velk::json_to_integer(save->get_root()->find("\"game\"")->find("\"gold\""));
		EXPECT_EQ(gold, c.saved ? 4321 : 10);
		EXPECT_EQ(game->save_slot, c.saved ? c.slot : -1);
		EXPECT_EQ(top<Notification_GUI>() != nullptr, c.saved) << "the notice after saving";
		EXPECT_EQ(screen->is_transitioning_out(), c.saved);

		for (tav::gui::GUI *screen_left : tav::sprock::guis)
			screen_left->exit();
		platform_clock.advance(250);
		tick();
		tick();
		ASSERT_TRUE(tav::sprock::guis.empty());
		end_game();
	}
}

TEST_F(Save_Slot_GL, TheWaitingStepHearsOnceTheNoticeIsClosedOrThePlayerBacksOut)
{
	struct Case {
		const char *name;
		bool game_in_progress;
		std::vector<SDL_Keycode> keys; // on the save screen
		const char *notice;			   // "" for none
		int slot_after;
	};
	const Case cases[] = {
		{"saved", true, {SDLK_DOWN, SDLK_RETURN}, "Game saved.", 4},
		// Nothing to save (no area game): the notice says so and the slot stays as it was.
		{"the save fails", false, {SDLK_DOWN, SDLK_RETURN}, "The game could not be saved.", 3},
		{"backed out", true, {SDLK_ESCAPE}, "", 3},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		fs::remove(save_filename(4, "save"));
		if (c.game_in_progress)
			write_save(0, 10, true);
		game->save_slot = 3;
		test::Done_Counter step(nullptr);
		show_save_screen(&step);
		Save_Slot_GUI *screen = opened_slot_screen();
		ASSERT_NE(screen, nullptr);
		EXPECT_EQ(screen->get_save_list()->get_selected(), 3) << "the game's slot";
		taps(c.keys);
		tick();
		EXPECT_EQ(game->save_slot, c.slot_after);
		EXPECT_EQ(fs::exists(save_filename(4, "save")), c.slot_after == 4);
		auto *notice = top<Notification_GUI>();
		if (*c.notice != 0) {
			ASSERT_NE(notice, nullptr);
			EXPECT_EQ(notice->get_label()->get_text(), c.notice);
			EXPECT_EQ(step.signals, 0) << "not before the notice is closed";
			settle(notice);
			tap(SDLK_RETURN);
			tick();
		}
		else {
			EXPECT_EQ(notice, nullptr);
		}
		EXPECT_EQ(step.signals, 1);

		for (tav::gui::GUI *screen_left : tav::sprock::guis)
			screen_left->exit();
		clock.advance(250);
		platform_clock.advance(250);
		tick();
		tick();
		ASSERT_TRUE(tav::sprock::guis.empty());
		if (c.game_in_progress)
			end_game();
	}
}

TEST_F(Save_Slot_GL, LeftRightAndTheHintSwitchBetweenManualSavesAndAutosaves)
{
	write_save(3, 10);
	std::filesystem::rename(save_filename(3, "save"), save_filename(1, "auto"));
	write_save(0, 10);
	Answers answers;
	tav::sprock::guis.push_back(new Save_Slot_GUI(false, 4, Answers::record, &answers, false));
	Save_Slot_GUI *manual = opened_slot_screen();
	ASSERT_NE(manual, nullptr);
	EXPECT_EQ(manual->get_save_list()->get_selected(), 4);

	tap(SDLK_RIGHT);
	ASSERT_TRUE(manual->is_switching());
	Save_Slot_GUI *autosaves = manual->get_other_screen();
	ASSERT_NE(autosaves, nullptr);
	EXPECT_TRUE(autosaves->is_auto_screen());
	EXPECT_FALSE(autosaves->is_sliding()) << "shown at rest";
	EXPECT_EQ(autosaves->get_caption(), "Autosaves");
	EXPECT_EQ(autosaves->get_save_list()->get_items(), (std::vector<std::string>{"", "0m", "", "", ""}));
	EXPECT_EQ(autosaves->get_save_list()->get_selected(), 0);
	clock.advance(249);
	tick();
	EXPECT_EQ(top<Save_Slot_GUI>(), manual);
	clock.advance(1);
	tick();
	ASSERT_EQ(tav::sprock::guis.size(), 1u);
	EXPECT_EQ(top<Save_Slot_GUI>(), autosaves);

	// On the autosaves right does nothing, a click on the hint goes back.
	tap(SDLK_RIGHT);
	EXPECT_FALSE(autosaves->is_switching());
	const tav::util::Rectangle<int> hint = Save_Slot_GUI::hint_rectangle(true, tav::sprock::screen_size,
		tav::sprock::font->get_height(), tav::sprock::font->get_text_width(velk::translate(1643)),
		velk::globals->bold_font->get_height(), game->selection_arrow->size);
	click(hint.x + hint.w / 2, hint.y + hint.h / 2);
	ASSERT_TRUE(autosaves->is_switching());
	EXPECT_EQ(autosaves->get_other_screen()->get_caption(), "Saved games");
	clock.advance(250);
	tick();
	auto *back = top<Save_Slot_GUI>();
	ASSERT_NE(back, nullptr);
	EXPECT_FALSE(back->is_auto_screen());

	// Over to the autosaves once more, and load the second: the answer says it is an autosave.
	tap(SDLK_RIGHT);
	clock.advance(250);
	tick();
	Save_Slot_GUI *again = top<Save_Slot_GUI>();
	ASSERT_NE(again, nullptr);
	ASSERT_TRUE(again->is_auto_screen());
	taps({SDLK_DOWN, SDLK_RETURN});
	tick();
	auto *question = top<Yes_No_GUI>();
	ASSERT_NE(question, nullptr);
	settle(question);
	tap(SDLK_RETURN);
	tick();
	ASSERT_EQ(answers.results.size(), 1u);
	EXPECT_EQ(answers.results[0].slot, 1);
	EXPECT_TRUE(answers.results[0].exists);
	EXPECT_TRUE(answers.results[0].is_auto);
	EXPECT_EQ(answers.results[0].callback_data, &answers);
}

TEST_F(Save_Slot_GL, TheHintsArrowPointsToTheOtherScreen)
{
	// The hint blinks on the bottom line: on the saved games at the right, its text and then the
	// arrow pointing right, to the autosaves; on the autosaves at the left, the arrow pointing left
	// and then its text. A frame with it and one without tell the arrow's ink apart from the text's.
	auto hint_arrow = [this](tav::util::Rectangle<int> corner) {
		std::optional<game_test::Screen_Box> shown, hidden;
		for (int i = 0; i < 2; i++) {
			draw_frame(tav::sprock::black);
			(velk::Globals::get_ticks() % 500 < 250 ? shown : hidden) = game_test::read_screen_box(corner);
			clock.advance(250);
		}
		return shown && hidden ? game_test::arrow_ink(*shown, *hidden) : game_test::Arrow_Ink{};
	};
	Answers answers;
	tav::sprock::guis.push_back(new Save_Slot_GUI(false, 0, Answers::record, &answers, false));
	ASSERT_NE(opened_slot_screen(), nullptr);
	const game_test::Arrow_Ink to_autosaves = hint_arrow({121, 55, 23, 26});
	EXPECT_EQ(to_autosaves.bounds, (tav::util::Rectangle<int>{122, 67, 9, 8}));
	EXPECT_EQ(to_autosaves.pointing, "right");

	tap(SDLK_RIGHT);
	clock.advance(250);
	tick();
	auto *autosaves = top<Save_Slot_GUI>();
	ASSERT_TRUE(autosaves != nullptr && autosaves->is_auto_screen());
	const game_test::Arrow_Ink to_saved_games = hint_arrow({0, 55, 24, 26});
	EXPECT_EQ(to_saved_games.bounds, (tav::util::Rectangle<int>{14, 67, 9, 8}));
	EXPECT_EQ(to_saved_games.pointing, "left");
}

TEST_F(Save_Slot_GL, ARowShowsOnlyTheMembersItsSaveHolds)
{
	// Slot 0: a new game, Wren alone. Slot 1: the same party after a second member joined.
	{
		Title_GUI maker;
		ASSERT_TRUE(maker.go(-1, false, false));
		ASSERT_EQ(velk::globals->instance->players.size(), 1u);
		ASSERT_TRUE(velk::save(save_filename(0, "save")));
		velk::Player_Stats second = velk::globals->instance->players[0];
		second.name = "Brann";
		velk::globals->instance->players.push_back(second);
		ASSERT_TRUE(velk::save(save_filename(1, "save")));
		end_game();
	}
	Answers answers;
	// Row 2 (empty) is selected, so rows 0 and 1 are drawn alike but for what their saves hold.
	tav::sprock::guis.push_back(new Save_Slot_GUI(false, 2, Answers::record, &answers, false));
	Save_Slot_GUI *screen = opened_slot_screen();
	ASSERT_NE(screen, nullptr);
	EXPECT_EQ(screen->get_save_list()->get_items(), (std::vector<std::string>{"0m", "0m", "", "", ""}));
	draw_frame({0, 0, 0, 255});
	Widget_List *list = screen->get_save_list();
	const int fh = tav::sprock::font->get_height();
	// The window columns of the right half of a row that hold anything but the row's own panel.
	auto drawn_columns = [&](int row) {
		const int x0 = (list->get_x() + list->get_width() / 2) * scale, x1 = (list->get_x() + list->get_width()) * scale;
		const int y0 = (list->get_y() + row * fh) * scale, h = fh * scale;
		const std::vector<unsigned char> px = test_support::read_target(x0, y0, x1 - x0, h);
		const size_t w = static_cast<size_t>(x1 - x0);
		auto at = [&](size_t x, size_t y) { return test_support::RGBA{px[(y * w + x) * 4], px[(y * w + x) * 4 + 1],
												px[(y * w + x) * 4 + 2], px[(y * w + x) * 4 + 3]}; };
		const test_support::RGBA panel = at(w - 1, 0);
		int columns = 0;
		for (size_t x = 0; x < w; x++)
			for (size_t y = 0; y < static_cast<size_t>(h); y++)
				if (at(x, y) != panel) {
					columns++;
					break;
				}
		return columns;
	};
	const int alone = drawn_columns(0), both = drawn_columns(1);
	ASSERT_GT(both, 0);
	ASSERT_GT(alone, 0) << "Wren's portrait and experience are missing";
	// One portrait and one number take about half the room of two of each.
	EXPECT_LT(alone, both * 6 / 10) << "the save of one member shows a second one";
	EXPECT_GT(alone, both * 4 / 10);
}

TEST(Save_Slot_Hint, TheHintSitsAtTheBottomLeftOrRight)
{
	struct Case {
		bool is_auto;
		tav::util::Size<int> screen;
		int fh, tw, bh;
		tav::util::Size<int> arrow;
		tav::util::Rectangle<int> expected;
	};
	const Case cases[] = {
		// y = 81 - (4.05 + 7) = 69 (truncated); the arrow 1 pixel above: (9 - 7) / 2.
		{true, {144, 81}, 7, 40, 7, {9, 9}, {14, 68, 51, 8}},
		{false, {144, 81}, 7, 40, 7, {9, 9}, {79, 68, 51, 8}},
		// A taller bold font pulls the arrow down; odd differences truncate.
		{true, {160, 90}, 6, 20, 10, {5, 7}, {18, 80, 27, 6}},
		{false, {160, 90}, 6, 20, 10, {5, 7}, {115, 80, 27, 6}},
	};
	for (const Case &c : cases) {
		const tav::util::Rectangle<int> r =
			Save_Slot_GUI::hint_rectangle(c.is_auto, c.screen, c.fh, c.tw, c.bh, c.arrow);
		EXPECT_EQ(r.x, c.expected.x) << c.is_auto << " " << c.screen.w;
		EXPECT_EQ(r.y, c.expected.y) << c.is_auto << " " << c.screen.w;
		EXPECT_EQ(r.w, c.expected.w) << c.is_auto << " " << c.screen.w;
		EXPECT_EQ(r.h, c.expected.h) << c.is_auto << " " << c.screen.w;
	}
}

TEST_F(Save_Slot_GL, ThePanelSlidesDownIntoPlaceAndBackUpOnTheGameClock)
{
	// The colours: what lies below (red), the panel (ink 24), its bottom edge (13, 14, 15, 16).
	const SDL_Color below = {255, 0, 0, 255};
	const test_support::RGBA red{255, 0, 0, 255};
	const test_support::RGBA ink{30, 26, 56, 255};
	const test_support::RGBA edge[] = {{124, 222, 104, 255}, {46, 158, 96, 255}, {24, 98, 72, 255}, {14, 56, 50, 255}};
	struct Probe {
		int y; // a window row at x = 4, left of the list
		test_support::RGBA colour;
	};
	struct Case {
		const char *name;
		bool out;
		int elapsed;
		std::vector<Probe> probes;
	};
	// Halfway (125 ms) the panel is (81 + 4 + 4) / 4 = 22.25 pixels up: its edge lines cover
	// window rows 118 to 125, two each.
	const std::vector<Probe> halfway = {{60, ink}, {116, ink}, {118, edge[0]}, {120, edge[1]}, {122, edge[2]},
		{124, edge[3]}, {140, red}, {160, red}};
	const Case cases[] = {
		{"sliding in, at the start: all above the screen", false, 0, {{0, red}, {80, red}, {160, red}}},
		{"sliding in, halfway", false, 125, halfway},
		{"at rest", false, 250, {{0, ink}, {80, ink}, {160, ink}}},
		{"sliding out, halfway", true, 125, halfway},
	};
	Answers answers;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		auto *screen = new Save_Slot_GUI(false, 0, Answers::record, &answers, false);
		tav::sprock::guis.push_back(screen);
		if (c.out) {
			clock.advance(250);
			tick();
			tap(SDLK_ESCAPE);
			ASSERT_TRUE(screen->is_sliding_out());
		}
		clock.advance(c.elapsed);
		tick();
		draw_frame(below);
		for (const Probe &p : c.probes)
			EXPECT_EQ(test_support::target_pixel(4, p.y), p.colour) << "row " << p.y;
		screen->exit();
		tick();
		ASSERT_TRUE(tav::sprock::guis.empty());
	}
}

TEST(Sliding_Menu, TheOffsetFallsQuadraticallyOverAQuarterSecond)
{
	struct Case {
		bool in;
		int elapsed;
		float offset;
	};
	// A 81-pixel screen and a 4-pixel shadow: 89 pixels all told.
	const Case cases[] = {
		{true, 0, -89.0f},
		{true, 125, -22.25f},
		{true, 250, 0.0f},
		{true, 1000, 0.0f},
		{false, 0, 0.0f},
		{false, 50, -3.56f},
		{false, 125, -22.25f},
		{false, 250, -89.0f},
		{false, 400, -89.0f},
	};
	for (const Case &c : cases)
		EXPECT_FLOAT_EQ(Sliding_Menu_GUI::slide_offset(c.in, c.elapsed, 81, 4), c.offset) << c.in << " " << c.elapsed;
}

} // namespace
