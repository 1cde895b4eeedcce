// The choice boxes, the yes/no question and the notice answered like a player answers them: keys
// through SDL's queue, logic ticks, the platform clock moved past the opening and closing. Each
// dialog answers once, with the creator's data, and frees the data it owns even when it is closed
// without an answer.
#include "dialogs_fixture.h"

#include <functional>

#include "velk/omnipresent.h"

using dialogs_test::Counted;
using dialogs_test::Counted_Recorder;
using dialogs_test::Dialogs_GL;
using dialogs_test::Recorder;

// ---- choice boxes ----

namespace {

// Builds a positioned choice box with alignment, paddings and fractions all 0, three visible rows
// and a 100-pixel width, answering through Recorder::on_choice with the recorder as its callback
// data; resize lays it out for the screen before the test pushes it.
Positioned_Multiple_Choice_GUI *make_choice_box(Recorder *recorder, int back_value, std::string caption = "PICK",
	std::vector<std::string> choices = {"ONE", "TWO", "THREE"}, int rows = 3)
{
	auto *box = new Positioned_Multiple_Choice_GUI(true, std::move(caption), std::move(choices), back_value, 0, 0, 0,
		0, 0, 0, 0.0f, 0.0f, Recorder::on_choice, recorder, rows, 100, true, 0.0f, nullptr);
	box->resize(tav::sprock::screen_size);
	return box;
}

} // namespace

TEST_F(Dialogs_GL, a_choice_box_answers_with_the_chosen_row_or_as_its_back_value_says)
{
	// back_value decides what back does: 0 or more answers as that row whatever is selected, -1 or
	// any other negative value is ignored, and -2 closes without an answer. answers and choice are
	// what the recorder should hold, closes whether the box started leaving, and button_sounds how
	// many button sounds the taps caused.
	struct Case {
		const char *name;
		int back_value;
		std::vector<SDL_Keycode> taps;
		int answers;
		int choice;
		bool closes;
		int button_sounds;
	};
	// A row is activated with the list's own button sound; back sounds it in the box.
	const Case cases[] = {
		{"the second row down, then the action", -1, {SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}, 1, 2, true, 1},
		{"the first row at once", -1, {SDLK_RETURN}, 1, 0, true, 1},
		{"back answers as row 0", 0, {SDLK_ESCAPE}, 1, 0, true, 1},
		{"back answers as row 2", 2, {SDLK_DOWN, SDLK_ESCAPE}, 1, 2, true, 1},
		{"back is ignored", -1, {SDLK_ESCAPE}, 0, -1, false, 0},
		{"back is ignored for any other negative value", -5, {SDLK_ESCAPE}, 0, -1, false, 0},
		{"back closes without an answer", -2, {SDLK_ESCAPE}, 0, -1, true, 1},
		{"a key that is no binding", 0, {SDLK_a}, 0, -1, false, 0},
	};
	// Each case gets a fresh recorder and box; close_all at the end empties the screen list, so
	// the next box is alone.
	for (const Case &c : cases) {
		Recorder recorder;
		auto *box = open(make_choice_box(&recorder, c.back_value));
		// Sounds played while opening are dropped, so button_sounds counts only what the taps
		// caused.
		sounds->played.clear();
		for (SDL_Keycode k : c.taps) {
			tap_key(k);
		}
		tick();
		// ASSERT, not EXPECT: a wrong count stops the case before choices[0] is read.
		ASSERT_EQ(recorder.choices.size(), static_cast<size_t>(c.answers)) << c.name;
		if (c.answers > 0) {
			EXPECT_EQ(recorder.choices[0], c.choice) << c.name;
		}
		// A box that closes is only leaving here; it stays in the screen list until close_all
		// moves the clock on.
		EXPECT_EQ(box->is_transitioning_out(), c.closes) << c.name;
		EXPECT_EQ(button_sounds(), c.button_sounds) << c.name;
		close_all();
	}
}

