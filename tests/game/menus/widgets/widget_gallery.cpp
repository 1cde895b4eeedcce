// The widget gallery screen and the window fixture that drives it through SDL's event queue.
#include "widget_gallery.h"

#include <SDL_opengl.h>

#include "sprock/gfx.h"
#include "sprock/image.h"
#include "sprock/input.h"
#include "sprock/mml.h"
#include "sprock/sprock.h"
#include "test_files.h"
#include "velk/globals.h"
#include "velk/main_loop.h"

namespace gallery {

namespace {

// Each channel moves in a straight line with i, so for entries 0 to 31 red climbs from 10 to 227
// while green falls from 200 to 45; SetUp then overwrites entries 20 and 27.
SDL_Color palette_entry(int i)
{
	// Distinct, opaque, and never white or black.
	return {static_cast<Uint8>(10 + i * 7), static_cast<Uint8>(200 - i * 5), static_cast<Uint8>(40 + i * 3), 255};
}

// Returns w so that the padding and line break chain straight into set_parent.
Widget *row_start(Widget *w)
{
	w->set_break_line(true);
	w->set_padding(2);
	return w;
}

} // namespace

// Widgets join the root in the order of their set_parent calls; the label, OK, the slider and the
// list each open a new row, while NO and MUTE sit beside the widget before them.
Gallery_GUI::Gallery_GUI()
{
	root = new Widget_Window(144, 81);
	label = new Widget_Label("GALLERY", -1, false);
	row_start(label)->set_parent(root);
	ok = new Widget_Text_Button("OK");
	row_start(ok)->set_parent(root);
	off = new Widget_Text_Button("NO");
	off->set_padding(2);
	off->set_enabled(false);
	off->set_parent(root);
	slider = new Widget_Slider(40, 5, 0);
	row_start(slider)->set_parent(root);
	check = new Widget_Checkbox("MUTE", false);
	check->set_padding(2);
	check->set_parent(root);
	// Twelve rows in a list four rows tall, so the top can scroll from 0 to 8.
	list = new Widget_List(100, 4 * row_height);
	row_start(list)->set_parent(root);
	std::vector<std::string> rows;
	for (int i = 0; i < 12; i++) {
		rows.push_back("ROW" + std::to_string(i));
	}
	list->set_items(rows);

	// Left and right step the slider, up and down move the list's selection: there the focus stays.
	ok->set_down_widget(slider);
	slider->set_up_widget(ok);
	slider->set_left_widget(slider);
	slider->set_right_widget(slider);
	slider->set_down_widget(list);
	list->set_up_widget(list);
	list->set_down_widget(list);
	// OK holds the focus at the start; the drawing tests read its focused border and the key tests
	// step down from it.
	gui = new WULX(root, 144, 81);
	gui->set_focus(ok);
}

// The offset is applied as left and top padding inside a bare 144 by 81 root, so a test can place
// any one widget at a chosen pixel, and that widget gets the focus.
Single_GUI::Single_GUI(WULX_Widget *widget, int x, int y)
{
	auto *root = new Widget(144, 81);
	widget->set_padding_left(x);
	widget->set_padding_top(y);
	widget->set_parent(root);
	gui = new WULX(root, 144, 81);
	gui->set_focus(widget);
}

// Writes four bytes per pixel in RGBA order; a 5 by 3 image, for example, takes 60 bytes.
std::unique_ptr<tav::gfx::Image> solid_image(tav::util::Size<int> size, SDL_Color colour)
{
	auto *pixels = new unsigned char[size.w * size.h * 4];
	for (int i = 0; i < size.w * size.h; i++) {
		pixels[i * 4 + 0] = colour.r;
		pixels[i * 4 + 1] = colour.g;
		pixels[i * 4 + 2] = colour.b;
		pixels[i * 4 + 3] = colour.a;
	}
	return std::make_unique<tav::gfx::Image>(pixels, size, true);
}

// Fonts and sound scores go into the data folder before the window is created, and the assertions
// after it check that the font was loaded at row_height.
void Widget_Test::SetUp()
{
	data = std::make_unique<test_support::Data_Folder>();
	std::string glyphs = " ";
	for (char c = 'A'; c <= 'Z'; c++) {
		glyphs += c;
	}
	for (char c = '0'; c <= '9'; c++) {
		glyphs += c;
	}
	// Every glyph, the space included, is given width glyph_advance - 1.
	test_support::write_font(*data, "font", row_height, glyphs, std::vector<int>(glyphs.size(), glyph_advance - 1));
	test_support::write_font(*data, "bold", row_height, glyphs, std::vector<int>(glyphs.size(), glyph_advance - 1));
	data->write("audio/mml/sfx/widget.mml", test::tiny_score);
	data->write("audio/mml/sfx/button.mml", test::tiny_score);

	window = std::make_unique<test_support::GL_Window>(tav::util::Size<int>{144 * window_scale, 81 * window_scale},
		tav::util::Size<int>{144, 81}, std::vector<std::string>{}, [] { tav::sprock::use_cwd = true; });
	// started is set only once sprock and input have both started, so TearDown shuts them down
	// only in that case.
	GL_WINDOW_SKIP_IF_NO_DISPLAY(*window);
	ASSERT_NE(tav::sprock::font, nullptr);
	ASSERT_EQ(tav::sprock::font->get_height(), row_height);
	sounds = std::make_unique<test::Sound_Recorder>();
	tav::sprock::start();
	tav::input::start();
	started = true;
	ASSERT_NE(tav::sprock::widget_mml, nullptr);
	tav::sprock::convert_directions_to_focus_events = true;
	globals = std::make_unique<test::Globals_Scope>();
	(*globals)->button_sound = std::make_unique<tav::audio::MML>("sfx/button.mml");
	(*globals)->translation = std::make_unique<tav::util::Translation>("0:WREN\n1:BRANN\n1546:EMPTY\n1547:BAD\n");
	(*globals)->english_translation = std::make_unique<tav::util::Translation>("0:Wren\n1:Brann\n1546:Empty\n1547:Bad\n");

	// Every entry is filled first, so that a widget drawing with any palette index yields a
	// distinct colour.
	for (int i = 0; i < 32; i++) {
		tav::sprock::palette[i] = palette_entry(i);
	}
	// As the game's palette has them: white and black.
	tav::sprock::palette[20] = {255, 255, 255, 255};
	tav::sprock::palette[27] = {35, 30, 60, 255};
	tav::sprock::white = tav::sprock::palette[20];
	tav::sprock::black = tav::sprock::palette[27];
	// Runs after the palette, white and black are set; TearDown calls it again after everything
	// else has been released.
	Widget::static_start();
	// Arrows of the bar's own sizes, portraits in colours no widget draws with.
	images.push_back(solid_image({5, 3}, tav::sprock::white));
	images.push_back(solid_image({5, 3}, tav::sprock::white));
	images.push_back(solid_image({3, 3}, {255, 0, 0, 255}));
	images.push_back(solid_image({3, 3}, {0, 0, 255, 255}));
	resources.up_arrow = images[0].get();
	resources.down_arrow = images[1].get();
	resources.mini_wren = images[2].get();
	resources.mini_brann = images[3].get();
	set_general_resources(&resources);
}

// Resources and the description shower are cleared before the screens end; the remaining objects
// are reset in roughly the reverse order of SetUp.
void Widget_Test::TearDown()
{
	set_general_resources(nullptr);
	Widget_Quantity_List::set_description_shower(nullptr);
	if (started) {
		tav::sprock::end(); // the screens and the widget sound
		tav::input::end();
	}
	globals.reset();
	images.clear();
	sounds.reset();
	window.reset();
	data.reset();
	Widget::static_start();
}

// Drains the whole queue, passing each event through sprock first and then through velk.
void Widget_Test::pump()
{
	SDL_Event event;
	while (SDL_PollEvent(&event)) {
		velk::handle_event(tav::sprock::handle_event(&event));
	}
}

// Pumps right after pushing, so the effect of the key is visible as soon as this returns.
void Widget_Test::key(SDL_Keycode code, bool down, bool repeat)
{
	SDL_Event e{};
	e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
	e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
	e.key.repeat = repeat ? 1 : 0;
	e.key.keysym.sym = code;
	SDL_PushEvent(&e);
	pump();
}

void Widget_Test::tap_key(SDL_Keycode code)
{
	key(code, true);
	key(code, false);
}

namespace {

void push_button(Uint32 type, int x, int y, int button)
{
	SDL_Event e{};
	e.type = type;
	e.button.which = 0;
	e.button.button = static_cast<Uint8>(button);
	e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
	// Window coordinates land on the centre of the scaled view pixel; with a scale of 4, view x 10
	// becomes 42.
	e.button.x = x * window_scale + window_scale / 2;
	e.button.y = y * window_scale + window_scale / 2;
	SDL_PushEvent(&e);
}

} // namespace

void Widget_Test::mouse_down(int x, int y, int button)
{
	push_button(SDL_MOUSEBUTTONDOWN, x, y, button);
	pump();
}

void Widget_Test::mouse_up(int x, int y, int button)
{
	push_button(SDL_MOUSEBUTTONUP, x, y, button);
	pump();
}

void Widget_Test::mouse_move(int x, int y)
{
	SDL_Event e{};
	e.type = SDL_MOUSEMOTION;
	e.motion.which = 0;
	e.motion.x = x * window_scale + window_scale / 2;
	e.motion.y = y * window_scale + window_scale / 2;
	SDL_PushEvent(&e);
	pump();
}

void Widget_Test::click(int x, int y)
{
	mouse_down(x, y);
	mouse_up(x, y);
}

void Widget_Test::wheel(int amount)
{
	SDL_Event e{};
	e.type = SDL_MOUSEWHEEL;
	e.wheel.y = amount;
	SDL_PushEvent(&e);
	pump();
}

// Touch positions are fractions of the 144 by 81 view, taken at the pixel centre; x 10 becomes
// 10.5 / 144.
void Widget_Test::finger(Uint32 type, int x, int y)
{
	SDL_Event e{};
	e.type = type;
	e.tfinger.touchId = 1;
	e.tfinger.fingerId = 1;
	e.tfinger.x = (x + 0.5f) / 144.0f;
	e.tfinger.y = (y + 0.5f) / 81.0f;
	SDL_PushEvent(&e);
	pump();
}

// A timer event lets time-based handling, such as a long press, compare against the clock the test
// has advanced.
void Widget_Test::tick()
{
	SDL_Event e{};
	e.type = static_cast<Uint32>(tav::sprock::timer_event_id);
	SDL_PushEvent(&e);
	pump();
}

// Only the top screen is drawn, onto opaque black, and the font batches are flushed so the text is
// in the framebuffer before any pixel is read back.
void Widget_Test::draw_frame()
{
	tav::gfx::clear({0, 0, 0, 255});
	tav::sprock::guis.back()->draw();
	tav::gfx::Font::end_batches();
	tav::gfx::internal::flush_font_batches();
}

test_support::RGBA Widget_Test::view_pixel(int x, int y) const
{
	return window->pixel(x * window_scale + window_scale / 2, y * window_scale + window_scale / 2);
}

// Counts how many times the button sound played since the recorder was last cleared.
int Widget_Test::button_sounds() const
{
	return sounds->count((*globals)->button_sound.get());
}

int Widget_Test::widget_sounds() const
{
	return sounds->count(tav::sprock::widget_mml);
}

} // namespace gallery
