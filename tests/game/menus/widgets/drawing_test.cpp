// What the widgets draw, read back from the window: the framed panel, focus and hover on
// buttons, the list's bar, and the rows of the save-slot, controls and spell-target lists.
#include "widget_gallery.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "sprock/gfx.h"
#include "sprock/shader.h"
#include "sprock/translation.h"
#include "build_paths.h"

using gallery::Gallery_GUI;
using gallery::row_height;
using gallery::Single_GUI;
using gallery::Widget_Test;
using test_support::RGBA;

namespace {

RGBA rgba(SDL_Color c)
{
	return {c.r, c.g, c.b, c.a};
}

RGBA pal(int i)
{
	return rgba(tav::sprock::palette[i]);
}

const RGBA red{255, 0, 0, 255};
const RGBA blue{0, 0, 255, 255};
const RGBA black_clear{0, 0, 0, 255};

} // namespace

class Widget_Drawing_GL : public Widget_Test {
protected:
	bool any_pixel(int x0, int y0, int x1, int y1, RGBA colour)
	{
		for (int y = y0; y <= y1; y++) {
			for (int x = x0; x <= x1; x++) {
				if (view_pixel(x, y) == colour) {
					return true;
				}
			}
		}
		return false;
	}
};

TEST_F(Widget_Drawing_GL, a_window_is_a_banded_panel_inside_two_outlines)
{
	push(new Single_GUI(new Widget_Window(40, 20), 10, 10));
	draw_frame();
	EXPECT_EQ(view_pixel(9, 9), black_clear);
	EXPECT_EQ(view_pixel(10, 10), pal(27));
	EXPECT_EQ(view_pixel(49, 29), pal(27));
	EXPECT_EQ(view_pixel(11, 11), pal(24));
	EXPECT_EQ(view_pixel(48, 28), pal(24));
	// A gradient: the fill's top and bottom differ.
	EXPECT_NE(view_pixel(20, 12), view_pixel(20, 27));
}

TEST_F(Widget_Drawing_GL, buttons_show_focus_hover_and_the_disabled_text)
{
	Gallery_GUI *screen = push(new Gallery_GUI());
	Widget_Text_Button *ok = screen->ok, *off = screen->off;
	const int ox = ok->get_x(), oy = ok->get_y(), ow = ok->get_width();
	const int fx = off->get_x(), fy = off->get_y();
	draw_frame();
	// Focused: outer and inner borders and the focus fill beside the text.
	EXPECT_EQ(view_pixel(ox, oy), pal(16));
	EXPECT_EQ(view_pixel(ox + 1, oy + 1), pal(15));
	EXPECT_EQ(view_pixel(ox + ow - 3, oy + 5), pal(14));
	// The text "OK" in white.
	EXPECT_EQ(view_pixel(ox + 4, oy + 5), pal(20));
	// Not focused: the plain frame; its text is disabled: drawn in black.
	EXPECT_EQ(view_pixel(fx, fy), pal(27));
	EXPECT_EQ(view_pixel(fx + 1, fy + 1), pal(24));
	EXPECT_EQ(view_pixel(fx + 4, fy + 5), pal(27));

	// The pointer over an enabled button that has no focus: the hover fill.
	off->set_enabled(true);
	mouse_move(fx + 2, fy + 2);
	draw_frame();
	EXPECT_EQ(view_pixel(fx + off->get_width() - 3, fy + 5), pal(23));
	EXPECT_EQ(view_pixel(fx + 1, fy + 1), pal(24));
}

TEST_F(Widget_Drawing_GL, the_list_bar_shows_focus_and_disabled_rows_their_colour)
{
	Gallery_GUI *screen = push(new Gallery_GUI());
	Widget_List *list = screen->list;
	list->set_disabled(1, true);
	const int x = list->get_x(), y = list->get_y();
	draw_frame();
	EXPECT_EQ(view_pixel(x + 80, y + 3), (RGBA{0, 0, 255, 255})); // the bar without focus
	EXPECT_EQ(view_pixel(x + 4, y + 3), (RGBA{255, 255, 255, 255}));    // "ROW0" on it
	EXPECT_EQ(view_pixel(x + 4, y + 8), (RGBA{255, 0, 0, 255}));        // the disabled row
	EXPECT_EQ(view_pixel(x + 4, y + 13), (RGBA{192, 192, 192, 255}));   // a plain row
	// The scroll bar: the up arrow, and the thumb at the top of its track.
	EXPECT_EQ(view_pixel(x + 96, y + 1), pal(20));
	EXPECT_EQ(view_pixel(x + 96, y + 5), pal(20));
	EXPECT_NE(view_pixel(x + 96, y + 18), pal(20));

	screen->gui->set_focus(list);
	draw_frame();
	EXPECT_EQ(view_pixel(x + 80, y + 3), (RGBA{0, 255, 255, 255}));
}

