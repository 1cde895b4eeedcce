// The lists that only change what a row shows.
#include "menus/widgets/row_lists.h"

#include "core/general.h"
#include "menus/dialogs.h"
#include "sprock/image.h"
#include "sprock/primitives.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/globals.h"

using tav::util::Point;
using tav::util::Size;

namespace {

void draw_text(SDL_Color colour, const std::string &text, float x, float y)
{
	// With no font, nothing is drawn.
	if (tav::sprock::font != nullptr) {
		tav::sprock::font->draw(colour, text, Point<float>(x, y), true, false);
	}
}

int image_width(tav::gfx::Image *image)
{
	return image != nullptr ? image->size.w : 0;
}

// A parallel vector shorter than the items gives nullptr, so callers draw nothing extra for those
// rows.
template <class T> const T *entry(const std::vector<T> &v, int index)
{
	return index >= 0 && index < static_cast<int>(v.size()) ? &v[index] : nullptr;
}

} // namespace

void Widget_Vampire_List::set_items(std::vector<std::pair<std::string, std::string>> rows)
{
	cost_texts.clear();
	std::vector<std::string> names;
	int widest = 0;
	// Costs are kept as given, while names are translated once here rather than on every draw.
	for (auto &[cost, name] : rows) {
		widest = std::max(widest, dialogs::text_width(cost));
		cost_texts.push_back(cost);
		names.push_back(translate_name(name));
	}
	cost_width = widest + 1;
	Widget_List::set_items(std::move(names));
}

void Widget_Vampire_List::draw_row(int index, SDL_Color text_colour, SDL_Color, int y)
{
	const int x = get_x();
	if (const std::string *cost = entry(cost_texts, index)) {
		// The cost is right-aligned in a column one pixel wider than the widest cost.
		draw_text(text_colour, *cost, x + 2 + cost_width - dialogs::text_width(*cost), y);
	}
	draw_text(text_colour, items[index], x + 7 + cost_width, y);
}

void Widget_Save_Game_List::set_items(std::vector<std::string> rows, std::vector<std::pair<int, int>> new_numbers)
{
	Widget_List::set_items(std::move(rows));
	numbers = std::move(new_numbers);
	// Whatever the base set_items left selected, the first row is chosen.
	set_selected(0);
}

void Widget_Save_Game_List::draw()
{
	// The background is filled first so that the rows and the bar draw over it.
	tav::gfx::draw_filled_rectangle(tav::sprock::palette[25], Point<float>(get_x(), get_y()),
		Size<float>(get_width(), get_height()));
	Widget_List::draw();
}

void Widget_Save_Game_List::draw_row(int index, SDL_Color text_colour, SDL_Color shadow_colour, int y)
{
	const int x = get_x();
	const std::pair<int, int> *pair = entry(numbers, index);
	// A row without numbers is drawn as an empty slot.
	const auto [a, b] = pair != nullptr ? *pair : std::pair<int, int>(empty_slot, 0);
	if (a == empty_slot) {
		draw_text(text_colour, velk::translate(1546), x + 3, y);
		return;
	}
	if (b == corrupt_slot) {
		draw_text(text_colour, velk::translate(1547), x + 3, y);
		return;
	}
	draw_text(text_colour, items[index], x + 3, y);
	// Each member of the save: a portrait and the experience, right-aligned as one line.
	std::vector<std::pair<tav::gfx::Image *, std::string>> members = {
		{general_resources().mini_wren, tav::util::itos(a)}};
	if (b != no_member)
		members.push_back({general_resources().mini_brann, tav::util::itos(b)});
	// Each member takes its portrait width + 2 + its number's width + 2. A 10-pixel portrait with
	// an 8-pixel "12" takes 22, so two such members take 44 and start at x + width - 46.
	int total = 0;
	for (const auto &[portrait, number] : members)
		total += image_width(portrait) + 2 + dialogs::text_width(number) + 2;
	float at = x + get_width() - total - 2;
	for (const auto &[portrait, number] : members) {
		// The portrait sits 2 pixels lower than the text line.
		draw_shadowed_image(shadow_colour, portrait, {at, static_cast<float>(y + 2)}, tav::gfx::Font::DROP_SHADOW);
		at += image_width(portrait) + 2;
		draw_text(text_colour, number, at, y);
		at += dialogs::text_width(number) + 2;
	}
}

void Widget_Controls_List::set_items(std::vector<std::string> names, std::vector<std::string> new_bindings)
{
	Widget_List::set_items(std::move(names));
	bindings = std::move(new_bindings);
	set_selected(0);
}

void Widget_Controls_List::draw_row(int index, SDL_Color, SDL_Color, int y)
{
	// Always white: the row state shows only in the shadow.
	const SDL_Color white = tav::sprock::white;
	const int x = get_x();
	draw_text(white, translate_name(items[index]), x + 3, y);
	if (const std::string *binding = entry(bindings, index)) {
		// With the scroll bar shown, the binding keeps clear of the arrow column; otherwise it
		// keeps a 4-pixel margin.
		const int margin = is_scrollable() ? up_arrow_width() + 6 : 4;
		draw_text(white, *binding, x + get_width() - dialogs::text_width(*binding) - margin, y);
	}
}

Widget_Spell_Target_List::Widget_Spell_Target_List(float w, int h) : Widget_List(w, h)
{
	// Rows whose text equals one of these translated strings get that portrait. Any other row gets
	// both portraits.
	portraits[velk::translate(0)] = general_resources().mini_wren;
	portraits[velk::translate(1)] = general_resources().mini_brann;
}

void Widget_Spell_Target_List::draw_row(int index, SDL_Color text_colour, SDL_Color shadow_colour, int y)
{
	const int x = get_x(), w = get_width();
	draw_text(text_colour, items[index], x + 3, y);
	const float py = y + 2;
	auto found = portraits.find(items[index]);
	if (found != portraits.end()) {
		draw_shadowed_image(shadow_colour, found->second, {static_cast<float>(x + w - image_width(found->second) - 4), py},
			tav::gfx::Font::DROP_SHADOW);
		return;
	}
	// The whole party: both portraits.
	tav::gfx::Image *first = portraits[velk::translate(0)];
	tav::gfx::Image *second = portraits[velk::translate(1)];
	// With a first portrait 10 wide, k is 11. The second portrait goes at x + w - 14 and the first
	// at x + w - 26, leaving one pixel between them.
	const int k = image_width(first) + 1;
	draw_shadowed_image(shadow_colour, second, {static_cast<float>(x + w - 3 - k), py}, tav::gfx::Font::DROP_SHADOW);
	draw_shadowed_image(shadow_colour, first, {static_cast<float>(x + w - 3 - 2 * k - 1), py}, tav::gfx::Font::DROP_SHADOW);
}