// The back value 1 makes the first back answer 1; the second back and the RETURN arrive while the
// box is already closing.
TEST_F(Dialogs_GL, a_choice_box_answers_only_once_and_ignores_rows_pressed_while_it_closes)
{
	Recorder recorder;
	auto *box = open(make_choice_box(&recorder, 1));
	tap_key(SDLK_ESCAPE);
	tap_key(SDLK_ESCAPE);
	tap_key(SDLK_RETURN);
	tick();
	tick();
	// Exactly one answer, from the first back, and none from the later keys.
	EXPECT_EQ(recorder.choices, (std::vector<int>{1}));
	EXPECT_TRUE(box->is_transitioning_out());
	// Still listed during its 250 ms closing transition.
	EXPECT_EQ(tav::sprock::guis.size(), 1u);
	platform_clock.advance(250);
	tick();
	// One more tick once the clock has passed the closing removes the box.
	EXPECT_TRUE(tav::sprock::guis.empty()); // gone, and deleted by the platform
}

TEST_F(Dialogs_GL, a_choice_box_takes_no_answer_while_it_is_still_opening)
{
	Recorder recorder;
	// Pushed without open: pre_draw and draw_back run but the clock stays put, so the opening
	// transition has not ended.
	auto *box = push(make_choice_box(&recorder, -1));
	box->pre_draw();
	box->draw_back();
	tap_key(SDLK_RETURN);
	tick();
	// The RETURN during the opening gives no answer.
	EXPECT_TRUE(recorder.choices.empty());
	// The same steps open uses: move the clock 250 ms, then draw_back, and the box is open.
	platform_clock.advance(250);
	box->draw_back();
	tap_key(SDLK_RETURN);
	tick();
	// RETURN now answers with row 0, the row selected from the start.
	EXPECT_EQ(recorder.choices, (std::vector<int>{0}));
}

// A loop that draws no frame (behind its time, or a driver that declines frames) still opens its
// boxes: the opening runs out on the logic ticks and the box takes the answer after it.
TEST_F(Dialogs_GL, a_box_opens_on_the_logic_ticks_and_takes_its_answer_with_no_frame_drawn)
{
	// One recorder serves both cases; total() taken before each case is the baseline its single
	// answer is counted from.
	Recorder recorder;
	const struct {
		const char *name;
		std::function<tav::gui::GUI *()> make;
	} cases[] = {
		{"a choice box", [&] { return make_choice_box(&recorder, -1); }},
		{"a yes/no question", [&] { return new Yes_No_GUI("SURE", true, Recorder::on_yes_no, &recorder, true); }},
	};
	for (const auto &c : cases) {
		const int answers = recorder.total();
		tav::gui::GUI *box = push(c.make());
		// No pre_draw or draw_back is called anywhere in this loop; only the ticks move the box
		// along.
		tick();
		tap_key(SDLK_RETURN); // still opening: dropped
		tick();
		EXPECT_EQ(recorder.total(), answers) << c.name;
		// The assertion after the loop shows the opening has ended within these ticks, with no
		// frame drawn.
		for (int i = 0; i < 13; i++) { // 208 ms of ticks
			platform_clock.advance(16);
			tick();
		}
		EXPECT_FALSE(box->is_transitioning_in()) << c.name;
		tap_key(SDLK_RETURN);
		tick();
		// Exactly one more answer, and the box starts leaving.
		EXPECT_EQ(recorder.total(), answers + 1) << c.name;
		EXPECT_TRUE(box->is_transitioning_out()) << c.name;
		close_all();
	}
	// RETURN on the starting selections: the choice box answers row 0, the question answers yes,
	// not cancelled.
	EXPECT_EQ(recorder.choices, (std::vector<int>{0}));
	EXPECT_EQ(recorder.yes_no, (std::vector<std::pair<bool, bool>>{{true, false}}));
}

