// Every screen laid out in each of the four languages with the real fonts, in a 16:9 and a 5:4
// window: each text fits the box laid out for it, each box stays on the screen and inside the box
// holding it, shown boxes do not cover one another, nothing a screen draws itself (captions, the
// page arrows, the settings button, the swap hint, the title's footer, a focused check box's
// outline) covers a shown box; and of what a frame draws, no text inks over another text or a
// control, no list's selection bar lies under another row's text or a caption, every glyph lies
// inside its page's frame and inside the box of the widget that drew it, no list row but the
// selected one (which slides when too long) is cut at its list's edge, and the screen's caption is
// among the texts. The texts are heard from the fonts as the screen draws them and measured by the
// font's own ink.
#include <gtest/gtest.h>

#include <SDL.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/globals.h"
#include "core/instance.h"
#include "core/launcher.h"
#include "core/settings.h"
#include "harness_map.h"
#include "menu/menu_window.h"
#include "menus/battle_lists.h"
#include "menus/dialogs.h"
#include "menus/menu/main_menu_gui.h"
#include "menus/menu/stats_gui.h"
#include "menus/save_slot_gui.h"
#include "menus/settings/language_settings.h"
#include "menus/settings/settings_gui.h"
#include "menus/settings/settings_screen.h"
#include "menus/settings/video_settings.h"
#include "menus/shop.h"
#include "menus/sliding_menu_gui.h"
#include "menus/title_gui.h"
#include "menus/widgets/button.h"
#include "menus/widgets/checkbox.h"
#include "menus/widgets/list.h"
#include "menus/widgets/slider.h"
#include "menus/widgets/widget.h"
#include "probe_step.h"
#include "settings/screens_window.h"
#include "sprock/font.h"
#include "sprock/gfx.h"
#include "sprock/sprock.h"
#include "velk/area_game.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/inventory.h"
#include "velk/shop_step.h"
#include "velk/stats.h"
#include "wulx3/wulx3.h"

namespace {

using Box = tav::util::Rectangle<int>;

const char *const languages[] = {"English", "French", "Spanish", "Brazilian"};

// The window shapes: a 16:9 window at four times the view, and a 5:4 one as large as the test
// display, where the view grows taller.
struct Shape {
	const char *name;
	tav::util::Size<int> window;
};
const Shape shapes[] = {{"16:9", {576, 324}}, {"5:4", {1280, 1024}}};

bool overlaps(const Box &a, const Box &b)
{
	return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h &&
		   b.y < a.y + a.h;
}

bool inside(const Box &inner, const Box &outer)
{
	return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
		   inner.y + inner.h <= outer.y + outer.h;
}

std::string show(const Box &b)
{
	std::ostringstream s;
	s << "(" << b.x << ", " << b.y << ") " << b.w << " x " << b.h;
	return s.str();
}

void no_op_callback(void *) {}

// A rectangle of the view in fractions of a pixel: a menu page is drawn half a pixel off the
// view's grid when its window's margins are odd.
using Area = tav::util::Rectangle<float>;

Area area_of(const Box &b)
{
	return {static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.w), static_cast<float>(b.h)};
}

// Shares more than a hair of a pixel.
bool meet(const Area &a, const Area &b)
{
	constexpr float hair = 0.01f;
	return std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x) > hair &&
		   std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y) > hair;
}

bool within(const Area &inner, const Area &outer)
{
	constexpr float hair = 0.01f;
	return inner.x >= outer.x - hair && inner.y >= outer.y - hair && inner.x + inner.w <= outer.x + outer.w + hair &&
		   inner.y + inner.h <= outer.y + outer.h + hair;
}

std::string show(const Area &a)
{
	std::ostringstream s;
	s << "(" << a.x << ", " << a.y << ") " << a.w << " x " << a.h;
	return s.str();
}

Area clipped(const Area &a, const Area &to)
{
	const float left = std::max(a.x, to.x), top = std::max(a.y, to.y);
	const float right = std::min(a.x + a.w, to.x + to.w), bottom = std::min(a.y + a.h, to.y + to.h);
	return {left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top)};
}

// A text as a frame drew it: its words, the part of the view each of its glyphs inks, and the
// area around them; cut when a scissor took ink off it, whole being where it would have inked.
struct Inked_Text {
	std::string text;
	std::vector<Area> glyphs;
	Area ink;
	bool cut = false;
	Area whole;
};

Area around(const std::vector<Area> &areas)
{
	float left = areas[0].x, top = areas[0].y, right = left + areas[0].w, bottom = top + areas[0].h;
	for (const Area &a : areas) {
		left = std::min(left, a.x);
		top = std::min(top, a.y);
		right = std::max(right, a.x + a.w);
		bottom = std::max(bottom, a.y + a.h);
	}
	return {left, top, right - left, bottom - top};
}

// Whether a glyph of the text inks on the area.
bool inks_on(const Inked_Text &a, const Area &area)
{
	for (const Area &g : a.glyphs) {
		if (meet(g, area)) {
			return true;
		}
	}
	return false;
}

// Two texts ink over each other when a glyph of one shares pixels with a glyph of the other.
bool ink_over(const Inked_Text &a, const Inked_Text &b)
{
	if (!meet(a.ink, b.ink)) {
		return false;
	}
	for (const Area &g : a.glyphs) {
		if (inks_on(b, g)) {
			return true;
		}
	}
	return false;
}

