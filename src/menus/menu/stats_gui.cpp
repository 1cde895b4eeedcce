// The Stats page: the member's numbers with the equipment counted, read once when the page is made.
#include "menus/menu/stats_gui.h"

#include "battle/battle_rules.h"
#include "core/general.h"
#include "core/globals.h"
#include "core/texts.h"
#include "menus/menu_palette.h"
#include "menus/shop_rules.h"
#include "menus/widgets/widget.h"
#include "sprock/image.h"
#include "sprock/sprock.h"
#include "sprock/util.h"
#include "velk/globals.h"
#include "velk/instance.h"
#include "velk/stats.h"
#include "wulx3/wulx3.h"

using tav::util::itos;

namespace {

constexpr int text_level = 1476;
constexpr int text_experience = 1477;
constexpr int text_next_level = 1478;
constexpr int text_stats_attack = 1479;
constexpr int text_stats_defence = 1480;
constexpr int text_luck = 1481;

// Makes a translated caption label with 3 pixels of left padding. When breaks_line is true, the
// label starts a new line of its group.
Widget_Label *caption(int id, bool breaks_line)
{
	auto *label = new Widget_Label(velk::translate(id), -1, false);
	label->set_padding_left(3);
	label->set_break_line(breaks_line);
	return label;
}

// A label of the left column under the one before. Lines of labels are a pixel shorter than the
// font, so without a pixel between them a descender above meets an accent below ("Experiência"
// over "Próx. nível"); the right column's shorter words have neither, and no room to spare.
Widget_Label *stacked(Widget_Label *label)
{
	// The extra pixel is added above the label, so it lands between this label and the one over
	// it.
	label->set_break_line(true);
	label->set_padding_top(1);
	return label;
}

// Makes an empty value label that Stats_GUI::set_text fills later. It has 5 pixels of left
// padding, against 3 for captions.
Widget_Label *value(bool breaks_line)
{
	auto *label = new Widget_Label("", -1, false);
	label->set_padding_left(5);
	label->set_break_line(breaks_line);
	return label;
}

Widget *column(float width)
{
	return new Widget(width, 1.0f);
}

// An empty container. Captions go in a group with breaks_line true, and their values go in a group
// with false that sits beside it.
Widget *group(bool breaks_line)
{
	auto *w = new Widget();
	w->set_break_line(breaks_line);
	return w;
}

// Character 0 gets wren_profile and any other index gets brann_profile. Without game globals this
// returns null, and the constructor then lays out the page with no picture.
tav::gfx::Image *portrait(int character)
{
	Ferrowyn_Globals *g = game_globals();
	if (g == nullptr) {
		return nullptr;
	}
	return character == 0 ? g->wren_profile.get() : g->brann_profile.get();
}

} // namespace

// HP and MP read as current/max, so 12 of 40 HP gives "12/40". Attack and defence are the equipped
// totals for weapon and armour objects.
Stats_Values stats_values(const velk::Player_Stats &member)
{
	const velk::Base_Stats &base = member.base;
	Stats_Values v;
	v.hp = itos(base.hp) + "/" + itos(base.fixed.max_hp);
	// hp_low is set when hp_warning_value gives zero or less, the same test that colours the HP
	// label in set_text.
	v.hp_low = hp_warning_value(base.hp, base.fixed.max_hp) <= 0;
	v.mp = itos(base.mp) + "/" + itos(base.fixed.max_mp);
	v.level = itos(member.level);
	v.experience = itos(member.experience);
	// Level n reads row n - 1 of the level table. Without globals the table counts as empty, so
	// every level shows "-", as does level 0 or less.
	const size_t entries = velk::globals ? velk::globals->levels.size() : 0;
	if (member.level < 1 || static_cast<size_t>(member.level) > entries) {
		v.next_level = "-";
	}
	else {
		// The subtraction is done in long long, and a negative result shows as 0. Example: a row
		// needing 300 with 250 experience shows "50"; with 320 experience it shows "0".
		const long long needed = static_cast<long long>(velk::globals->levels[static_cast<size_t>(member.level - 1)].experience) -
								 member.experience;
		v.next_level = itos(needed < 0 ? 0 : static_cast<int>(needed));
	}
	v.attack = itos(equipped_total(member, velk::OBJECT_WEAPON));
	v.defence = itos(equipped_total(member, velk::OBJECT_ARMOUR));
	using battle_rules::luck_extra;
	// Luck is the member's own luck extra plus the weapon's and the armour's.
	v.luck = itos(base.fixed.get_extra(luck_extra) + member.weapon.stats.get_extra(luck_extra) +
		member.armour.stats.get_extra(luck_extra));
	return v;
}