TEST_F(Dialogs_GL, a_positioned_box_is_sized_by_its_caption_its_choices_and_the_scroll_bar)
{
	// The test font: 5 pixels high, 4 pixels a letter but the last, which takes 3.
	struct Case {
		const char *name;
		std::string caption;
		std::vector<std::string> choices;
		int window_width;
		int window_height;
		bool has_caption_label;
	};
	// Only a non-empty caption gives the box a caption label, as the "no caption" case checks.
	const Case cases[] = {
		// A caption line and three rows: 5 * 4 + 4 + 12 high; the caption (15) narrows the
		// box, then "THREE" (19) + 7 + 6 wide.
		{"caption and three rows", "PICK", {"ONE", "TWO", "THREE"}, 32, 36, true},
		// Without a caption nothing narrows the 100 pixels: 100 + 7 + 6 wide, 5 * 3 + 4 + 6 high.
		{"no caption", "", {"ONE", "TWO", "THREE"}, 113, 25, false},
		// A fourth choice needs the scroll bar: 7 more.
		{"more choices than rows", "PICK", {"ONE", "TWO", "THREE", "FOUR"}, 39, 36, true},
		// A caption wider than every choice: its widest line (39) + 7 + 6.
		{"the caption is the widest", "LONGCAPTIO", {"ONE"}, 52, 36, true},
		// Two caption lines (wrapped at the box's 100 pixels): one row more of height.
		{"a caption of two lines", "WORDS WORDS WORDS WORDS WORDS WORDS", {"ONE"}, 101, 41, true},
	};
	for (const Case &c : cases) {
		Recorder recorder;
		auto *box = open(make_choice_box(&recorder, -1, c.caption, c.choices));
		// Width and height are compared against the sums traced in the case comments.
		EXPECT_EQ(box->get_window()->get_width(), c.window_width) << c.name;
		EXPECT_EQ(box->get_window()->get_height(), c.window_height) << c.name;
		EXPECT_EQ(box->get_caption_label() != nullptr, c.has_caption_label) << c.name;
		close_all();
	}
}

TEST_F(Dialogs_GL, a_positioned_box_sits_where_its_alignment_and_fractions_put_it)
{
	// Worked from the paddings and a tenth: top left, a tenth in, is 2 + 14 = 16 and 4 + 8 = 12;
	// bottom right, a tenth in, is 144 - 3 - 14 - 113 = 14 and 81 - 5 - 8 - 25 = 43; centred is
	// (144 - 113) / 2 = 15 and (81 - 25) / 2 = 28.
	struct Case {
		const char *name;
		int h_align, v_align;
		float x_fraction, y_fraction;
		int x, y;
	};
	// A 113 x 25 box on the 144 x 81 screen, paddings 2 left, 3 right, 4 top, 5 bottom; a tenth
	// is 14 pixels across and 8 down.
	const Case cases[] = {
		{"top left", -1, -1, 0.0f, 0.0f, 2, 4},
		{"top left, a tenth in", -1, -1, 0.1f, 0.1f, 16, 12},
		{"centred: neither fractions nor paddings count", 0, 0, 0.5f, 0.5f, 15, 28},
		{"bottom right, a tenth in", 1, 1, 0.1f, 0.1f, 14, 43},
	};
	for (const Case &c : cases) {
		Recorder recorder;
		// Built directly rather than by make_choice_box, so the alignments, paddings and fractions
		// can vary per case.
		auto *box = new Positioned_Multiple_Choice_GUI(false, "", {"ONE", "TWO", "THREE"}, -1, c.h_align, c.v_align,
			2, 3, 4, 5, c.x_fraction, c.y_fraction, Recorder::on_choice, &recorder, 3, 100, true, 0.0f, nullptr);
		box->resize(tav::sprock::screen_size);
		open(box);
		EXPECT_EQ(box->get_window()->get_x(), c.x) << c.name;
		EXPECT_EQ(box->get_window()->get_y(), c.y) << c.name;
		close_all();
	}
}

TEST_F(Dialogs_GL, the_battle_choice_box_takes_the_bottom_left_half_and_opens_at_once)
{
	Recorder recorder;
	// Pushed with push, not open: there is no opening to wait out.
	auto *box = push(new Battle_Multiple_Choice_GUI("", {"RUN", "STAY"}, 1, Recorder::on_choice, &recorder));
	box->resize(tav::sprock::screen_size);
	// 3 % in: 4 pixels from the left, 2 from the bottom; (144 - 8) / 2 wide; 5 * 2 + 4 + 6 high.
	EXPECT_EQ(box->get_window()->get_x(), 4);
	EXPECT_EQ(box->get_window()->get_y(), 58);
	EXPECT_EQ(box->get_window()->get_width(), 68);
	EXPECT_EQ(box->get_window()->get_height(), 20);
	// No opening transition: the first key counts.
	tap_key(SDLK_DOWN);
	// The selection is already 1 straight after the tap, with no tick between.
	EXPECT_EQ(box->get_selected(), 1);
	tap_key(SDLK_RETURN);
	tick();
	EXPECT_EQ(recorder.choices, (std::vector<int>{1}));
	// No clock advance is needed: one tick after the answer leaves the screen list empty.
	tick();
	EXPECT_TRUE(tav::sprock::guis.empty());
}