TEST_F(Widget_Drawing_GL, save_slot_rows_show_portraits_and_numbers_but_not_for_empty_or_damaged_slots)
{
	auto *list = new Widget_Save_Game_List(80, 3 * row_height);
	list->set_items({"AB", "X", "Y"}, {{2, 3}, {Widget_Save_Game_List::empty_slot, 0}, {5, Widget_Save_Game_List::corrupt_slot}});
	push(new Single_GUI(list, 10, 10));
	draw_frame();
	// Row 0 (selected, on the bar): "AB", then the first portrait, 2, the second portrait, 3,
	// ending two pixels before the right edge (one glyph is 3 pixels wide).
	EXPECT_EQ(view_pixel(14, 13), (RGBA{255, 255, 255, 255}));
	EXPECT_EQ(view_pixel(69, 15), red);
	EXPECT_EQ(view_pixel(74, 13), (RGBA{255, 255, 255, 255}));
	EXPECT_EQ(view_pixel(79, 15), blue);
	EXPECT_EQ(view_pixel(84, 13), (RGBA{255, 255, 255, 255}));
	EXPECT_EQ(view_pixel(87, 13), (RGBA{0, 255, 255, 255}));
	// Row 1: the empty slot's text, five letters long, on the panel.
	EXPECT_EQ(view_pixel(30, 19), (RGBA{192, 192, 192, 255}));
	EXPECT_EQ(view_pixel(34, 19), pal(25));
	// Row 2: the damaged slot's text, three letters long.
	EXPECT_EQ(view_pixel(22, 24), (RGBA{192, 192, 192, 255}));
	EXPECT_EQ(view_pixel(26, 24), pal(25));
	// No portraits on either.
	EXPECT_FALSE(any_pixel(10, 17, 89, 28, red));
	EXPECT_FALSE(any_pixel(10, 17, 89, 28, blue));
}

TEST_F(Widget_Drawing_GL, controls_rows_put_the_binding_at_the_right_and_targets_their_portraits)
{
	auto *controls = new Widget_Controls_List(80, 2 * row_height);
	controls->set_items({"ACTION", "BACK"}, {"ENTER", "ESC"});
	push(new Single_GUI(controls, 10, 10));
	draw_frame();
	// "ENTER" (19 pixels) ends 4 pixels before the right edge: it starts at 10 + 80 - 19 - 4.
	EXPECT_EQ(view_pixel(67, 13), pal(20));
	EXPECT_EQ(view_pixel(66, 13), (RGBA{0, 255, 255, 255}));
	EXPECT_EQ(view_pixel(85, 13), pal(20));
	EXPECT_EQ(view_pixel(86, 13), (RGBA{0, 255, 255, 255}));
	// The action's name, kept as it is when the texts have no entry for it.
	EXPECT_EQ(view_pixel(14, 13), pal(20));

	auto *targets = new Widget_Spell_Target_List(0.5f, 3 * row_height);
	targets->set_items({"WREN", "BRANN", "ALL"});
	push(new Single_GUI(targets, 10, 10));
	draw_frame();
	const int right = targets->get_x() + targets->get_width();
	EXPECT_EQ(view_pixel(right - 6, 15), red);  // Wren's row
	EXPECT_EQ(view_pixel(right - 6, 20), blue); // Brann's row
	EXPECT_EQ(view_pixel(right - 6, 25), blue); // the whole party: both
	EXPECT_EQ(view_pixel(right - 11, 25), red);
	EXPECT_FALSE(any_pixel(right - 12, 13, right - 8, 21, red));
}

TEST_F(Widget_Drawing_GL, only_the_top_screen_paints_widget_backgrounds)
{
	auto *panel = new Widget(20, 10);
	panel->set_background_colour({255, 0, 0, 255});
	Single_GUI *below = push(new Single_GUI(panel, 10, 10));
	auto *see_through = new Widget(20, 10); // transparent: paints nothing
	Single_GUI *above = push(new Single_GUI(see_through, 50, 10));

	tav::gfx::clear({0, 0, 0, 255});
	below->draw();
	above->draw();
	EXPECT_FALSE(any_pixel(9, 9, 70, 20, red));

	tav::sprock::guis.pop_back();
	delete above;
	draw_frame();
	EXPECT_EQ(view_pixel(10, 10), red);
	EXPECT_EQ(view_pixel(29, 19), red);
	EXPECT_EQ(view_pixel(30, 19), black_clear);
}