// The view's pixels from window pixels (x, y from the top left).
tav::util::Point<float> view_point(float x, float y)
{
	const float scale = tav::sprock::scale;
	return {(x - tav::sprock::screen_offset.x) / scale, (y - tav::sprock::screen_offset.y) / scale};
}

// The OpenGL scissor in force (which cuts the lists' long rows) on the view; everything when off
// or when it only keeps drawing off the window's black bars: a text leaving the view is measured
// whole, and leaves its frame.
Area scissor_area()
{
	using Get_Integers = void (*)(unsigned, int *);
	using Is_Enabled = unsigned char (*)(unsigned);
	static auto get = reinterpret_cast<Get_Integers>(SDL_GL_GetProcAddress("glGetIntegerv"));
	static auto enabled = reinterpret_cast<Is_Enabled>(SDL_GL_GetProcAddress("glIsEnabled"));
	constexpr unsigned gl_scissor_box = 0x0C10, gl_scissor_test = 0x0C11;
	if (get == nullptr || enabled == nullptr || !enabled(gl_scissor_test)) {
		return {-1e6f, -1e6f, 2e6f, 2e6f};
	}
	int box[4]; // from the window's bottom left
	get(gl_scissor_box, box);
	const float top = static_cast<float>(tav::sprock::real_screen_size.h - (box[1] + box[3]));
	const tav::util::Point<float> a = view_point(static_cast<float>(box[0]), top);
	const tav::util::Point<float> b = view_point(static_cast<float>(box[0] + box[2]), top + box[3]);
	const Area scissor{a.x, a.y, b.x - a.x, b.y - a.y};
	// The bars' scissor is the view in whole window pixels: within a pixel of it.
	const Area view{0.5f, 0.5f, tav::sprock::screen_size.w - 1.0f, tav::sprock::screen_size.h - 1.0f};
	if (within(view, scissor)) {
		return {-1e6f, -1e6f, 2e6f, 2e6f};
	}
	return scissor;
}

// Where a rectangle in drawing coordinates lands on the view, through the matrices in force.
Area on_view(const Area &r)
{
	glm::mat4 modelview, projection;
	tav::gfx::get_matrices(modelview, projection);
	const glm::vec4 a = modelview * glm::vec4(r.x, r.y, 0.0f, 1.0f);
	const glm::vec4 b = modelview * glm::vec4(r.x + r.w, r.y + r.h, 0.0f, 1.0f);
	const tav::util::Point<float> from = view_point(a.x, a.y), to = view_point(b.x, b.y);
	return {from.x, from.y, to.x - from.x, to.y - from.y};
}

// Hears every text the fonts draw while it lives.
class Text_Recorder {
public:
	Text_Recorder()
	{
		tav::gfx::Font::draw_observer = [this](const tav::gfx::Font::Drawn_Text &d) { note(d); };
	}
	~Text_Recorder() { tav::gfx::Font::draw_observer = nullptr; }
	Text_Recorder(const Text_Recorder &) = delete;
	Text_Recorder &operator=(const Text_Recorder &) = delete;

	std::vector<Inked_Text> texts;

private:
	void note(const tav::gfx::Font::Drawn_Text &d)
	{
		const Area scissor = scissor_area();
		Inked_Text drawn{tav::gfx::Font::strip_codes(d.text, d.interpret_codes, false), {}, {}, false, {}};
		std::vector<Area> whole;
		for (const Area &glyph : d.font->ink_boxes(d.text, d.position, d.interpret_codes, d.centre)) {
			const Area full = on_view(glyph);
			const Area ink = clipped(full, scissor);
			whole.push_back(full);
			if (ink.w > 0.01f && ink.h > 0.01f) {
				drawn.glyphs.push_back(ink);
			}
			drawn.cut = drawn.cut || !within(full, ink);
		}
		if (!drawn.glyphs.empty()) {
			drawn.ink = around(drawn.glyphs);
			drawn.whole = around(whole);
			texts.push_back(drawn);
		}
	}
};

// What a screen shows, in screen coordinates.
struct Shown {
	std::string what;
	Box box;
	const WULX_Widget *widget = nullptr; // null for what the screen draws itself
};

// Something a screen draws that texts keep off, on the view.
struct Drawn_Part {
	std::string what;
	Area area;
	const WULX_Widget *widget = nullptr;
};

// The texts one widget drew.
struct Widget_Texts {
	const WULX_Widget *widget;
	std::vector<Inked_Text> texts;
};

// Plain containers draw nothing of their own (a window draws its frame behind what it holds).
bool is_container(const WULX_Widget *w)
{
	return typeid(*w) == typeid(Widget) || typeid(*w) == typeid(WULX_Widget) || typeid(*w) == typeid(Widget_Window);
}

// What a player presses or moves: no other text may ink over it.
bool is_control(const WULX_Widget *w)
{
	return dynamic_cast<const Widget_Button *>(w) != nullptr || dynamic_cast<const Widget_Checkbox *>(w) != nullptr ||
		   dynamic_cast<const Widget_Slider *>(w) != nullptr;
}

