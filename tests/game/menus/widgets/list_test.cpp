// The scrolling list driven like a player: keys and pad-less action presses, taps and drags,
// the wheel, the scroll bar's arrows and thumb; and the quantity list's descriptions on the third
// button, on a disabled row and after a long press.
#include "widget_gallery.h"

#include "sprock/translation.h"
#include "velk/globals.h"

using gallery::Gallery_GUI;
using gallery::row_height;
using gallery::Single_GUI;
using gallery::Widget_Test;

class Widget_List_GL : public Widget_Test {
protected:
	void SetUp() override
	{
		Widget_Test::SetUp();
		if (IsSkipped() || HasFatalFailure()) {
			return;
		}
		screen = push(new Gallery_GUI());
		list = screen->list;
		x = list->get_x();
		y = list->get_y();
	}
	// The middle of the k-th visible row.
	int row_y(int k) const { return y + 2 + k * row_height; }
	void reset(int top, int selected)
	{
		list->set_top(top);
		list->set_selected(selected);
		list->pressed();
		sounds->played.clear();
	}

	Gallery_GUI *screen = nullptr;
	Widget_List *list = nullptr;
	int x = 0, y = 0;
};

TEST_F(Widget_List_GL, keys_move_the_selection_one_row_at_a_time_and_activate_on_release)
{
	tap_key(SDLK_DOWN);
	tap_key(SDLK_DOWN);
	ASSERT_EQ(screen->gui->get_focus(), list);
	ASSERT_EQ(list->visible_rows(), 4);
	sounds->played.clear();

	tap_key(SDLK_UP); // already at the first row: nothing, no sound, no wrap
	EXPECT_EQ(list->get_selected(), 0);
	EXPECT_EQ(widget_sounds(), 0);

	for (int i = 0; i < 5; i++) {
		tap_key(SDLK_DOWN);
	}
	EXPECT_EQ(list->get_selected(), 5);
	EXPECT_EQ(list->get_top(), 2);
	EXPECT_EQ(widget_sounds(), 5);
	EXPECT_EQ(list->pressed(), -1);

	key(SDLK_RETURN, true);
	EXPECT_EQ(list->pressed(), -1); // not on the press
	key(SDLK_RETURN, false);
	EXPECT_EQ(list->pressed(), 5);
	EXPECT_EQ(list->pressed(), -1);
	EXPECT_EQ(button_sounds(), 1);

	// A repeat never starts an activation.
	key(SDLK_RETURN, true, true);
	key(SDLK_RETURN, false);
	EXPECT_EQ(list->pressed(), -1);

	list->set_disabled(5, true);
	tap_key(SDLK_RETURN);
	EXPECT_EQ(list->pressed(), -1);
	EXPECT_EQ(button_sounds(), 1);

	for (int i = 0; i < 20; i++) {
		tap_key(SDLK_DOWN);
	}
	EXPECT_EQ(list->get_selected(), 11);
	EXPECT_EQ(list->get_top(), 8);
	EXPECT_EQ(widget_sounds(), 11); // none past the last row
}

TEST_F(Widget_List_GL, a_tap_activates_the_row_and_a_drag_of_a_row_or_more_scrolls_instead)
{
	struct Case {
		const char *name;
		int down_y;
		std::vector<int> moves;
		int up_y;
		bool disable_row_2;
		int top, selected, activated;
	};
	const Case cases[] = {
		{"tap on row 2", row_y(2), {}, row_y(2), false, 0, 2, 2},
		{"a wobble smaller than a row", row_y(2) - 1, {row_y(2) + 1}, row_y(2) + 1, false, 0, 2, 2},
		{"dragged up a row and a bit", row_y(2), {row_y(2) - 6}, row_y(2) - 6, false, 1, 2, -1},
		{"dragged up three rows", row_y(3), {row_y(3) - 6, row_y(3) - 16}, row_y(3) - 16, false, 3, 3, -1},
		{"pressed on row 1, released on row 2", y + 9, {}, y + 11, false, 0, 1, -1},
		{"released below the list", row_y(3), {}, y + 40, false, 0, 3, -1},
		{"a disabled row", row_y(2), {}, row_y(2), true, 0, 2, -1},
	};
	for (const Case &c : cases) {
		reset(0, 0);
		list->set_disabled(2, c.disable_row_2);
		mouse_down(x + 10, c.down_y);
		for (int m : c.moves) {
			mouse_move(x + 10, m);
		}
		mouse_up(x + 10, c.up_y);
		EXPECT_EQ(list->get_top(), c.top) << c.name;
		EXPECT_EQ(list->get_selected(), c.selected) << c.name;
		EXPECT_EQ(list->pressed(), c.activated) << c.name;
		EXPECT_EQ(button_sounds(), c.activated >= 0 ? 1 : 0) << c.name;
	}
}

