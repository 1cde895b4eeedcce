// The game's widget base, the framed window, the image and the label.
#include "menus/widgets/widget.h"

#include <climits>

#include "core/general.h"
#include "menus/widgets/list.h"
#include "sprock/gfx.h"
#include "sprock/gui.h"
#include "sprock/image.h"
#include "sprock/mml.h"
#include "sprock/pixel_font.h"
#include "sprock/primitives.h"
#include "sprock/sprock.h"
#include "velk/globals.h"
#include "velk/output.h"

using tav::util::Point;
using tav::util::Size;

namespace widget_input {

// This does nothing until the engine globals exist, so it can be called before the engine has
// started.
void play_button_sound()
{
	if (velk::globals != nullptr) {
		velk::play_sound(velk::globals->button_sound.get());
	}
}

// Unlike the button sound, this does not depend on the engine globals.
void play_widget_sound()
{
	velk::play_sound(tav::sprock::widget_mml);
}

// Returns false while the engine globals are missing.
bool is_action_key(const WULX_Event *e)
{
	return velk::globals != nullptr && e->keyboard.code == velk::globals->key_b1;
}

bool is_action_button(const WULX_Event *e)
{
	return velk::globals != nullptr && e->joystick.button == velk::globals->joy_b1;
}

} // namespace widget_input

// These are the starting values; static_start writes the same values back.
SDL_Color Widget::default_background_colour = {0, 0, 0, 0};
SDL_Color Widget_Image::default_shadow_colour = {0, 0, 0, 0};
SDL_Color Widget_Label::default_text_colour = {0, 0, 0, 255};
SDL_Color Widget_Label::default_shadow_colour = {0, 0, 0, 0};

// One call resets the widget, image, label and list defaults together.
void Widget::static_start()
{
	default_background_colour = {0, 0, 0, 0};
	Widget_Image::static_start();
	Widget_Label::static_start();
	Widget_List::static_start();
}

// Every constructor copies the current default background. Changing the default later leaves
// existing widgets as they are.
Widget::Widget(int w, int h) : WULX_Widget(w, h) { start(); }
Widget::Widget(float w, float h) : WULX_Widget(w, h) { start(); }
Widget::Widget(int w, float h) : WULX_Widget(w, h) { start(); }
Widget::Widget(float w, int h) : WULX_Widget(w, h) { start(); }
Widget::Widget(Fit fit, int size) : WULX_Widget(fit, size) { start(); }
Widget::Widget(Fit fit, float size) : WULX_Widget(fit, size) { start(); }
Widget::Widget() : WULX_Widget() { start(); }

void Widget::start()
{
	background_colour = default_background_colour;
}

// This finds the tree's root by walking up through the parents, then compares it with the top
// screen's main widget. With no screens, or a top screen without a manager, the result is false.
bool Widget::is_on_top_screen() const
{
	if (tav::sprock::guis.empty()) {
		return false;
	}
	WULX *top = tav::sprock::guis.back()->gui;
	if (top == nullptr) {
		return false;
	}
	const WULX_Widget *root = this;
	while (root->get_parent() != nullptr) {
		root = root->get_parent();
	}
	return root == top->get_main_widget();
}

bool Widget::is_focussed() const
{
	if (tav::sprock::guis.empty()) {
		return false;
	}
	WULX *top = tav::sprock::guis.back()->gui;
	// The widget's own manager must be the top one as well. A covered screen's widget that its
	// manager still holds as focus does not count as focused.
	return top != nullptr && gui == top && top->get_focus() == this;
}

void Widget::draw()
{
	// Widgets of covered screens never paint their background.
	if (!tav::sprock::guis.empty() && !is_on_top_screen()) {
		return;
	}
	// A fully transparent background skips the matrix swap as well as the fill.
	if (background_colour.a == 0) {
		return;
	}
	// At the widget's place on the virtual screen, whatever the screen's transition does.
	glm::mat4 modelview, projection;
	// The current matrices are saved here and restored after the fill. Otherwise everything drawn
	// later in the frame would lose the screen's transform.
	tav::gfx::get_matrices(modelview, projection);
	tav::gfx::set_default_projection(tav::sprock::real_screen_size, tav::sprock::screen_offset, tav::sprock::scale);
	tav::gfx::update_projection();
	tav::gfx::draw_filled_rectangle(background_colour, Point<float>(get_x(), get_y()),
		Size<float>(get_width(), get_height()));
	tav::gfx::set_matrices(modelview, projection);
	tav::gfx::update_projection();
}