// The text a widget shows and the size it takes in the widget's font (wrapped as the label wraps
// it); false for widgets without one.
bool text_need(const WULX_Widget *w, std::string &text, int &width, int &height)
{
	if (const auto *label = dynamic_cast<const Widget_Label *>(w)) {
		tav::gfx::Font *font = label->label_font();
		text = label->get_text();
		if (font == nullptr || text.empty()) {
			return false;
		}
		const int line = font->get_height() - 1;
		bool full = false;
		int lines = 0;
		font->draw_wrapped(tav::sprock::white, text, {0.0f, 0.0f}, label->get_max_width(), line, -1, -1, 0, true,
			full, lines, width);
		height = lines * line;
		return true;
	}
	if (const auto *button = dynamic_cast<const Widget_Text_Button *>(w)) {
		text = button->get_text();
		if (tav::sprock::font == nullptr || text.empty()) {
			return false;
		}
		width = tav::sprock::font->get_text_width(text, true);
		height = tav::sprock::font->get_height();
		return true;
	}
	if (const auto *box = dynamic_cast<const Widget_Checkbox *>(w)) {
		text = box->get_text();
		width = height = 0;
		return !text.empty();
	}
	return false;
}

class Screen_Boxes {
public:
	Screen_Boxes(tav::gui::GUI *screen, tav::util::Point<float> drawn_at)
		: offset{static_cast<int>(drawn_at.x), static_cast<int>(drawn_at.y)}, drawn_at(drawn_at)
	{
		if (screen->gui != nullptr && screen->gui->get_main_widget() != nullptr) {
			walk(screen->gui->get_main_widget(), nullptr);
		}
	}

	// Something the screen draws itself (for a widget: outside its box).
	void drawn(const std::string &what, const Box &box, const WULX_Widget *of = nullptr)
	{
		if (box.w > 0 && box.h > 0) {
			own.push_back({what, box, of});
		}
	}

	// A picture the screen draws itself, which no text may ink over nor come nearer beside it than
	// clearance.
	void mark(const std::string &what, const Box &box, float clearance = 0.0f)
	{
		drawn(what, box);
		if (box.w > 0 && box.h > 0) {
			const Area a = area_of(box);
			marks.push_back({what, {a.x - clearance, a.y, a.w + 2 * clearance, a.h}});
		}
	}

	// The texts a frame of the screen drew.
	void drew(std::vector<Inked_Text> texts) { frame_texts = std::move(texts); }
	// The texts each widget of the tree drew.
	void widgets_drew(std::vector<Widget_Texts> texts) { widget_texts = std::move(texts); }
	// The caption the screen shows, which a frame must draw.
	void shows_caption(const std::string &text) { caption = tav::gfx::Font::strip_codes(text, true, false); }
	// Where the widget tree is drawn on the view.
	tav::util::Point<float> tree_drawn_at() const { return drawn_at; }

	// Every fault found, one a line.
	std::vector<std::string> faults() const
	{
		std::vector<std::string> out;
		const Box screen{0, 0, tav::sprock::screen_size.w, tav::sprock::screen_size.h};
		for (const Shown &s : leaves) {
			if (!inside(s.box, screen)) {
				out.push_back(s.what + " at " + show(s.box) + " leaves the screen");
			}
		}
		for (const Shown &s : own) {
			if (!inside(s.box, screen)) {
				out.push_back(s.what + " at " + show(s.box) + " leaves the screen");
			}
		}
		out.insert(out.end(), nesting.begin(), nesting.end());
		out.insert(out.end(), too_small.begin(), too_small.end());
		for (size_t i = 0; i < leaves.size(); i++) {
			for (size_t j = i + 1; j < leaves.size(); j++) {
				if (overlaps(leaves[i].box, leaves[j].box)) {
					out.push_back(leaves[i].what + " at " + show(leaves[i].box) + " and " + leaves[j].what + " at " +
								  show(leaves[j].box) + " overlap");
				}
			}
		}
		for (const Shown &d : own) {
			for (const Shown &s : leaves) {
				if (s.widget != d.widget && overlaps(d.box, s.box)) {
					out.push_back(d.what + " at " + show(d.box) + " covers " + s.what + " at " + show(s.box));
				}
			}
		}
		drawn_text_faults(out);
		framed_text_faults(out);
		heard_faults(out);
		return out;
	}

	const std::vector<Shown> &shown() const { return leaves; }

private:
	void drawn_text_faults(std::vector<std::string> &out) const
	{
		for (size_t i = 0; i < frame_texts.size(); i++) {
			const Inked_Text &a = frame_texts[i];
			const std::string text = "the text \"" + a.text + "\" at " + show(a.ink);
			for (size_t j = i + 1; j < frame_texts.size(); j++) {
				const Inked_Text &b = frame_texts[j];
				if (ink_over(a, b)) {
					out.push_back(text + " and the text \"" + b.text + "\" at " + show(b.ink) + " ink over each other");
				}
			}
			for (const Drawn_Part &c : controls) {
				if (inks_on(a, c.area) && !(a.text == control_text(c.widget) && within(a.ink, c.area))) {
					out.push_back(text + " inks over " + c.what + " at " + show(c.area));
				}
			}
			for (const Drawn_Part &m : marks) {
				if (inks_on(a, m.area)) {
					out.push_back(text + " inks over or against " + m.what + " (kept clear at " + show(m.area) + ")");
				}
			}
			for (const Drawn_Part &bar : bars) {
				if (inks_on(a, bar.area) && !within(a.ink, bar.area)) {
					out.push_back(bar.what + " at " + show(bar.area) + " lies under " + text);
				}
			}
		}
	}