// ---- yes/no ----

TEST_F(Dialogs_GL, a_yes_no_question_answers_by_its_buttons_and_by_back_only_when_back_cancels)
{
	// back_cancels decides whether back answers at all; start_on_no starts the selection on no.
	struct Case {
		const char *name;
		bool back_cancels;
		bool start_on_no;
		std::vector<SDL_Keycode> taps;
		int answers;
		bool yes;
		bool cancelled;
		int button_sounds;
	};
	const Case cases[] = {
		{"yes", true, false, {SDLK_RETURN}, 1, true, false, 1},
		{"right to no", true, false, {SDLK_RIGHT, SDLK_RETURN}, 1, false, false, 1},
		{"right and back left to yes", false, false, {SDLK_RIGHT, SDLK_LEFT, SDLK_RETURN}, 1, true, false, 1},
		{"starting on no", false, true, {SDLK_RETURN}, 1, false, false, 1},
		{"back cancels", true, false, {SDLK_ESCAPE}, 1, false, true, 1},
		{"back does nothing", false, false, {SDLK_ESCAPE}, 0, false, false, 0},
	};
	for (const Case &c : cases) {
		Recorder recorder;
		auto *box = new Yes_No_GUI("SURE", c.back_cancels, Recorder::on_yes_no, &recorder, true);
		// set_selected(false) before opening makes no the starting button.
		if (c.start_on_no) {
			box->set_selected(false);
		}
		open(box);
		sounds->played.clear();
		for (SDL_Keycode k : c.taps) {
			tap_key(k);
		}
		tick();
		ASSERT_EQ(recorder.yes_no.size(), static_cast<size_t>(c.answers)) << c.name;
		if (c.answers > 0) {
			EXPECT_EQ(recorder.yes_no[0].first, c.yes) << c.name;
			EXPECT_EQ(recorder.yes_no[0].second, c.cancelled) << c.name;
		}
		// The question starts leaving exactly when it answered; an ignored back leaves it open.
		EXPECT_EQ(box->is_transitioning_out(), c.answers > 0) << c.name;
		EXPECT_EQ(button_sounds(), c.button_sounds) << c.name;
		close_all();
	}
}

TEST_F(Dialogs_GL, a_yes_no_question_without_a_callback_still_closes)
{
	// Null callback and data: RETURN must still start the closing.
	auto *box = open(new Yes_No_GUI("SURE", true, nullptr, nullptr, false));
	tap_key(SDLK_RETURN);
	tick();
	EXPECT_TRUE(box->is_transitioning_out());
}

TEST_F(Dialogs_GL, a_key_while_the_box_opens_is_dropped_by_the_question_and_taken_by_the_notice)
{
	Recorder recorder;
	// Pushed and given pre_draw only, so the opening has not run out when the keys arrive.
	auto *question = push(new Yes_No_GUI("SURE", true, Recorder::on_yes_no, &recorder, true));
	question->pre_draw();
	tap_key(SDLK_RETURN);
	tap_key(SDLK_ESCAPE);
	tick();
	// Both the RETURN and the ESCAPE are dropped: no answer, and the question stays open.
	EXPECT_TRUE(recorder.yes_no.empty());
	EXPECT_FALSE(question->is_transitioning_out());
	close_all();

	// The notice is put in the same state, yet its RETURN is taken: it answers once and starts
	// leaving.
	auto *notice = push(new Notification_GUI("HELLO", Recorder::on_notice, &recorder, true));
	notice->pre_draw();
	tap_key(SDLK_RETURN);
	tick();
	EXPECT_EQ(recorder.notices, 1);
	EXPECT_TRUE(notice->is_transitioning_out());
}