void Widget_Window::draw()
{
	const SDL_Color *palette = tav::sprock::palette;
	const float x = get_x(), y = get_y();
	const int w = get_width(), h = get_height();
	const int b = border_width;
	Point<int> o = get_little_bander_offset();
	// The gradient covers only the area inside the two-pixel border, with one band count for that
	// inner height. It is widened by o on each side.
	SDL_Color *colours = start_bander(num_bands(h - 2 * b), palette[24], palette[22], 1.0f);
	tav::gfx::draw_filled_rectangle(colours, {x + b - o.x, y + b - o.y},
		Size<float>(w - 2 * b + 2 * o.x, h - 2 * b + 2 * o.y));
	end_bander();
	tav::gfx::draw_primitives_start();
	// The inner outline sits one pixel in and the outer one sits on the edge. Together they fill
	// exactly the border_width of 2 that the gradient leaves free.
	tav::gfx::draw_rectangle(palette[24], {x + 1, y + 1}, Size<float>(w - 2, h - 2), 1);
	tav::gfx::draw_rectangle(palette[27], {x, y}, Size<float>(w, h), 1);
	tav::gfx::draw_primitives_end();
}

void Widget_Image::static_start()
{
	default_shadow_colour = {0, 0, 0, 0};
}

// The image must be non-null, because its size is read before the body runs.
Widget_Image::Widget_Image(tav::gfx::Image *image, bool owns_image)
	: Widget(image->size.w, image->size.h), image(image), owns_image(owns_image),
	  shadow_colour(default_shadow_colour)
{
}

Widget_Image::~Widget_Image()
{
	// An image that is not owned is left for its owner to free.
	if (owns_image) {
		delete image;
	}
}

void Widget_Image::draw()
{
	Point<float> p(get_x(), get_y());
	// A shadow alpha of 0 means the image is drawn plainly.
	if (shadow_colour.a != 0) {
		draw_shadowed_image(shadow_colour, image, p, tav::gfx::Font::DROP_SHADOW);
	}
	else {
		image->draw(p, 0);
	}
}

void Widget_Label::static_start()
{
	default_text_colour = {0, 0, 0, 255};
	default_shadow_colour = {0, 0, 0, 0};
}

// A negative max_width becomes INT_MAX, so no line ever reaches the wrap width.
Widget_Label::Widget_Label(std::string text, int max_width, bool bold)
	: Widget(0, 0), max_width(max_width < 0 ? INT_MAX : max_width), bold(bold)
{
	// The colours are set before set_text, because the measuring pass already passes text_colour.
	start();
	set_text(std::move(text));
}

void Widget_Label::start()
{
	shadow_type = tav::gfx::Font::DROP_SHADOW;
	text_colour = default_text_colour;
	shadow_colour = default_shadow_colour;
}

tav::gfx::Font *Widget_Label::label_font() const
{
	// The bold font is used only when it was asked for and the engine has loaded it. Otherwise the
	// platform font is used, which may be null; set_text and draw then do nothing.
	if (bold && velk::globals != nullptr && velk::globals->bold_font) {
		return velk::globals->bold_font.get();
	}
	return tav::sprock::font;
}

void Widget_Label::set_text(std::string new_text)
{
	text = std::move(new_text);
	tav::gfx::Font *font = label_font();
	if (font == nullptr) {
		return;
	}
	bool full = false;
	int lines = 0, widest = 0;
	const int fh = font->get_height();
	// The call reports the line count and the widest line through its last two arguments. The
	// height is lines × (fh − 1); for example, a font height of 10 and 3 lines give 27.
	font->draw_wrapped(text_colour, text, Point<float>(get_x(), get_y()), max_width, fh - 1, -1, -1, 0, true, full,
		lines, widest);
	// The size is compared before it is overwritten, so a new layout happens only when the label
	// actually grows or shrinks, and only once the label is in a laid-out tree.
	const bool resized = fixed_width != widest || fixed_height != lines * (fh - 1);
	fixed_width = widest;
	fixed_height = lines * (fh - 1);
	// A text changed after the tree was laid out moves what follows it.
	if (resized && gui != nullptr && gui->get_main_widget() != nullptr) {
		gui->layout();
	}
}

void Widget_Label::set_max_width(int width)
{
	max_width = width;
	// The same text is measured again at the new width.
	set_text(text);
}

void Widget_Label::draw()
{
	tav::gfx::Font *font = label_font();
	if (font == nullptr) {
		return;
	}
	if (shadow_type != tav::gfx::Font::NO_SHADOW) {
		// The shadow is enabled only around this draw and disabled afterwards, because the font
		// object is shared with other text.
		font->enable_shadow(shadow_colour, shadow_type);
	}
	bool full = false;
	int lines = 0, widest = 0;
	font->draw_wrapped(text_colour, text, Point<float>(get_x(), get_y()), max_width, font->get_height() + 1, -1, -1,
		0, false, full, lines, widest);
	if (shadow_type != tav::gfx::Font::NO_SHADOW) {
		font->disable_shadow();
	}
}
