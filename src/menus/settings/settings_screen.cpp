// The frame the five settings screens share.
#include "menus/settings/settings_screen.h"

#include <cmath>

#include "core/settings.h"
#include "menus/dialogs.h"
#include "menus/widgets/list.h"
#include "menus/widgets/widget.h"
#include "sprock/font.h"
#include "sprock/pixel_font.h"
#include "sprock/primitives.h"
#include "sprock/sprock.h"
#include "velk/globals.h"
#include "wulx3/event.h"
#include "wulx3/wulx3.h"

// Returns an empty rectangle when there is no font or no caption. Otherwise the caption is centred
// using integer halves, and its top is at 5% of the screen height, truncated. For example, a
// screen 144 by 81 with a text 31 wide gives x = 72 - 15 = 57 and y = 4 (from 4.05).
tav::util::Rectangle<int> settings_caption_box(const std::string &caption)
{
	tav::gfx::Font *font = dialogs::bold_font_or_main();
	if (font == nullptr || caption.empty()) {
		return {};
	}
	const tav::util::Size<int> screen = tav::sprock::screen_size;
	const int w = font->get_text_width(caption, true);
	return {screen.w / 2 - w / 2, static_cast<int>(std::trunc(static_cast<float>(screen.h) * 0.05f)), w,
		font->get_height()};
}

void draw_settings_caption(const std::string &caption)
{
	tav::gfx::Font *font = dialogs::bold_font_or_main();
	if (font == nullptr || caption.empty()) {
		return;
	}
	const tav::util::Size<int> screen = tav::sprock::screen_size;
	font->enable_shadow(tav::sprock::black, tav::gfx::Font::DROP_SHADOW);
	// x is the screen's centre and y comes from settings_caption_box, so the drawn caption and its
	// box share the same top.
	font->draw(tav::sprock::white, caption,
		{static_cast<float>(screen.w / 2), static_cast<float>(settings_caption_box(caption).y)}, true, true);
	// The shadow is switched off again so the shared bold font does not carry it into other text.
	font->disable_shadow();
	tav::gfx::Font::end_batches();
}

Settings_Screen::Settings_Screen(std::string caption) : caption(std::move(caption))
{
	// Opens with the enlarge transition. transition_in_done swaps it for the shrink transition
	// used on closing.
	set_transition(true);
	use_enlarge_transition(true);
	use_shrink_transition(false);
}

Settings_Screen::~Settings_Screen() = default;

bool Settings_Screen::in_transition() const
{
	return is_transitioning_in() || is_transitioning_out();
}

void Settings_Screen::handle_event(WULX_Event *event)
{
	// All input, back included, is dropped during either transition.
	if (in_transition()) {
		return;
	}
	if (dialogs::is_back(event)) {
		back();
		return;
	}
	tav::gui::GUI::handle_event(event);
}

void Settings_Screen::back()
{
	widget_input::play_button_sound();
	// The settings are saved before exit(), so leaving by the back binding always writes the
	// changes.
	save_settings();
	exit();
}

void Settings_Screen::draw()
{
	const tav::util::Size<int> screen = tav::sprock::screen_size;
	// Draws the full-screen panel first, then the list's panel over the list's own rectangle, then
	// the widgets on top.
	tav::gfx::draw_filled_rectangle(tav::sprock::palette[24], {0.0f, 0.0f},
		{static_cast<float>(screen.w), static_cast<float>(screen.h)});
	if (list != nullptr) {
		tav::gfx::draw_filled_rectangle(tav::sprock::palette[25],
			{static_cast<float>(list->get_x()), static_cast<float>(list->get_y())},
			{static_cast<float>(list->get_width()), static_cast<float>(list->get_height())});
	}
	tav::gui::GUI::draw();
}

void Settings_Screen::draw_fore()
{
	draw_settings_caption(caption);
	const tav::util::Size<int> screen = tav::sprock::screen_size;
	// Drawn one pixel outside every edge, so the rectangle is 2 larger than the screen in each
	// dimension.
	tav::gfx::draw_rectangle(tav::sprock::palette[13], {-1.0f, -1.0f},
		{static_cast<float>(screen.w + 2), static_cast<float>(screen.h + 2)}, 1.0f);
	tav::gui::GUI::draw_fore();
}

void Settings_Screen::transition_in_done()
{
	use_enlarge_transition(false);
	use_shrink_transition(true);
}

void dress_settings_list(Widget_List *list)
{
	list->set_centre_x(true);
	list->set_centre_y(true);
	list->set_padding_top(dialogs::bold_height());
	list->set_text_shadow_colour(tav::sprock::black);
	list->set_arrow_colour(tav::sprock::palette[23]);
	list->set_arrow_shadow_colour(tav::sprock::black);
}

void Settings_Screen::build_list_tree(Widget_List *new_list)
{
	list = new_list;
	auto *root = new Widget(1.0f, 1.0f);
	root->set_background_colour({0, 0, 0, 0});
	// These sizes replace whatever the list was made with: 0.9 wide, and five font lines plus 4
	// high.
	list->set_width(0.9f);
	list->set_height(5 * dialogs::font_height() + 4);
	dress_settings_list(list);
	list->set_parent(root);
	// The manager must exist before set_focus, so it is made first.
	make_manager(root);
	gui->set_focus(list);
}

void Settings_Screen::make_manager(Widget *root)
{
	// The manager covers the whole virtual screen, the same size the root fills.
	gui = new WULX(root, tav::sprock::screen_size.w, tav::sprock::screen_size.h);
}