	// Every glyph inside its page's frame and inside its own widget's box; no row but the selected
	// one cut at its list's edge.
	void framed_text_faults(std::vector<std::string> &out) const
	{
		for (const Inked_Text &a : frame_texts) {
			const std::string text = "the text \"" + a.text + "\" at " + show(a.ink);
			if (!in_a_frame(a)) {
				out.push_back(text + " leaves its page's frame at " + show(frames().front()));
			}
			if (a.cut && !on_a_bar(a)) {
				std::ostringstream s;
				s << "the row \"" << a.text << "\" is cut at its list's edge: it shows to x = "
				  << a.ink.x + a.ink.w << " of " << a.whole.x + a.whole.w;
				out.push_back(s.str());
			}
		}
		for (const Widget_Texts &w : widget_texts) {
			Area box = drawn_area(
				{w.widget->get_x(), w.widget->get_y(), w.widget->get_width(), w.widget->get_height()});
			if (dynamic_cast<const Widget_Label *>(w.widget) != nullptr) {
				// A label draws its lines 2 pixels further apart than it measures them, and accents
				// ride a row above its first line: it is held to its box across only.
				box.y = -1e6f;
				box.h = 2e6f;
			}
			for (const Inked_Text &a : w.texts) {
				if (!within(a.ink, box)) {
					out.push_back("the text \"" + a.text + "\" at " + show(a.ink) + " leaves the box of " +
								  name_of(w.widget) + " at " + show(box));
				}
			}
		}
	}

	void heard_faults(std::vector<std::string> &out) const
	{
		if (frame_texts.empty()) {
			out.push_back("no text was heard");
		}
		if (caption.empty()) {
			return;
		}
		for (const Inked_Text &a : frame_texts) {
			if (a.text == caption) {
				return;
			}
		}
		out.push_back("its caption \"" + caption + "\" was not heard");
	}

	// The inside of each outermost window of the tree; the view for a screen without one.
	std::vector<Area> frames() const
	{
		if (!windows.empty()) {
			return windows;
		}
		return {{0.0f, 0.0f, static_cast<float>(tav::sprock::screen_size.w),
			static_cast<float>(tav::sprock::screen_size.h)}};
	}

	bool in_a_frame(const Inked_Text &a) const
	{
		for (const Area &frame : frames()) {
			if (within(a.ink, frame)) {
				return true;
			}
		}
		return false;
	}

	// The selected row of a list: too long, it slides under the list's edge by design.
	bool on_a_bar(const Inked_Text &a) const
	{
		for (const Drawn_Part &bar : bars) {
			if (within(a.ink, bar.area)) {
				return true;
			}
		}
		return false;
	}

	// A widget's rectangle as it is drawn on the view.
	Area drawn_area(const Box &in_tree) const
	{
		return {in_tree.x + drawn_at.x, in_tree.y + drawn_at.y, static_cast<float>(in_tree.w),
			static_cast<float>(in_tree.h)};
	}

	static std::string control_text(const WULX_Widget *w)
	{
		std::string text;
		int width = 0, height = 0;
		return text_need(w, text, width, height) ? tav::gfx::Font::strip_codes(text, true, false) : "";
	}

	Box box_of(const WULX_Widget *w) const
	{
		return {w->get_x() + offset.x, w->get_y() + offset.y, w->get_width(), w->get_height()};
	}

	std::string name_of(const WULX_Widget *w) const
	{
		std::string text;
		int width = 0, height = 0;
		std::string kind = typeid(*w).name();
		if (text_need(w, text, width, height)) {
			return "\"" + text + "\"";
		}
		return "a " + kind;
	}

	// window: the nearest framed box holding w, whose frame what it holds must stay inside.
	void walk(WULX_Widget *w, const WULX_Widget *window)
	{
		const Box box = box_of(w);
		std::string text;
		int width = 0, height = 0;
		if (text_need(w, text, width, height) && (width > box.w || height > box.h)) {
			too_small.push_back("\"" + text + "\" needs " + std::to_string(width) + " x " + std::to_string(height) +
								" but has " + show(box));
		}
		if (auto *box_widget = dynamic_cast<Widget_Checkbox *>(w)) {
			const Box frame = box_widget->focus_frame();
			drawn("the focus outline of " + name_of(w), {frame.x + offset.x, frame.y + offset.y, frame.w, frame.h}, w);
		}
		if (auto *list = dynamic_cast<Widget_List *>(w)) {
			const Box bar = list->bar_box();
			if (bar.w > 0 && bar.h > 0) {
				bars.push_back({"the selection bar of a list", drawn_area(bar), w});
			}
		}
		if (is_control(w) && box.w > 0 && box.h > 0) {
			controls.push_back({"the control " + name_of(w), drawn_area({w->get_x(), w->get_y(), w->get_width(), w->get_height()}), w});
		}
		const bool empty_label = dynamic_cast<Widget_Label *>(w) != nullptr && !text_need(w, text, width, height);
		if (w->get_children().empty() && !is_container(w) && !empty_label && box.w > 0 && box.h > 0) {
			leaves.push_back({name_of(w), box, w});
			if (window != nullptr && !inside(box, box_of(window))) {
				nesting.push_back(name_of(w) + " at " + show(box) + " leaves its window at " + show(box_of(window)));
			}
		}
		const bool is_window = dynamic_cast<const Widget_Window *>(w) != nullptr;
		if (is_window && window == nullptr) {
			const Area frame = drawn_area({w->get_x(), w->get_y(), w->get_width(), w->get_height()});
			constexpr float b = Widget_Window::border_width;
			windows.push_back({frame.x + b, frame.y + b, frame.w - 2 * b, frame.h - 2 * b});
		}
		const WULX_Widget *inner = is_window ? w : window;
		for (WULX_Widget *child : w->get_children()) {
			walk(child, inner);
		}
	}