TEST_F(Widget_Drawing_GL, labels_measure_their_wrapped_lines)
{
	struct Case {
		const char *text;
		int max_width;
		int width, height;
	};
	const Case cases[] = {
		{"GALLERY", -1, 27, 4},     // seven glyphs of 4 less the last gap; one line of 5 - 1
		{"AB CD EF", 12, 7, 12},    // three lines of two glyphs
		{"ABCD EF", 20, 15, 8},     // two lines, the first the widest
	};
	for (const Case &c : cases) {
		Widget_Label label(c.text, c.max_width, false);
		EXPECT_EQ(label.get_width(), c.width) << c.text << " " << c.max_width;
		EXPECT_EQ(label.get_height(), c.height) << c.text << " " << c.max_width;
	}
}

TEST_F(Widget_Drawing_GL, a_selected_row_too_long_rests_then_slides_to_its_end_within_the_list)
{
	auto *list = new Widget_List(60, 2 * row_height);
	list->set_items({"ABCDEFGHIJKLMNOP", "SHORT"}); // 63 pixels in 52 of room: 11 over
	push(new Single_GUI(list, 10, 10));
	const RGBA bar{0, 255, 255, 255}, text{255, 255, 255, 255};

	clock.set(900); // resting
	draw_frame();
	EXPECT_EQ(view_pixel(14, 13), text);
	EXPECT_EQ(view_pixel(62, 13), text); // the 13th glyph, the last that fits
	EXPECT_EQ(view_pixel(66, 13), bar);  // the 14th is cut off at the room's end

	clock.set(4000); // slid by 13 pixels and resting at the end
	draw_frame();
	EXPECT_EQ(view_pixel(61, 13), text); // the last glyph
	EXPECT_EQ(view_pixel(12, 13), bar);  // cut off left of the text's start
	EXPECT_EQ(view_pixel(14, 13), text);

	// Another selection and back: the rest starts again.
	list->set_selected(1);
	list->set_selected(0);
	draw_frame();
	EXPECT_EQ(view_pixel(14, 13), text);
	EXPECT_EQ(view_pixel(66, 13), bar);
}

TEST_F(Widget_Drawing_GL, a_slider_at_its_first_stop_shows_only_its_trough)
{
	struct Case {
		int value;
		bool bar;
	};
	for (const Case &c : {Case{0, false}, Case{1, true}, Case{4, true}}) {
		auto *slider = new Widget_Slider(42, 5, c.value);
		push(new Single_GUI(slider, 10, 10));
		draw_frame();
		// The trough is black; the bar starts one pixel in.
		EXPECT_EQ(view_pixel(10, 12), pal(27)) << c.value;
		EXPECT_EQ(view_pixel(11, 12) != pal(27), c.bar) << c.value;
		// At the first stop past 0 the bar is a quarter of the 40 pixels inside.
		EXPECT_EQ(view_pixel(30, 12) != pal(27), c.value == 4) << c.value;
	}
}

TEST_F(Widget_Drawing_GL, a_notice_is_a_framed_box_in_the_middle_of_the_darkened_screen)
{
	(*globals)->make_bold_font();
	// A white screen, so the darkening shows: a quarter of its light comes through.
	tav::gfx::clear({255, 255, 255, 255});
	show_notice("HI", false);
	tav::gfx::Font::end_batches();
	// "HI" is 7 pixels wide and one line of 6: the box is 19 by 18 at ((144 - 19) / 2, (81 - 18) / 2).
	EXPECT_EQ(view_pixel(62, 31), pal(27));
	EXPECT_EQ(view_pixel(80, 48), pal(27));
	EXPECT_EQ(view_pixel(63, 32), pal(24));
	EXPECT_EQ(view_pixel(69, 39), pal(20)); // the text at the box's corner plus 6
	// Outside: three quarters of the platform's black over the white.
	const SDL_Color black = tav::sprock::black;
	auto darkened = [](int channel) { return channel * 3 / 4 + 255 / 4; };
	const RGBA expected{darkened(black.r), darkened(black.g), darkened(black.b), 255};
	for (const auto &[x, y] : {std::pair{61, 31}, std::pair{0, 0}, std::pair{143, 80}}) {
		const RGBA outside = view_pixel(x, y);
		SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
		EXPECT_NEAR(outside.r, expected.r, 2);
		EXPECT_NEAR(outside.g, expected.g, 2);
		EXPECT_NEAR(outside.b, expected.b, 2);
	}
}