TEST_F(Widget_List_GL, a_finger_tap_activates_like_the_mouse)
{
	reset(0, 0);
	finger(SDL_FINGERDOWN, x + 10, row_y(3));
	finger(SDL_FINGERUP, x + 10, row_y(3));
	EXPECT_EQ(list->pressed(), 3);
	EXPECT_EQ(screen->gui->get_focus(), list);
}

TEST_F(Widget_List_GL, the_wheel_scrolls_under_the_pointer_and_keeps_the_selection_in_view)
{
	reset(0, 0);
	mouse_move(x + 10, row_y(1));
	wheel(-1);
	EXPECT_EQ(list->get_top(), 1);
	EXPECT_EQ(list->get_selected(), 1); // pulled down into view
	wheel(-3);
	EXPECT_EQ(list->get_top(), 4);
	wheel(-100);
	EXPECT_EQ(list->get_top(), 8);
	EXPECT_EQ(list->get_selected(), 8);
	EXPECT_EQ(widget_sounds(), 3);
	wheel(-1); // at the end: no change, no sound
	EXPECT_EQ(widget_sounds(), 3);
	wheel(100);
	EXPECT_EQ(list->get_top(), 0);
	EXPECT_EQ(list->get_selected(), 3); // the last visible row

	mouse_move(x + 10, y - 5); // above the list: the wheel is not for it
	wheel(-1);
	EXPECT_EQ(list->get_top(), 0);
}

TEST_F(Widget_List_GL, the_scroll_bar_arrows_the_track_and_the_thumb)
{
	const int bar_x = x + 97; // the scroll bar's column, right of the rows
	reset(0, 0);
	click(bar_x, y + 22); // the down arrow
	EXPECT_EQ(list->get_top(), 1);
	click(bar_x, y + 1); // the up arrow
	EXPECT_EQ(list->get_top(), 0);
	click(bar_x, y + 17); // the track below the thumb: a page down
	EXPECT_EQ(list->get_top(), 4);
	EXPECT_EQ(list->get_selected(), 4);
	EXPECT_EQ(list->pressed(), -1); // the bar never activates a row

	reset(0, 0);
	mouse_down(bar_x, y + 5); // the thumb, at the top of its track
	mouse_move(bar_x, y + 23);
	mouse_up(bar_x, y + 23);
	EXPECT_EQ(list->get_top(), 8);
	EXPECT_EQ(list->get_selected(), 8);
	mouse_down(bar_x, y + 17); // the thumb, now at the bottom of its track
	mouse_move(bar_x, y);
	mouse_up(bar_x, y);
	EXPECT_EQ(list->get_top(), 0);
	EXPECT_EQ(list->get_selected(), 3);
}

TEST_F(Widget_List_GL, an_emptied_list_gives_up_the_focus_and_draws_nothing)
{
	tap_key(SDLK_DOWN);
	tap_key(SDLK_DOWN);
	ASSERT_EQ(screen->gui->get_focus(), list);
	list->set_items({});
	EXPECT_EQ(list->get_selected(), -1);
	EXPECT_NE(screen->gui->get_focus(), list);
	EXPECT_FALSE(list->get_accepts_focus());
	list->resize();
	EXPECT_EQ(list->get_top(), 0);
	EXPECT_EQ(list->get_selected(), 0);
	click(x + 10, row_y(0));
	EXPECT_EQ(list->pressed(), -1);
}

namespace {

std::vector<std::string> shown_descriptions;

void record_description(const std::string &text)
{
	shown_descriptions.push_back(text);
}

} // namespace