	// Where the widget tree is laid out on the view: whole pixels, and as it is drawn.
	tav::util::Point<int> offset;
	tav::util::Point<float> drawn_at;
	std::vector<Shown> leaves;
	std::vector<Shown> own;
	std::vector<Drawn_Part> marks;
	std::vector<Drawn_Part> controls;
	std::vector<Drawn_Part> bars;
	std::vector<Inked_Text> frame_texts;
	std::vector<Widget_Texts> widget_texts;
	std::vector<Area> windows;
	std::string caption;
	std::vector<std::string> nesting;
	std::vector<std::string> too_small;
};

// The boxes of a screen with what it draws itself.
Screen_Boxes boxes_of(tav::gui::GUI *screen)
{
	tav::util::Point<float> offset{0, 0};
	if (auto *menu = dynamic_cast<Menu_GUI *>(screen)) {
		offset = menu->get_offset();
	}
	Screen_Boxes boxes(screen, offset);
	auto *menu = dynamic_cast<Menu_GUI *>(screen);
	if (menu != nullptr) {
		// The texts beside the arrows are outlined: a pixel of outline and a space stay clear.
		constexpr float arrow_clearance = 4.0f;
		if (menu->left_arrow) {
			boxes.mark("the left page arrow", Menu_GUI::arrow_box(true), arrow_clearance);
		}
		if (menu->right_arrow) {
			boxes.mark("the right page arrow", Menu_GUI::arrow_box(false), arrow_clearance);
		}
		boxes.drawn("the swap hint", menu->swap_hint_box());
	}
	if (auto *page = dynamic_cast<Main_Menu_GUI *>(screen)) {
		boxes.drawn("the caption \"" + page->get_caption() + "\"", menu_caption_box(page->get_caption()));
		boxes.shows_caption(page->get_caption());
		if (Main_Menu_GUI::settings_button_shown()) {
			boxes.mark("the settings button", Main_Menu_GUI::settings_button_box());
		}
	}
	if (auto *shop = dynamic_cast<Shop_GUI *>(screen)) {
		boxes.drawn("the page name \"" + shop->page_name() + "\"", menu_caption_box(shop->page_name()));
		boxes.shows_caption(shop->page_name());
	}
	if (auto *settings = dynamic_cast<Settings_Screen *>(screen)) {
		boxes.drawn("the caption \"" + settings->get_caption() + "\"", settings_caption_box(settings->get_caption()));
		boxes.shows_caption(settings->get_caption());
	}
	if (auto *sliding = dynamic_cast<Sliding_Menu_GUI *>(screen)) {
		boxes.drawn("the caption \"" + sliding->get_caption() + "\"", sliding->caption_box());
		boxes.shows_caption(sliding->get_caption());
	}
	if (dynamic_cast<Title_GUI *>(screen) != nullptr) {
		boxes.drawn("the footer", Title_GUI::footer_box());
	}
	return boxes;
}

// The texts each widget of the screen's tree draws: the tree drawn once more, one widget at a time,
// where the screen draws it.
std::vector<Widget_Texts> texts_by_widget(tav::gui::GUI *screen, tav::util::Point<float> drawn_at)
{
	std::vector<Widget_Texts> out;
	if (screen->gui == nullptr || screen->gui->get_main_widget() == nullptr) {
		return out;
	}
	glm::mat4 modelview, projection;
	tav::gfx::get_matrices(modelview, projection);
	glm::mat4 moved = glm::translate(modelview, glm::vec3(drawn_at.x, drawn_at.y, 0.0f));
	tav::gfx::set_matrices(moved, projection);
	tav::gfx::update_projection();
	std::function<void(WULX_Widget *)> draw_each = [&](WULX_Widget *w) {
		Text_Recorder heard;
		w->draw();
		tav::gfx::Font::end_batches();
		out.push_back({w, std::move(heard.texts)});
		for (WULX_Widget *child : w->get_children()) {
			draw_each(child);
		}
	};
	draw_each(screen->gui->get_main_widget());
	tav::gfx::set_matrices(modelview, projection);
	tav::gfx::update_projection();
	return out;
}