// The portrait with the name, status, HP and MP beside it; below it the level column and the
// attack, defence, luck and gold column. Nothing lies below the fourth row under the portrait, where
// the page arrows and the swap hint are drawn.
Stats_GUI::Stats_GUI(int character) : Main_Menu_GUI(character, PAGE_STATS)
{
	Widget_Window *window = make_page_window();

	// Every value label is created first, so the layout below can place each one by its enum
	// index.
	for (int i = STATUS; i < NUM_LABELS; i++) {
		labels[i] = value(false);
	}

	auto *top = new Widget(WULX_Widget::FIT_Y, 1.0f);
	add_child(window, top);
	if (tav::gfx::Image *image = portrait(character)) {
		auto *picture = new Widget_Image(image, false);
		picture->set_padding_top(3);
		picture->set_padding_left(3);
		add_child(top, picture);
	}
	Widget *beside_portrait = group(false);
	add_child(top, beside_portrait);
	// The name is empty when there are no stats; tag_end is appended only when velk::globals
	// exists.
	const std::string name = stats ? translate_name(stats->name) : "";
	auto *name_label = new Widget_Label(name + (velk::globals ? velk::globals->tag_end() : ""), -1, false);
	name_label->set_padding_top(4);
	name_label->set_padding_left(3);
	add_child(beside_portrait, name_label);
	labels[STATUS]->set_padding_top(4);
	labels[STATUS]->set_padding_left(1);
	add_child(beside_portrait, labels[STATUS]);
	Widget *hp_captions = group(true);
	add_child(beside_portrait, hp_captions);
	add_child(hp_captions, caption(text_hp, false));
	add_child(hp_captions, stacked(caption(text_mp, false)));
	Widget *hp_values = group(false);
	add_child(beside_portrait, hp_values);
	add_child(hp_values, labels[HP]);
	// Value labels get the same extra pixel as their stacked captions, so each value stays level
	// with its caption.
	stacked(labels[MP]);
	add_child(hp_values, labels[MP]);

	Widget *left = column(0.555f);
	add_child(window, left);
	Widget *level_captions = group(true);
	add_child(left, level_captions);
	add_child(level_captions, caption(text_level, false));
	add_child(level_captions, stacked(caption(text_experience, false)));
	add_child(level_captions, stacked(caption(text_next_level, false)));
	Widget *level_values = group(false);
	add_child(left, level_values);
	add_child(level_values, labels[LEVEL]);
	stacked(labels[EXPERIENCE]);
	add_child(level_values, labels[EXPERIENCE]);
	stacked(labels[NEXT_LEVEL]);
	add_child(level_values, labels[NEXT_LEVEL]);

	Widget *right = column(0.44f);
	add_child(window, right);
	Widget *right_captions = group(false);
	add_child(right, right_captions);
	add_child(right_captions, caption(text_stats_attack, false));
	add_child(right_captions, caption(text_stats_defence, true));
	add_child(right_captions, caption(text_luck, true));
	// The gold caption and the gold value both use the gold ink and shadow, so they read as one
	// pair.
	Widget_Label *gold_caption = caption(text_gold, true);
	gold_caption->set_text_colour(tav::sprock::palette[gold_colour]);
	gold_caption->set_shadow_colour(tav::sprock::palette[gold_shadow]);
	add_child(right_captions, gold_caption);
	Widget *right_values = group(false);
	add_child(right, right_values);
	add_child(right_values, labels[ATTACK]);
	// The right column breaks lines without the stacked pixel, matching its captions, which use
	// caption(..., true) without stacked.
	labels[DEFENCE]->set_break_line(true);
	add_child(right_values, labels[DEFENCE]);
	labels[LUCK]->set_break_line(true);
	add_child(right_values, labels[LUCK]);
	labels[GOLD]->set_break_line(true);
	labels[GOLD]->set_text_colour(tav::sprock::palette[gold_colour]);
	labels[GOLD]->set_shadow_colour(tav::sprock::palette[gold_shadow]);
	add_child(right_values, labels[GOLD]);

	set_text();
	finish_layout(window);
}

void Stats_GUI::set_text()
{
	// With no stats every value label keeps its empty text.
	if (stats == nullptr) {
		return;
	}
	const velk::Base_Stats &base = stats->base;
	labels[STATUS]->set_text(get_status_name(base.hp, base.status));
	labels[STATUS]->set_text_colour(get_status_colour(base.hp, base.status));
	const Stats_Values v = stats_values(*stats);
	labels[HP]->set_text(v.hp);
	// The HP label's colour comes from get_status_colour, given the warning value in place of HP
	// and a status of 0.
	labels[HP]->set_text_colour(get_status_colour(hp_warning_value(base.hp, base.fixed.max_hp), 0));
	labels[MP]->set_text(v.mp);
	labels[LEVEL]->set_text(v.level);
	labels[EXPERIENCE]->set_text(v.experience);
	labels[NEXT_LEVEL]->set_text(v.next_level);
	labels[ATTACK]->set_text(v.attack);
	labels[DEFENCE]->set_text(v.defence);
	labels[LUCK]->set_text(v.luck);
	// Gold shows 0 when the globals or their instance are missing.
	const int gold = velk::globals && velk::globals->instance ? velk::globals->instance->get_gold() : 0;
	labels[GOLD]->set_text(itos(gold));
}