TEST_F(Dialogs_GL, a_box_shrinks_to_its_text_or_its_buttons_and_a_notice_wraps_at_118_pixels)
{
	enum Box { QUESTION, NOTICE };
	// Worked text width: "REALLY QUIT NOW" is 23 + 15 + 11 for the words plus 2 spaces of 4, which
	// is 57, and with 12 more gives 69. Each extra text line adds 6 to the height: 29 for one
	// line, 35 for the two-line question, 41 for the three-line notice. The unshrunk question's
	// 108 is three quarters of the 144-pixel screen.
	struct Case {
		const char *name;
		Box box;
		std::string text;
		bool shrink;
		int width, height;
	};
	// Words measure 4 pixels a letter less one, spaces 4; text lines are 6 apart. The question's
	// buttons "YES" (18) and "NO" (14) and the notice's OK (14) are 11 high. A question wraps at 96; a
	// notice at 118, and it is never wider than 130.
	const Case cases[] = {
		{"a short question: the buttons and 14", QUESTION, "SURE", true, 46, 29},
		{"a question (57) wider than the buttons: the text and 12", QUESTION, "REALLY QUIT NOW", true, 69, 29},
		{"a question not shrunk: three quarters of the screen", QUESTION, "SURE", false, 108, 29},
		{"a long question wraps at 96: its widest line (91) and 12", QUESTION,
			"THIS QUESTION IS FAR TOO LONG TO FIT ON ONE LINE", true, 103, 35},
		{"a notice narrower than the button: the button and 12", NOTICE, "HI", true, 26, 29},
		{"a notice line (42) wider than the button: the text and 12", NOTICE, "HELLO THERE", true, 54, 29},
		{"a notice not shrunk", NOTICE, "HI", false, 130, 29},
		{"a notice of three lines, the widest 109", NOTICE,
			"A MESSAGE THAT GOES ON AND ON AND ON UNTIL IT NEEDS THREE LINES OF TEXT", true, 121, 41},
		{"a notice of three lines, not shrunk", NOTICE,
			"A MESSAGE THAT GOES ON AND ON AND ON UNTIL IT NEEDS THREE LINES OF TEXT", false, 130, 41},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Widget_Window *window = nullptr;
		if (c.box == QUESTION) {
			window = open(new Yes_No_GUI(c.text, false, nullptr, nullptr, c.shrink))->get_window();
		} else {
			auto *notice = open(new Notification_GUI(c.text, nullptr, nullptr, c.shrink));
			// The notice's label stays within its 118-pixel wrap width, whatever the text.
			EXPECT_LE(notice->get_label()->get_width(), 118);
			window = notice->get_window();
		}
		EXPECT_EQ(window->get_width(), c.width);
		EXPECT_EQ(window->get_height(), c.height);
		close_all();
	}
}

TEST_F(Dialogs_GL, a_hooked_question_is_drawn_only_in_the_always_present_games_pass)
{
	(*globals)->omnipresent_game = new velk::Omnipresent_Game();
	(*globals)->omnipresent_game->set_hide_red_triangle(true);
	// The same question is drawn once unhooked and once hooked; the omnipresent game above hides
	// its red triangle.
	for (bool hooked : {false, true}) {
		auto *box = open(new Yes_No_GUI("SURE", false, nullptr, nullptr, true));
		box->hook_omnipresent(hooked, true);
		// A point 2 pixels inside the window's top-left corner, read against the black clear.
		const int x = box->get_window()->get_x() + 2, y = box->get_window()->get_y() + 2;

		clear_view();
		draw_screen_pass(box);
		// Any colour other than the clear's opaque black means the box's own pass drew there.
		const bool drawn_in_screen_pass = view_pixel(x, y) != test_support::RGBA{0, 0, 0, 255};
		(*globals)->omnipresent_game->draw_fore();
		// Text queued by the omnipresent game's draw_fore must be flushed before the pixel is read
		// again.
		flush();
		const bool drawn_at_all = view_pixel(x, y) != test_support::RGBA{0, 0, 0, 255};

		// A hooked box is skipped by its own pass and drawn only by the omnipresent game; an
		// unhooked one is drawn in its own pass. Both end up on the view.
		EXPECT_EQ(drawn_in_screen_pass, !hooked) << "hooked " << hooked;
		EXPECT_TRUE(drawn_at_all) << "hooked " << hooked;
		close_all();
	}
}

// ---- notices ----