// The faults of the screen on top as one frame draws it: the screen alone, as the screen stack
// draws each of its screens.
std::vector<std::string> faults_of_top()
{
	tav::gui::GUI *screen = tav::sprock::guis.back();
	tav::gfx::set_default_projection(tav::sprock::real_screen_size, tav::sprock::screen_offset, tav::sprock::scale);
	tav::gfx::update_projection();
	Text_Recorder heard;
	screen->pre_draw();
	screen->draw_back();
	screen->draw();
	screen->draw_fore();
	tav::gfx::Font::end_batches();
	Screen_Boxes boxes = boxes_of(screen);
	boxes.drew(std::move(heard.texts));
	boxes.widgets_drew(texts_by_widget(screen, boxes.tree_drawn_at()));
	return boxes.faults();
}

velk::Object object(velk::Object_Type type, int id, int quantity)
{
	return velk::globals->object_interface->make_object(type, id, quantity);
}

// Every object of a type the tables know (their names are not empty).
std::vector<velk::Object> all_objects(velk::Object_Type type)
{
	std::vector<velk::Object> out;
	for (int id = 0; id < 100; id++) {
		velk::Object o = object(type, id, 1);
		if (!o.name.empty()) {
			out.push_back(o);
		}
	}
	return out;
}

// A bag holding every item, weapon and armour the tables know, 99 of each.
void fill_bag_with_everything()
{
	velk::Inventory::Slots &slots = velk::globals->instance->inventory.get_all();
	size_t slot = 0;
	for (velk::Object_Type type : {velk::OBJECT_ITEM, velk::OBJECT_WEAPON, velk::OBJECT_ARMOUR}) {
		for (const velk::Object &o : all_objects(type)) {
			if (slot < slots.size()) {
				slots[slot] = object(o.type, o.id, 99);
				slot++;
			}
		}
	}
}

bool set_language(const char *language)
{
	velk::globals->language = language;
	return velk::globals->load_translation();
}

// ---- the screens a player meets while playing ----

using game_test::Beat;

// The screen on top has come in and takes presses (a menu page: no slide or swap running).
bool at_rest()
{
	if (tav::sprock::guis.empty()) {
		return false;
	}
	tav::gui::GUI *screen = tav::sprock::guis.back();
	if (auto *menu = dynamic_cast<Menu_GUI *>(screen); menu != nullptr && menu->change_pending()) {
		return false;
	}
	return screen->takes_presses() && !screen->is_transitioning_in() && !screen->is_transitioning_out();
}

template <class Screen> std::function<bool()> resting()
{
	return [] { return at_rest() && dynamic_cast<Screen *>(tav::sprock::guis.back()) != nullptr; };
}

class Screens_Fit_GL : public menu_test::Menu_Window {
protected:
	void SetUp() override
	{
		settings() = Settings();
		Menu_Window::SetUp();
		if (IsSkipped() || HasFatalFailure()) {
			return;
		}
		// The window is remade from the program's own switches, and the settings key opens the
		// settings menu, as the program sets them up.
		keep_original_args(tav::sprock::argc, tav::sprock::argv);
		install_settings_menu();
	}
	void TearDown() override
	{
		delete_sprock_args();
		Menu_Window::TearDown();
		settings() = Settings();
	}

	// Looks at the screen on top once ready holds, under the current language and shape.
	Beat look(std::string name, std::function<bool()> ready)
	{
		return {std::move(ready), [this, name] {
					for (const std::string &fault : faults_of_top()) {
						found.push_back(where + ", " + name + ": " + fault);
					}
					looked++;
				}};
	}
	static Beat key(SDL_Keycode code, std::function<bool()> when = at_rest)
	{
		return {std::move(when), [code] { test::push_key(code); }};
	}

	// The menu's pages from the Stats page it opens on: left to the Map, then right to the
	// Discard page, each page that has a version for the other member seen for both.
	void menu_pages(std::vector<Beat> &beats)
	{
		auto page_is = [](int page) {
			return [page] {
				const Main_Menu_GUI *top = menu_test::top_page();
				return at_rest() && top != nullptr && top->get_page() == page;
			};
		};
		beats.push_back(key(SDLK_ESCAPE, game_test::area_plays));
		beats.push_back(key(SDLK_LEFT, page_is(PAGE_STATS)));
		beats.push_back(look("the Progress page", page_is(PAGE_PROGRESS)));
		beats.push_back(key(SDLK_LEFT));
		beats.push_back(look("the Map page", page_is(PAGE_MAP)));
		beats.push_back(key(SDLK_RIGHT));
		beats.push_back(key(SDLK_RIGHT, page_is(PAGE_PROGRESS)));
		int member = 0;
		for (int page = PAGE_STATS; page < NUM_MENU_PAGES; page++) {
			beats.push_back(look(menu_name(page) + " page of member " + std::to_string(member), page_is(page)));
			if (menu_page_swaps(page)) {
				member = 1 - member;
				beats.push_back(key(velk::globals->key_switch));
				beats.push_back(look(menu_name(page) + " page of member " + std::to_string(member), page_is(page)));
			}
			if (page + 1 < NUM_MENU_PAGES) {
				beats.push_back(key(SDLK_RIGHT));
			}
		}
	}