class Widget_Quantity_List_GL : public Widget_Test {
protected:
	void SetUp() override
	{
		Widget_Test::SetUp();
		if (IsSkipped() || HasFatalFailure()) {
			return;
		}
		(*globals)->translation = std::make_unique<tav::util::Translation>("10:A SMALL VIAL\n11:A PLAIN RING\n");
		(*globals)->english_translation = std::make_unique<tav::util::Translation>("10:A small vial.\n11:A plain ring.\n");
		list = new Widget_Quantity_List(100, 4 * row_height);
		list->set_items({{3, "POTION"}, {1, "RING"}});
		list->set_descriptions({"A small vial.", "A plain ring."});
		list->set_disabled(1, true);
		push(new Single_GUI(list, 10, 10));
		shown_descriptions.clear();
		Widget_Quantity_List::set_description_shower(record_description);
		sounds->played.clear();
	}
	int row_y(int k) const { return list->get_y() + 2 + k * row_height; }

	Widget_Quantity_List *list = nullptr;
};

TEST_F(Widget_Quantity_List_GL, the_third_button_and_the_action_on_a_disabled_row_show_the_description)
{
	tap_key(SDLK_e);
	EXPECT_EQ(shown_descriptions, std::vector<std::string>{"A SMALL VIAL"});
	EXPECT_EQ(button_sounds(), 1);
	EXPECT_EQ(list->pressed(), -1);

	tap_key(SDLK_DOWN);
	key(SDLK_RETURN, true); // at once, on the press
	EXPECT_EQ(shown_descriptions.size(), 2u);
	EXPECT_EQ(shown_descriptions.back(), "A PLAIN RING");
	key(SDLK_RETURN, false);
	EXPECT_EQ(list->pressed(), -1);
}

TEST_F(Widget_Quantity_List_GL, holding_the_action_a_second_shows_the_description_instead_of_activating)
{
	struct Case {
		velk::Ticks held_ms;
		bool shown;
		int activated;
	};
	const Case cases[] = {{500, false, 0}, {999, false, 0}, {1000, true, -1}};
	for (const Case &c : cases) {
		shown_descriptions.clear();
		key(SDLK_RETURN, true);
		clock.advance(c.held_ms);
		tick();
		EXPECT_EQ(!shown_descriptions.empty(), c.shown) << c.held_ms;
		key(SDLK_RETURN, false);
		EXPECT_EQ(list->pressed(), c.activated) << c.held_ms;
	}
}

TEST_F(Widget_Quantity_List_GL, a_long_touch_shows_the_description_and_cancels_the_tap)
{
	const int fx = list->get_x() + 10;
	finger(SDL_FINGERDOWN, fx, row_y(0));
	clock.advance(600);
	tick();
	EXPECT_TRUE(shown_descriptions.empty());
	clock.advance(500);
	tick();
	EXPECT_EQ(shown_descriptions, std::vector<std::string>{"A SMALL VIAL"});
	finger(SDL_FINGERUP, fx, row_y(0));
	EXPECT_EQ(list->pressed(), -1);

	// A short touch is a tap.
	finger(SDL_FINGERDOWN, fx, row_y(0));
	clock.advance(300);
	tick();
	finger(SDL_FINGERUP, fx, row_y(0));
	EXPECT_EQ(list->pressed(), 0);
	EXPECT_EQ(shown_descriptions.size(), 1u);

	// A touch that slides away is no long press.
	finger(SDL_FINGERDOWN, fx, row_y(0));
	finger(SDL_FINGERMOTION, fx + 8, row_y(0));
	clock.advance(1500);
	tick();
	EXPECT_EQ(shown_descriptions.size(), 1u);
	finger(SDL_FINGERUP, fx + 8, row_y(0));
}

TEST_F(Widget_Quantity_List_GL, a_tap_on_a_disabled_row_shows_its_description_and_activates_nothing)
{
	const int fx = list->get_x() + 10;
	click(fx, row_y(1));
	EXPECT_EQ(list->get_selected(), 1);
	EXPECT_EQ(shown_descriptions, std::vector<std::string>{"A PLAIN RING"});
	EXPECT_EQ(list->pressed(), -1);
	click(fx, row_y(0)); // an enabled row: activated, no description
	EXPECT_EQ(list->pressed(), 0);
	EXPECT_EQ(shown_descriptions.size(), 1u);
}