TEST_F(Dialogs_GL, a_notice_closes_on_ok_or_back_with_the_creators_data)
{
	struct Case {
		const char *name;
		SDL_Keycode key;
		int button_sounds;
	};
	// OK and back both answer a notice, each with one button sound.
	const Case cases[] = {{"OK", SDLK_RETURN, 1}, {"back", SDLK_ESCAPE, 1}};
	for (const Case &c : cases) {
		Recorder recorder;
		auto *box = open(new Notification_GUI("HELLO", Recorder::on_notice, &recorder, false));
		sounds->played.clear();
		tap_key(c.key);
		tick();
		EXPECT_EQ(recorder.notices, 1) << c.name;
		EXPECT_TRUE(box->is_transitioning_out()) << c.name;
		EXPECT_EQ(button_sounds(), c.button_sounds) << c.name;
		close_all();
	}
}

// ---- ownership ----

TEST_F(Dialogs_GL, a_dialog_closed_without_an_answer_frees_its_data_and_calls_nobody)
{
	// Each maker gives its dialog a Counted as owned callback data; Counted raises freed when it
	// is destroyed.
	struct Case {
		const char *name;
		std::function<tav::gui::GUI *(Recorder *, int *)> make;
	};
	const Case cases[] = {
		{"positioned choice", [](Recorder *r, int *freed) {
			 auto *box = make_choice_box(r, 0);
			 box->own_callback_data(std::make_unique<Counted>(freed));
			 return static_cast<tav::gui::GUI *>(box);
		 }},
		{"battle choice", [](Recorder *r, int *freed) {
			 auto *box = new Battle_Multiple_Choice_GUI("", {"A", "B"}, 0, Recorder::on_choice, r);
			 box->own_callback_data(std::make_unique<Counted>(freed));
			 return static_cast<tav::gui::GUI *>(box);
		 }},
		{"yes/no", [](Recorder *r, int *freed) {
			 auto *box = new Yes_No_GUI("SURE", true, Recorder::on_yes_no, r, true);
			 box->own_callback_data(std::make_unique<Counted>(freed));
			 return static_cast<tav::gui::GUI *>(box);
		 }},
		{"notice", [](Recorder *r, int *freed) {
			 auto *box = new Notification_GUI("HI", Recorder::on_notice, r, true);
			 box->own_callback_data(std::make_unique<Counted>(freed));
			 return static_cast<tav::gui::GUI *>(box);
		 }},
	};
	for (const Case &c : cases) {
		Recorder recorder;
		int freed = 0;
		// The recorder is the callback data the dialog calls; the Counted is only owned, so its
		// freeing is counted apart from any answer.
		tav::gui::GUI *box = open(c.make(&recorder, &freed));
		box->exit(); // as a quit from the pause closes every screen
		// The first tick acts on the exit; after the 250 ms closing, the second removes and
		// deletes the dialog.
		tick();
		platform_clock.advance(250);
		tick();
		EXPECT_TRUE(tav::sprock::guis.empty()) << c.name;
		// The owned data is freed exactly once, and total() 0 shows exit called no callback.
		EXPECT_EQ(freed, 1) << c.name;
		EXPECT_EQ(recorder.total(), 0) << c.name;
	}
}

TEST_F(Dialogs_GL, an_answered_dialog_hands_its_data_to_the_callback_and_frees_it_afterwards)
{
	int freed = 0;
	std::vector<int> seen;
	// The recorder is both the box's callback data and the data it owns: the box gets the raw
	// pointer first, then takes ownership.
	auto owned = std::make_unique<Counted_Recorder>(&freed, &seen);
	auto *box = make_choice_box(owned.get(), 1);
	box->own_callback_data(std::move(owned));
	open(box);
	// DOWN selects row 1 and RETURN answers with it; the back value 1 is not used.
	tap_key(SDLK_DOWN);
	tap_key(SDLK_RETURN);
	tick();
	EXPECT_EQ(freed, 0); // alive while the box closes
	platform_clock.advance(250);
	tick();
	EXPECT_EQ(freed, 1);
	// The destructor copied the choices into seen, so {1} shows the callback wrote to the recorder
	// before the box freed it.
	EXPECT_EQ(seen, (std::vector<int>{1}));
}