	// From a menu page: the settings key opens the settings menu, each of its rows its screen
	// (the language screen, whose row is shut during play, as the title's menu opens it); back
	// closes each and then the menu.
	void settings_screens(std::vector<Beat> &beats)
	{
		beats.push_back(key(game_globals()->key_b4));
		beats.push_back(look("the settings menu", resting<Settings_GUI>()));
		beats.push_back({resting<Settings_GUI>(), [] { tav::sprock::guis.push_back(new Language_Settings_GUI()); }});
		beats.push_back(look("the language settings", resting<Language_Settings_GUI>()));
		beats.push_back(key(SDLK_ESCAPE));
		const char *const rows[] = {"the video settings", "the audio settings", "the other settings",
			"the keyboard settings", "the game-pad settings"};
		for (const char *row : rows) {
			beats.push_back(key(SDLK_DOWN, resting<Settings_GUI>()));
			beats.push_back(look(std::string("the settings menu at the row of ") + row, resting<Settings_GUI>()));
			beats.push_back(key(SDLK_RETURN, resting<Settings_GUI>()));
			beats.push_back(look(row, resting<Settings_Screen>()));
			beats.push_back(key(SDLK_ESCAPE));
		}
		// The last row, chosen and then left for the one above it.
		beats.push_back(key(SDLK_DOWN, resting<Settings_GUI>()));
		beats.push_back(look("the settings menu at its last row", resting<Settings_GUI>()));
		beats.push_back(key(SDLK_UP, resting<Settings_GUI>()));
		beats.push_back(look("the settings menu below its last row", resting<Settings_GUI>()));
		beats.push_back(key(SDLK_ESCAPE, resting<Settings_GUI>()));
		beats.push_back(key(SDLK_ESCAPE, [] { return at_rest() && menu_test::top_page() != nullptr; }));
	}

	// A shop of every item opened by an area script; its buying and selling pages.
	void shop(std::vector<Beat> &beats)
	{
		beats.push_back({game_test::area_plays, [] {
							 std::vector<velk::Object> goods;
							 for (const velk::Object &o : all_objects(velk::OBJECT_ITEM)) {
								 goods.push_back(make_ware(velk::OBJECT_ITEM, o.id, 10));
							 }
							 test::add_script(velk::globals->area_game, [goods](velk::Task *task) {
								 return std::vector<velk::Step *>{new velk::Shop_Step(velk::OBJECT_ITEM, goods, task)};
							 });
						 }});
		beats.push_back(look("the shop's buying page", resting<Shop_GUI>()));
		beats.push_back(key(SDLK_RIGHT));
		beats.push_back(look("the shop's selling page", [] {
			auto *shop = dynamic_cast<Shop_GUI *>(tav::sprock::guis.back());
			return at_rest() && shop != nullptr && !shop->is_buying();
		}));
		beats.push_back(key(SDLK_ESCAPE));
	}

	// The save screen as a saving stone shows it.
	void save_slots(std::vector<Beat> &beats)
	{
		beats.push_back({game_test::area_plays, [] { show_save_screen(nullptr); }});
		beats.push_back(look("the save slots", resting<Save_Slot_GUI>()));
		beats.push_back(key(SDLK_ESCAPE));
	}

	std::vector<std::string> found;
	std::string where;
	int looked = 0;
};

TEST_F(Screens_Fit_GL, NoTextInksOverAnotherTextAControlOrASelectionBarOnAnyScreenInAnyLanguageOrShape)
{
	std::vector<Beat> beats;
	for (const Shape &shape : shapes) {
		for (const char *language : languages) {
			beats.push_back({game_test::area_plays, [this, &shape, language] {
								 apply_window_size(shape.window, false);
								 EXPECT_EQ(tav::sprock::real_screen_size, shape.window) << shape.name;
								 ASSERT_TRUE(set_language(language));
								 where = std::string(language) + " at " + shape.name;
							 }});
			menu_pages(beats);
			settings_screens(beats);
			shop(beats);
			save_slots(beats);
		}
	}
	const std::function<void()> party = [] {
		add_second_member();
		velk::globals->instance->players.at(0).base.add_spell("Cure");
		game_globals()->game_instance()->vampires = {"vBolt", "vIce", "vFire"};
		// The third button's help was seen: it would open a message over the list pages.
		velk::globals->instance->set_milestone_complete(21, true);
		fill_bag_with_everything();
	};
	std::vector<Beat> all = {{game_test::area_plays, party}};
	all.insert(all.end(), beats.begin(), beats.end());
	const size_t ran = run(all, {}, 60000);
	EXPECT_EQ(ran, all.size()) << "the script stopped early, after " << looked << " screens";
	for (const std::string &fault : found) {
		ADD_FAILURE() << fault;
	}
}

// ---- the screens a test makes itself ----

struct Screen_Maker {
	std::string name;
	std::function<tav::gui::GUI *()> make;
};

Yes_No_GUI *question(int text)
{
	return new Yes_No_GUI(velk::translate(text), true, nullptr, nullptr, true);
}

Notification_GUI *notice(int text)
{
	return new Notification_GUI(velk::translate(text), nullptr, nullptr, true);
}

template <class T> T *sized(T *screen)
{
	screen->resize(tav::sprock::screen_size);
	return screen;
}

// The title and the boxes battles and scripts put up, each made as the game makes it.
class Dialog_Screens_Fit_GL : public settings_test::Screens_Window {
protected:
	void SetUp() override
	{
		Screens_Window::SetUp();
		if (IsSkipped() || HasFatalFailure()) {
			return;
		}
		velk::globals->instance = std::make_unique<Ferrowyn_Globals::Instance>();
		velk::Globals::Instance &game = *velk::globals->instance;
		velk::Player_Stats second = game.players.at(0);
		second.name = "Brann";
		second.base.set_name("Brann");
		game.players.push_back(second);
		fill_bag_with_everything();
	}