TEST_F(Widget_Drawing_GL, quantities_and_costs_stand_right_aligned_before_the_names)
{
	auto *items = new Widget_Quantity_List(80, 2 * row_height);
	items->set_items({{12, "AB"}, {3, "CD"}}); // "12" is 7 pixels: the column is 8
	push(new Single_GUI(items, 10, 10));
	draw_frame();
	const RGBA selected{255, 255, 255, 255}, plain{192, 192, 192, 255};
	EXPECT_EQ(view_pixel(13, 13), selected); // "12" from 10 + 2 + 8 - 7
	EXPECT_EQ(view_pixel(18, 18), plain);    // "3" from 10 + 2 + 8 - 3
	EXPECT_NE(view_pixel(14, 18), plain);
	EXPECT_EQ(view_pixel(26, 13), selected); // the names from 10 + 7 + 8
	EXPECT_NE(view_pixel(24, 13), selected);

	auto *abilities = new Widget_Vampire_List(80, 2 * row_height);
	(*globals)->translation = std::make_unique<tav::util::Translation>("30:FEU\n");
	(*globals)->english_translation = std::make_unique<tav::util::Translation>("30:Fire\n");
	abilities->set_items({{"10", "Fire"}, {"5", "ICE"}});
	push(new Single_GUI(abilities, 10, 10));
	draw_frame();
	EXPECT_EQ(abilities->get_item(0), "FEU");
	EXPECT_EQ(abilities->get_item(1), "ICE"); // no entry: kept
	EXPECT_EQ(view_pixel(18, 18), plain);
	EXPECT_EQ(view_pixel(26, 13), selected);
}

namespace {

// One of the game's own shaders, built from the data's source with the platform's 2D stage.
std::unique_ptr<tav::gfx::Shader> game_shader(const std::string &name)
{
	std::ifstream file(std::string(test_support::assets_dir()) + "/gfx/shaders/glsl/" + name);
	std::stringstream source;
	source << file.rdbuf();
	EXPECT_FALSE(source.str().empty()) << name;
	auto *vertex = tav::gfx::Shader::load_opengl_vertex_shader(tav::gfx::internal::vertex_source_2d(), tav::gfx::Shader::LOW);
	auto *fragment = tav::gfx::Shader::load_opengl_fragment_shader(source.str(), tav::gfx::Shader::LOW);
	return std::make_unique<tav::gfx::Shader>(vertex, fragment, true, true);
}

} // namespace

TEST_F(Widget_Drawing_GL, a_window_fill_shows_its_bands_through_the_banding_shader)
{
	push(new Single_GUI(new Widget_Window(40, 44), 10, 10));
	auto distinct_colours_down_the_fill = [&] {
		draw_frame();
		std::vector<RGBA> seen;
		for (int y = 12; y <= 51; y++) {
			RGBA p = view_pixel(30, y);
			if (std::find(seen.begin(), seen.end(), p) == seen.end()) {
				seen.push_back(p);
			}
		}
		return seen.size();
	};
	// Palette 24 to 22 over 40 rows blends through more than 8 shades.
	EXPECT_GT(distinct_colours_down_the_fill(), 9u);
	auto bander = game_shader("bander_fragment.txt");
	resources.bander_shader = bander.get();
	// num_bands(40) on an 81-pixel screen: 8.
	const size_t banded = distinct_colours_down_the_fill();
	EXPECT_LE(banded, 9u);
	EXPECT_GE(banded, 2u);
	resources.bander_shader = nullptr;
}

TEST_F(Widget_Drawing_GL, the_focused_button_pulses_with_the_platform_clock)
{
	auto darken = game_shader("darken_fragment.txt");
	resources.darken_shader = darken.get();

	Gallery_GUI *screen = push(new Gallery_GUI());
	const int x = screen->ok->get_x() + screen->ok->get_width() - 3, y = screen->ok->get_y() + 5;
	struct Case {
		Uint32 platform_ms;
		RGBA fill;
	};
	// Palette 14 is (108, 130, 82): a quarter brighter at the pulse's peak, half a period on.
	const Case cases[] = {{1000, {108, 130, 82, 255}}, {1250, {135, 162, 102, 255}}, {1500, {108, 130, 82, 255}}};
	for (const Case &c : cases) {
		platform_clock.set(c.platform_ms);
		draw_frame();
		const RGBA p = view_pixel(x, y);
		EXPECT_NEAR(p.r, c.fill.r, 1) << c.platform_ms;
		EXPECT_NEAR(p.g, c.fill.g, 1) << c.platform_ms;
		EXPECT_NEAR(p.b, c.fill.b, 1) << c.platform_ms;
	}
	screen->gui->set_focus(nullptr);
	draw_frame();
	resources.darken_shader = nullptr;
	EXPECT_EQ(view_pixel(screen->ok->get_x(), screen->ok->get_y()), pal(27)); // plain again
}