	// The faults of the screen the maker makes, laid out, come in and drawn once while its
	// blinking hints show.
	std::vector<std::string> faults_of(const Screen_Maker &c)
	{
		tav::gui::GUI *screen = c.make();
		push(screen);
		settle();
		EXPECT_TRUE(at_rest()) << c.name << " is still coming in";
		show_blinking_hints();
		std::vector<std::string> out = faults_of_top();
		tav::sprock::guis.pop_back();
		delete screen;
		return out;
	}

	// Hints blink on the game clock, shown in the first half of each 500 ms.
	void show_blinking_hints()
	{
		const velk::Ticks into = velk::Globals::get_ticks() % 500;
		if (into > 249) {
			advance(static_cast<Uint32>(500 - into));
		}
	}

	std::vector<Screen_Maker> screens() const
	{
		std::vector<Screen_Maker> out = {
			{"title", [] { return new Title_GUI(); }},
			{"load slots", [] { return new Save_Slot_GUI(false, 0, no_op_callback, nullptr, false); }},
			{"autosave slots", [] { return new Save_Slot_GUI(false, 0, no_op_callback, nullptr, true); }},
			{"battle commands", [] {
				 std::vector<std::string> rows;
				 for (int id = 1347; id <= 1352; id++) {
					 rows.push_back(velk::translate(id));
				 }
				 return sized(new Battle_Multiple_Choice_GUI("", rows, -1, no_op_callback, nullptr));
			 }},
			{"battle items", [] {
				 std::vector<std::pair<int, std::string>> rows;
				 for (const velk::Object &o : all_objects(velk::OBJECT_ITEM)) {
					 rows.emplace_back(99, o.name);
				 }
				 return sized(new Battle_List_GUI(rows, 0, no_op_callback, nullptr));
			 }},
			{"battle member stats", [] { return sized(new Player_Stats_GUI(0, no_op_callback, nullptr)); }},
			{"discard how many", [] { return sized(new Get_Number_GUI(velk::translate(1500), 100, 0, no_op_callback, nullptr)); }},
			{"buy how many", [] { return sized(new Get_Number_GUI(velk::translate(1541), 100, 0, no_op_callback, nullptr)); }},
			{"sell how many", [] { return sized(new Get_Number_GUI(velk::translate(1542), 100, 0, no_op_callback, nullptr)); }},
			{"font or language notice", [] { return sized(notice(1593)); }},
			{"saved notice", [] { return sized(notice(1437)); }},
			{"save failed notice", [] { return sized(notice(1438)); }},
		};
		// The questions: the inn's, the scroll dealer's, the save slots' and the controls'.
		for (int text : {1087, 1262, 1457, 1728, 1373, 1393, 1507, 1509, 1510}) {
			out.push_back({"question " + std::to_string(text), [text] { return sized(question(text)); }});
		}
		return out;
	}
};

TEST_F(Dialog_Screens_Fit_GL, TheStatsPageShowsEachValueOnItsCaptionsLineInEveryLanguage)
{
	struct Row {
		int caption;
		int value;
	};
	const Row rows[] = {{1338, Stats_GUI::HP}, {1337, Stats_GUI::MP}, {1476, Stats_GUI::LEVEL},
		{1477, Stats_GUI::EXPERIENCE}, {1478, Stats_GUI::NEXT_LEVEL}, {1479, Stats_GUI::ATTACK},
		{1480, Stats_GUI::DEFENCE}, {1481, Stats_GUI::LUCK}, {1482, Stats_GUI::GOLD}};
	for (const char *language : languages) {
		ASSERT_TRUE(set_language(language));
		auto *page = new Stats_GUI(0);
		push(page);
		for (const Row &row : rows) {
			const std::string caption = velk::translate(row.caption);
			const Widget_Label *value = page->get_label(row.value);
			const Widget_Label *label = nullptr;
			const Screen_Boxes boxes = boxes_of(page);
			for (const Shown &s : boxes.shown()) {
				const auto *l = dynamic_cast<const Widget_Label *>(s.widget);
				if (l != nullptr && l->get_text() == caption) {
					label = l;
				}
			}
			ASSERT_NE(label, nullptr) << language << ": " << caption;
			EXPECT_EQ(value->get_y(), label->get_y()) << language << ": the value of \"" << caption << "\"";
			EXPECT_GT(value->get_x(), label->get_x() + label->get_width()) << language << ": " << caption;
		}
		tav::sprock::guis.pop_back();
		delete page;
	}
}

TEST_F(Dialog_Screens_Fit_GL, TheTitleAndEveryBoxKeepTheirTextsApartInEveryLanguageAndShape)
{
	for (const Shape &shape : shapes) {
		apply_window_size(shape.window, false);
		for (const char *language : languages) {
			ASSERT_TRUE(set_language(language));
			for (const Screen_Maker &c : screens()) {
				for (const std::string &fault : faults_of(c)) {
					ADD_FAILURE() << language << " at " << shape.name << ", " << c.name << ": " << fault;
				}
			}
		}
	}
}

} // namespace
